#include "model/coverage.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace coverage {

namespace {

using call_judge::edge;
using call_judge::edge_verdict;

using call_judge::edge_cause;

// Both conditions matter: a no_graph edge with another cause, such as caller_got_no_graph, is not
// counted here.
bool undocumented(const edge& e) {
  return e.verdict == edge_verdict::no_graph &&
         (e.cause == edge_cause::caller_not_documented || e.cause == edge_cause::callee_not_documented);
}

bool unread(const edge& e) { return e.verdict == edge_verdict::not_judged && e.cause == edge_cause::unread_file; }

// Cuts at the last colon, so "src/x.cpp:12" gives "src/x.cpp"; text without a colon comes back
// whole, and empty stays empty.
std::string file_of(const std::string& where) { return where.substr(0, where.rfind(':')); }

// A file no compiled unit reads, the name the generator gave it, and a file of the same name
// that the units do read: the sources the generator was given may be another copy.
std::string unread_reason(const edge& example, const truth::program& truth, const evidence& e) {
  std::string file = file_of(example.where);
  auto written = e.names_written.find(file);
  std::string reason = "the generator reads " + file;
  if (written != e.names_written.end() && written->second != file)
    reason += " (it names it \"" + written->second + "\")";
  reason += ", which no unit of the compile database reads";
  std::string name = std::filesystem::path(file).filename().string();
  // Compares file names without their folders, so "old/a.cpp" matches "src/a.cpp". The first match
  // in the map's order ends the search.
  for (const auto& [read, lines] : truth.kept_lines)
    if (read != file && std::filesystem::path(read).filename() == name)
      return reason + "; the database's units read " + read +
             ": is the generator given another copy of the sources than the database compiles?";
  return reason + ": give the generator the files the database compiles (INPUT), or the database "
                  "the units that read these";
}

std::string undocumented_reason(const edge& example, std::size_t functions,
                                std::size_t undocumented_functions, const evidence& e) {
  std::string such = ", such as " + example.caller + (example.where.empty() ? "" : " (" + example.where + ")");
  std::string counted = std::to_string(undocumented_functions) + " of the " + std::to_string(functions) +
                        " functions of its input that make calls";
  if (e.extract_all != "YES" && !e.on_no_page.empty())
    return "the generator draws no call graph of " + counted + such + ": it documents " +
           std::to_string(e.on_no_page.size()) + " functions on no page, such as " + e.on_no_page.front().name +
           " (" + e.on_no_page.front().where + "), whose file has no documentation of its own (a \\file "
           "comment), and with EXTRACT_ALL = NO such a file gets no page (--advise measures EXTRACT_ALL = YES)";
  if (e.extract_all != "YES")
    return "the generator draws no call graph of " + counted + such +
           ": with EXTRACT_ALL = NO it documents only what has a documentation comment (--advise "
           "measures EXTRACT_ALL = YES)";
  return "the generator draws no call graph of " + counted + such +
         ", though EXTRACT_ALL = YES: code its preprocessor leaves out (PREDEFINED), a file it cannot "
         "parse, or EXCLUDE_SYMBOLS and the HIDE_ settings";
}

// Wider than unread(): it also takes files that no entry of the database compiles.
bool uncompiled(const edge& e) {
  return e.verdict == edge_verdict::not_judged &&
         (e.cause == edge_cause::unread_file || e.cause == edge_cause::not_compiled_by_any_entry);
}

}  // namespace

std::vector<folder_count> folders_not_compiled(const report::row& row, const truth::program& truth) {
  std::map<std::string, std::size_t> edges;
  for (const edge& x : row.calls.edges)
    if (uncompiled(x)) ++edges[std::filesystem::path(file_of(x.where)).parent_path().generic_string()];
  std::vector<folder_count> found;
  for (auto& [folder, count] : edges) {
    // The topmost folder of that file that no compiled unit reads a file of.
    std::filesystem::path top = folder, up = top;
    // The slash at the end of the prefix keeps "src/a" from matching "src/ab/x.cpp". An empty
    // folder stands for the root and matches as soon as one file was read.
    auto read_under = [&](const std::filesystem::path& f) {
      std::string prefix = f.generic_string() + "/";
      for (const auto& [file, lines] : truth.kept_lines)
        if (f.empty() || file.rfind(prefix, 0) == 0) return true;
      return false;
    };
    // Up to the topmost that holds nothing a unit reads; one outside the source root (a copy beside
    // the sources) is taken as it is, since what the units read is known under the root alone.
    if (folder.empty() || (!top.is_absolute() && read_under(top))) continue;
    // With only "src/main.cpp" read, "src/old/deep" climbs to "src/old" and stops there, because
    // "src" holds a read file. The empty-parent test ends the climb at a path's first component.
    while (!up.is_absolute() && !up.parent_path().empty() && !read_under(up.parent_path()))
      up = up.parent_path();
    top = up;
    // Several folders can climb to the same top, so their counts are added: 2 edges from
    // "src/old/a" and 3 from "src/old/b" become one entry of 5.
    auto same = std::find_if(found.begin(), found.end(), [&](const folder_count& f) { return f.folder == top.generic_string(); });
    if (same == found.end()) found.push_back({top.generic_string(), count});
    else same->edges += count;
  }
  // Most edges first, with ties by folder name so that the order is fully determined.
  std::sort(found.begin(), found.end(), [](const folder_count& a, const folder_count& b) {
    return a.edges != b.edges ? a.edges > b.edges : a.folder < b.folder;
  });
  return found;
}

std::size_t not_judged(const report::row& row) {
  return static_cast<std::size_t>(std::count_if(row.calls.edges.begin(), row.calls.edges.end(), [](const edge& x) {
    return x.verdict == edge_verdict::not_judged;
  }));
}

finding of(const report::row& row, const truth::program& truth, const evidence& given) {
  finding f;
  if (!row.ran) return f;
  evidence e = given;
  for (const call_judge::judgement::declaration& d : row.calls.declarations)
    if (!d.on_page) e.on_no_page.push_back(d);
  std::size_t total = 0, judged = 0, not_documented = 0, not_read = 0;
  const edge* first_undocumented = nullptr;
  const edge* first_unread = nullptr;
  std::set<std::string> callers, undocumented_callers;
  for (const edge& x : row.calls.edges) {
    ++total;
    judged += x.verdict == edge_verdict::drawn || x.verdict == edge_verdict::missed ||
              x.verdict == edge_verdict::reference || x.verdict == edge_verdict::invented;
    if (x.graph == dot_graph::graph_kind::call && x.verdict != edge_verdict::not_judged)
      callers.insert(x.caller);
    if (x.graph == dot_graph::graph_kind::call && x.verdict == edge_verdict::no_graph)
      undocumented_callers.insert(x.caller);
    if (undocumented(x)) {
      ++not_documented;
      if (!first_undocumented) first_undocumented = &x;
    } else if (unread(x)) {
      ++not_read;
      if (!first_unread) first_unread = &x;
    }
  }
  // Where the generator documents mostly declarations whose bodies it is not given, no
  // setting of how it draws can help: it has no calls to draw.
  bool declarations = !e.declared_apart.empty() && judged * 2 <= e.declared_apart.size();
  if (!declarations && (total == 0 || (judged > 0 && (not_documented + not_read) * 2 <= total))) return f;
  f.little = true;
  if (declarations) {
    const call_judge::judgement::declaration& d = e.declared_apart.front();
    f.headline = std::string(judged == 0 ? "Nothing" : "Little") +
                 " of your graphs could be judged: your Doxyfile gives the generator declarations "
                 "only; call graphs need the files that define them.";
    std::size_t sources = e.sources_not_given.size();
    f.reason = "it documents " + std::to_string(e.declared_apart.size()) + " functions of which its input holds "
               "only the declaration, such as " + d.name + " (" + d.where + "), defined in " + d.defined_in.front() +
               (sources == 0 ? ": give the generator the files that define them (INPUT)"
                             : ": INPUT += the " + std::to_string(sources) +
                                   (sources == 1 ? " compiled source that defines" : " compiled sources that define") +
                                   " them (--advise measures it)");
    return f;
  }
  f.headline = std::string(judged == 0 ? "Nothing" : "Little") + " of your graphs could be judged: of " +
               std::to_string(total) + " edges, " + std::to_string(judged) + " are judged, " +
               std::to_string(not_documented) + " are true calls of functions the generator does "
               "not document and " + std::to_string(not_read) + " are drawn to functions in files no "
               "compiled unit reads.";
  if (first_unread && (not_read >= not_documented || !first_undocumented))
    f.reason = unread_reason(*first_unread, truth, e);
  else if (first_undocumented)
    f.reason = undocumented_reason(*first_undocumented, callers.size(), undocumented_callers.size(), e);
  else
    f.reason = "the generator drew no graph of the calls of its input";
  return f;
}

}  // namespace coverage
