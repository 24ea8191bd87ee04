/*
 * Turns what one judged run and the generator's log show into settings to try on top of the user's
 * configuration, and scores the graphs those settings give. Evidence is gathered first, from the
 * judged edges and the log; each kind of evidence then yields candidates of its own, so that one
 * change can be measured apart from another. A candidate carries the same change in several forms
 * (shown text, configuration lines, values to check), which have to be kept in step. The changes
 * that helped are finally joined into one candidate.
 */
#include "model/advice.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "readers/doxyfile_settings.h"

namespace advice {

namespace {

bool is_yes(const std::string& value) { return value == "YES"; }

// The braces fill candidate's fields in their declared order, so reordering the struct breaks
// this. The configuration line gets the quoted value, the value to check stays bare.
candidate setting(const std::string& name, const std::string& value, const std::string& why) {
  return {"doxyfile+" + name + "=" + value, name + "=" + value,
          {name + " = " + doxyfile_settings::quoted(value)}, {{name, value}}, why};
}

// `c` with `values` added to the list `name`, one "NAME += value" line each.
void add_to_list(candidate& c, const std::string& name, const std::vector<std::string>& values) {
  for (const std::string& v : values) {
    c.changes += (c.changes.empty() ? "" : " ") + name + "+=" + v;
    c.lines.push_back(name + " += " + doxyfile_settings::quoted(v));
  }
}

}  // namespace

// Fills only what the edges and the log tell; the macros, build definitions, folders and sources
// keep their empty defaults for the caller to set.
evidence evidence_of(const report::row& row, const std::string& log) {
  evidence e;
  for (const call_judge::edge& edge : row.calls.edges) {
    using call_judge::edge_cause;
    if (edge.verdict == call_judge::edge_verdict::no_graph &&
        (edge.cause == edge_cause::caller_not_documented || edge.cause == edge_cause::callee_not_documented)) {
      e.undocumented = true;
      // A call graph belongs to its caller and a caller graph to its callee, so this is the end
      // that lacks the graph.
      std::string end = edge.graph == dot_graph::graph_kind::call ? edge.caller : edge.callee;
      e.anonymous_undocumented |= end.find("anonymous_namespace{") != std::string::npos;
    }
    if (edge.cause == edge_cause::overload || edge.cause == edge_cause::other_scope)
      e.names_taken = true;
  }
  // "... not generated, too many nodes (123), threshold is 50. ..."
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::size_t at = line.find("not generated, too many nodes (");
    if (at == std::string::npos) continue;
    // 31 is the length of the text searched for, so atoi starts at the count and stops at the
    // bracket: "(123)" gives 123.
    e.largest_graph = std::max(e.largest_graph, std::atoi(line.c_str() + at + 31));
  }
  return e;
}

std::vector<candidate> candidates(const evidence& e,
                                  const std::function<std::string(const std::string&)>& user,
                                  bool has_libclang, const std::string& database_folder) {
  std::vector<candidate> found;
  if (!e.sources_not_given.empty()) {
    candidate c;
    c.name = "doxyfile+INPUT";
    c.why = "functions documented from their declarations alone, whose definitions the generator is not given";
    add_to_list(c, "INPUT", e.sources_not_given);
    c.inputs = e.sources_not_given;
    // A function documented on no page gets no graph; EXTRACT_ALL documents its file.
    if (e.declarations_on_no_page && !is_yes(user("EXTRACT_ALL"))) {
      // The leading blank needs no test: the list added above is not empty, so neither is the
      // text.
      c.changes += " EXTRACT_ALL=YES";
      c.lines.push_back("EXTRACT_ALL = YES");
      c.asked["EXTRACT_ALL"] = "YES";
      c.why += ", and on no page, since the file that declares them is not documented";
    }
    found.push_back(c);
  }
  if (e.undocumented) {
    const char* why = "graphs missing for functions that are not documented";
    for (const char* name : {"EXTRACT_ALL", "EXTRACT_STATIC", "EXTRACT_PRIVATE"})
      if (!is_yes(user(name))) found.push_back(setting(name, "YES", why));
    if (e.anonymous_undocumented && !is_yes(user("EXTRACT_ANON_NSPACES")))
      found.push_back(setting("EXTRACT_ANON_NSPACES", "YES", why));
  }
  if (e.names_taken && has_libclang && !is_yes(user("CLANG_ASSISTED_PARSING"))) {
    candidate c = setting("CLANG_ASSISTED_PARSING", "YES",
                          "overloads and names taken for one another, which libclang tells apart");
    c.changes += " CLANG_DATABASE_PATH=" + database_folder;
    c.lines.push_back("CLANG_DATABASE_PATH = " + doxyfile_settings::quoted(database_folder));
    c.asked["CLANG_DATABASE_PATH"] = database_folder;
    found.push_back(c);
  }
  if (!e.macros.empty()) {
    candidate c;
    c.name = "doxyfile+MACRO_EXPANSION=YES";
    c.why = "macros taken for functions, expanded as the compiler expands them";
    if (!is_yes(user("MACRO_EXPANSION"))) {
      // EXPAND_ONLY_PREDEF limits expansion to the macros named in the configuration, so turning
      // it on leaves others as they are.
      c.changes = "MACRO_EXPANSION=YES EXPAND_ONLY_PREDEF=YES";
      c.lines = {"MACRO_EXPANSION = YES", "EXPAND_ONLY_PREDEF = YES"};
      c.asked = {{"MACRO_EXPANSION", "YES"}, {"EXPAND_ONLY_PREDEF", "YES"}};
    } else {
      c.name = "doxyfile+PREDEFINED";
    }
    // Has to follow the branch above, whose assignments would overwrite the lines added here.
    add_to_list(c, "PREDEFINED", e.macros);
    found.push_back(c);
  }
  if (!e.build_definitions.empty()) {
    candidate c;
    // The suffix keeps this apart from the candidate for macros taken for functions, which may be
    // named "doxyfile+PREDEFINED".
    c.name = "doxyfile+PREDEFINED=build";
    c.why = "code the generator's preprocessor leaves out, not told the macros the build defines";
    add_to_list(c, "PREDEFINED", e.build_definitions);
    found.push_back(c);
  }
  if (!e.folders_not_compiled.empty()) {
    candidate c;
    c.name = "doxyfile+EXCLUDE";
    c.why = "edges not judged in files no unit compiles, which the generator reads beside those it does";
    add_to_list(c, "EXCLUDE", e.folders_not_compiled);
    found.push_back(c);
  }
  // An empty or non-numeric setting reads as 0, below any size found.
  if (e.largest_graph > 0 && std::atoi(user("DOT_GRAPH_MAX_NODES").c_str()) < e.largest_graph)
    found.push_back(setting("DOT_GRAPH_MAX_NODES", std::to_string(e.largest_graph),
                            "graphs not drawn for their size"));
  return found;
}

// With 6 calls drawn, 2 wrong edges, 2 missed and 4 without a graph, precision is 6/8, the share
// seen 6/12, and the score 0.6.
double score(const std::vector<summary::row>& rows) {
  std::size_t drawn = 0, wrong = 0, all = 0;
  for (const summary::row& r : rows) {
    drawn += r.drawn;
    wrong += r.reference + r.invented;
    all += r.drawn + r.missed + r.no_graph;
  }
  // Without this, empty rows would divide zero by zero.
  if (drawn == 0) return 0;
  double precision = static_cast<double>(drawn) / static_cast<double>(drawn + wrong);
  double seen = static_cast<double>(drawn) / static_cast<double>(all);
  return 2 * precision * seen / (precision + seen);
}

candidate combined(const std::vector<measured>& helped, const std::string& name) {
  candidate c;
  c.name = name;
  c.why = "every change that helped, together";
  for (const measured& m : helped) {
    c.changes += (c.changes.empty() ? "" : " ") + m.change.changes;
    c.lines.insert(c.lines.end(), m.change.lines.begin(), m.change.lines.end());
    c.inputs.insert(c.inputs.end(), m.change.inputs.begin(), m.change.inputs.end());
    // A setting asked for twice keeps the later value here, while its lines are all kept, in
    // order.
    for (const auto& [setting, value] : m.change.asked) c.asked[setting] = value;
  }
  return c;
}

}  // namespace advice
