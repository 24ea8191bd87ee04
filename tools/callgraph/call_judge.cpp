/*
 * Matches documented functions to compiled definitions, then compares the edges the graphs draw
 * with the calls the truth holds. judge first builds two inverse tables of indexes, `definitions`
 * (documented function to truth functions) and `members` (the other way), which must be complete
 * before any edge is looked at. Drawn edges become a set and get a verdict each; then the true
 * calls are walked for those that no graph of a kind shows. The helpers search a caller's source
 * lines for a name that could explain a drawn edge that is no call.
 */
#include "call_judge.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <tuple>

namespace call_judge {

namespace {

std::string base_name(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

std::string last_component(const std::string& name) {
  std::size_t colons = name.rfind("::");
  return colons == std::string::npos ? name : name.substr(colons + 2);
}

// A line of code without its string and character literals and its comment, which name nothing.
std::string code_of(const std::string& line) {
  std::string code;
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    // Quotes are handled before "//", so one inside a string starts no comment: f("g // h"); // g
    // leaves f(); and a blank.
    if (quote) {
      if (c == '\\') ++i;
      else if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
    else code += c;
  }
  return code;
}

bool names_word(const std::string& text, const std::string& word) {
  std::string line = code_of(text);
  auto part_of_name = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  // Whole words only: for `read` in read_all(read(x)), the hit at 0 fails on the '_' after it and
  // the one at 9 passes.
  for (std::size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1)) {
    bool starts = at == 0 || !part_of_name(line[at - 1]);
    bool ends = at + word.size() == line.size() || !part_of_name(line[at + word.size()]);
    if (starts && ends) return true;
  }
  return false;
}

// The first line of a definition's body, from the line it starts on to the brace that closes it,
// that names `word`; empty where none does.
std::string line_naming(const sources& source_lines, const truth::function& f,
                        const std::string& word) {
  auto file = source_lines.find(f.file);
  if (file == source_lines.end() || f.line <= 0) return "";
  int depth = 0;
  bool opened = false;
  for (std::size_t i = static_cast<std::size_t>(f.line) - 1; i < file->second.size(); ++i) {
    const std::string& line = file->second[i];
    // On the line where a definition starts, its own last name is the name being defined, not a
    // use, so a recursive call is looked for from the next line on.
    if (names_word(line, word) && !(i + 1 == static_cast<std::size_t>(f.line) &&
                                    last_component(f.name) == word))
      return f.file + ":" + std::to_string(i + 1);
    for (char c : code_of(line)) {
      if (c == '{') ++depth, opened = true;
      else if (c == '}') --depth;
    }
    // Before the first '{' a depth of 0 means the body has not begun, as in a parameter list over
    // several lines. The test comes after the name search, so the closing line is searched too.
    if (opened && depth <= 0) break;
  }
  return "";
}

}  // namespace

const char* name_of(edge_verdict v) {
  switch (v) {
    case edge_verdict::drawn:
      return "drawn";
    case edge_verdict::missed:
      return "missed";
    case edge_verdict::reference:
      return "reference";
    case edge_verdict::invented:
      break;
  }
  return "invented";
}

judgement judge(const std::vector<dot_graph::graph>& graphs,
                const std::vector<callgraph_xml::function>& functions, const truth::program& truth,
                const std::vector<std::string>& not_compiled, const sources& source_lines) {
  judgement result;
  // One past the last index stands for "no such function".
  const std::size_t none = functions.size();
  auto position = [&](std::size_t t) {
    return truth.functions[t].file + ":" + std::to_string(truth.functions[t].line);
  };

  // The definitions the compiler saw of each documented function: the one at its position, and
  // any other of its name that no documented function stands for (the other platform's), which
  // the generator has merged into it. One definition may stand for two documented functions.
  std::vector<std::vector<std::size_t>> definitions(functions.size());
  std::vector<std::vector<std::size_t>> members(truth.functions.size());
  // Files are compared by name without their directories, so the two sides may spell the paths
  // differently; the line tells overloads in one file apart.
  for (std::size_t m = 0; m < functions.size(); ++m)
    for (std::size_t t = 0; t < truth.functions.size(); ++t)
      if (base_name(truth.functions[t].file) == base_name(functions[m].file) &&
          truth.functions[t].line == functions[m].line) {
        definitions[m].push_back(t);
        members[t].push_back(m);
      }
  // Runs only after all position matches are in: a definition with a documented function of its
  // own must not be merged into a namesake. A documented function with no match by position takes
  // none here and stays unjudged.
  for (std::size_t t = 0; t < truth.functions.size(); ++t) {
    if (!members[t].empty()) continue;
    for (std::size_t m = 0; m < functions.size(); ++m) {
      if (definitions[m].empty() || truth.functions[t].name != functions[m].qualified_name) continue;
      result.merged.push_back(functions[m].qualified_name + ": one function for " +
                              position(definitions[m].front()) + " and " + position(t));
      definitions[m].push_back(t);
      members[t].push_back(m);
      break;
    }
  }
  for (std::size_t t = 0; t < truth.functions.size(); ++t) {
    if (members[t].size() < 2) continue;
    std::string pages;
    for (std::size_t m : members[t]) pages += (pages.empty() ? "" : " and ") + functions[m].page;
    std::string note = truth.functions[t].name + " (" + position(t) + "): on " + pages;
    if (std::find(result.twice.begin(), result.twice.end(), note) == result.twice.end())
      result.twice.push_back(note);
  }

  // A name the generator gives two different functions (overloads) gets their parameters.
  auto name_of_member = [&](std::size_t m) {
    // Two documented functions with equal definitions are one function documented twice, not
    // overloads, and keep the bare name; their equal edges then fold together at the end.
    for (std::size_t other = 0; other < functions.size(); ++other)
      if (functions[other].qualified_name == functions[m].qualified_name &&
          definitions[other] != definitions[m] && !functions[m].arguments.empty())
        return functions[m].qualified_name + functions[m].arguments;
    return functions[m].qualified_name;
  };
  auto member_at = [&](const std::string& page) {
    for (std::size_t m = 0; m < functions.size(); ++m)
      if (!page.empty() && functions[m].page == page) return m;
    return none;
  };
  // An empty answer means the function can be judged. `none` is ruled out first, since it is no
  // valid index into `definitions`.
  auto why_unjudged = [&](std::size_t m, const std::string& label) -> std::string {
    if (m == none) return label + " is not a function the generator documents";
    if (!definitions[m].empty()) return "";
    std::string file = base_name(functions[m].file);
    for (const std::string& skipped : not_compiled)
      if (base_name(skipped) == file) return label + " is defined in " + skipped + ", not compiled";
    return label + " has no definition the compiler emitted";
  };

  using graph_edge = std::tuple<dot_graph::graph_kind, std::size_t, std::size_t>;
  std::set<graph_edge> drawn;
  std::set<std::string> unjudged;
  for (const dot_graph::graph& g : graphs)
    for (const dot_graph::call& c : g.calls) {
      std::size_t caller = member_at(c.caller_page), callee = member_at(c.callee_page);
      std::string why = why_unjudged(caller, c.caller);
      if (why.empty()) why = why_unjudged(callee, c.callee);
      // The same edge in several graphs of one kind counts once; call and caller graphs stay
      // apart, as each kind is judged on its own.
      if (why.empty()) drawn.insert({g.kind, caller, callee});
      else unjudged.insert(c.caller + " -> " + c.callee + ": " + why);
    }
  result.not_judged.assign(unjudged.begin(), unjudged.end());

  // The true calls, each pair of definitions once with its first call site, and the addresses
  // taken.
  std::map<std::pair<std::size_t, std::size_t>, std::string> calls;
  for (const truth::call& c : truth.calls)
    if (c.kind == truth::call_kind::direct)
      calls.emplace(std::make_pair(c.caller, c.callee), c.file + ":" + std::to_string(c.line));
  std::set<std::pair<std::size_t, std::size_t>> references;
  for (const truth::reference& r : truth.references) references.insert({r.from, r.to});
  // `relation` is the map of calls or the set of references; both have count. One pair is enough:
  // an edge from a caller merged from two definitions is true if either makes the call.
  auto any_pair = [&](std::size_t caller, std::size_t callee, const auto& relation) {
    for (std::size_t a : definitions[caller])
      for (std::size_t b : definitions[callee])
        if (relation.count({a, b})) return true;
    return false;
  };

  auto line_in_caller = [&](std::size_t caller, std::size_t callee) {
    std::string word = last_component(functions[callee].qualified_name);
    for (std::size_t t : definitions[caller]) {
      std::string where = line_naming(source_lines, truth.functions[t], word);
      if (!where.empty()) return where;
    }
    return std::string();
  };
  for (const auto& [graph, caller, callee] : drawn) {
    edge e{graph, name_of_member(caller), name_of_member(callee), edge_verdict::drawn, ""};
    // Both ends have definitions here, as why_unjudged let them through. A call outranks a
    // reference: where the code calls the callee and also takes its address, the verdict stays
    // `drawn` and `where` stays empty.
    if (!any_pair(caller, callee, calls)) {
      e.verdict = any_pair(caller, callee, references) ? edge_verdict::reference
                                                       : edge_verdict::invented;
      e.where = line_in_caller(caller, callee);
    }
    result.edges.push_back(e);
  }

  // A true call between documented functions is missed from a kind of graph where no graph of
  // that kind draws it, between any of the documented functions that stand for the two.
  for (const auto& [pair, site] : calls) {
    const auto& [caller, callee] = pair;
    if (members[caller].empty() || members[callee].empty()) continue;
    for (dot_graph::graph_kind graph : {dot_graph::graph_kind::call, dot_graph::graph_kind::caller}) {
      bool shown = false;
      // With caller members {2, 5} and callee member {7}, an edge (2, 7) or (5, 7) is enough.
      // Otherwise the missed edge is named after the first member on each side.
      for (std::size_t a : members[caller])
        for (std::size_t b : members[callee]) shown = shown || drawn.count({graph, a, b});
      if (!shown)
        result.edges.push_back({graph, name_of_member(members[caller].front()),
                                name_of_member(members[callee].front()), edge_verdict::missed,
                                site});
    }
  }

  // unique drops only neighbours, so the sort must use the same key. `where` is no part of it:
  // when two definitions merged into one function both make a call that is not drawn, one missed
  // edge remains, with one of the two sites.
  std::sort(result.edges.begin(), result.edges.end(), [](const edge& a, const edge& b) {
    return std::tie(a.graph, a.caller, a.callee, a.verdict) <
           std::tie(b.graph, b.caller, b.callee, b.verdict);
  });
  result.edges.erase(std::unique(result.edges.begin(), result.edges.end(),
                                 [](const edge& a, const edge& b) {
                                   return std::tie(a.graph, a.caller, a.callee, a.verdict) ==
                                          std::tie(b.graph, b.caller, b.callee, b.verdict);
                                 }),
                     result.edges.end());
  return result;
}

}  // namespace call_judge
