#include "reduce/audit_folder.h"

#include <algorithm>
#include <limits>

#include "audit/generator_output.h"
#include "base/paths.h"
#include "base/printable.h"
#include "readers/doxyfile_settings.h"
#include "readers/file_text.h"
#include "readers/gcc_callgraph.h"
#include "runs/doxygen_run.h"
#include "runs/unit_sources.h"

namespace reduction {

namespace fs = std::filesystem;


const callgraph_xml::functions& audit_folder::documented() const {
  fs::path run = from / configuration;
  if (!generator_functions)
    generator_functions = audit::read_functions(run / xml_output, doxygen_run::working_directory_of(run.string()));
  return *generator_functions;
}

step::status read_audit(const request& o, audit_folder& a) {
  std::error_code failed;
  a.from = fs::absolute(o.from, failed).lexically_normal();
  for (const char* file : {"edges.tsv", "truth/compile_commands.json", "truth/source-root"})
    if (!fs::is_regular_file(a.from / file, failed))
      return step::status::failed(o.from + " is no audit's out folder (it has no " + file + ")");
  std::string root = file_text((a.from / "truth/source-root").string());
  a.root = root.substr(0, root.find('\n'));
  step::result<compile_database::database> d = compile_database::read((a.from / "truth/compile_commands.json").string());
  if (!d) return d.state();
  a.entries = std::move(d->entries);
  std::vector<std::string> configurations;
  for (result_rows::edge_row& e : result_rows::edge_rows_of(file_text((a.from / "edges.tsv").string()))) {
    if (std::find(configurations.begin(), configurations.end(), e.configuration) == configurations.end())
      configurations.push_back(e.configuration);
    if (!o.configuration.empty() ? e.configuration == o.configuration : e.configuration == configurations.front())
      a.edges.push_back(std::move(e));
  }
  if (configurations.empty()) return step::status::failed((a.from / "edges.tsv").string() + " holds no edge");
  a.configuration = o.configuration.empty() ? configurations.front() : o.configuration;
  // It names folders the reduction writes into and empties.
  if (!configuration::plain_name(a.configuration))
    return step::status::failed("configuration " + printable::of(a.configuration) + " of " + (a.from / "edges.tsv").string() +
           " is no plain name, and cannot be a folder's");
  if (std::find(configurations.begin(), configurations.end(), a.configuration) == configurations.end()) {
    std::string names;
    for (const std::string& c : configurations) names += (names.empty() ? "" : ", ") + c;
    return step::status::failed("--configuration: no configuration of " + o.from + " is named " + a.configuration +
           " (there are: " + names + ")");
  }
  fs::path run = a.from / a.configuration;
  step::result<doxyfile_settings::doxyfile> settings = doxyfile_settings::read(file_text((run / "Doxyfile").string()));
  if (!settings || settings->settings.empty())
    return step::status::failed((run / "Doxyfile").string() + ": cannot be read" +
                                (settings ? "" : ": line " + settings.why()));
  for (const auto& [name, values] : settings->settings) {
    // The generator reads an empty setting as its default: left out, it is the same.
    if (values.empty()) continue;
    std::string joined;
    for (const std::string& v : values) joined += (joined.empty() ? "" : ",") + v;
    a.settings[name] = joined;
  }
  a.settings.erase("OUTPUT_DIRECTORY");  // each check has its own
  a.xml_output = doxyfile_settings::first(settings->settings, "XML_OUTPUT", "xml");
  // Each check's run is the audit's own: its XML where the check reads it.
  a.settings["XML_OUTPUT"] = "xml";
  // The settings its run changed, for the examples' notes; none where its XML is gone.
  a.changed = callgraph_xml::read_settings((run / a.xml_output).string())->changed;
  return step::done();
}


std::vector<std::vector<chosen_edge>> cause_groups(const audit_folder& a, const request& o) {
  using call_judge::edge_verdict;
  // By the names and texts the tables give them, in their order.
  std::map<std::pair<std::string, std::string>, std::vector<const result_rows::edge_row*>> causes;
  for (const result_rows::edge_row& e : a.edges)
    if ((e.verdict == edge_verdict::missed || e.verdict == edge_verdict::no_graph ||
         e.verdict == edge_verdict::reference || e.verdict == edge_verdict::invented) &&
        (o.cause.empty() || std::string_view(call_judge::text_of(e.cause)).find(o.cause) != std::string_view::npos ||
         call_judge::key_of(e.cause) == o.cause))
      causes[{call_judge::name_of(e.verdict), call_judge::text_of(e.cause)}].push_back(&e);
  std::vector<std::vector<chosen_edge>> groups;
  for (const auto& [key, edges] : causes) {
    groups.emplace_back();
    for (const result_rows::edge_row* e : edges)
      groups.back().push_back({e->graph, e->caller, e->callee, e->verdict, e->cause, e->call_site, edges.size()});
  }
  // The edges drawn wrong first, then the true calls left out, each the largest cause first.
  auto rank = [](edge_verdict v) {
    return v == edge_verdict::invented ? 0 : v == edge_verdict::reference ? 1 : v == edge_verdict::missed ? 2 : 3;
  };
  std::stable_sort(groups.begin(), groups.end(), [&](const auto& x, const auto& y) {
    const chosen_edge& p = x.front();
    const chosen_edge& q = y.front();
    return rank(p.verdict) != rank(q.verdict) ? rank(p.verdict) < rank(q.verdict) : p.of_cause > q.of_cause;
  });
  if (groups.size() > static_cast<std::size_t>(o.limit)) groups.resize(static_cast<std::size_t>(o.limit));
  return groups;
}


definitions read_definitions(const audit_folder& a) {
  definitions d;
  std::vector<truth::unit_files> units;
  std::vector<std::size_t> unit_of;
  for (std::size_t i = 0; i < a.entries.size(); ++i) {
    std::error_code failed;
    for (const auto& file : fs::directory_iterator(a.from / "truth" / std::to_string(i + 1), failed))
      if (file.path().extension() == ".ci") {
        truth::unit_files u;
        if (gcc_callgraph::read(file_text(file.path().string()), u.callgraph)) {
          u.directory = a.entries[i].directory;
          units.push_back(std::move(u));
          unit_of.push_back(i);
        }
      }
  }
  d.truth = truth::build(units, a.root.string());
  d.names = truth::shown_names(d.truth);
  d.by_unit.resize(a.entries.size());
  d.emitted_by.resize(d.truth.functions.size());
  std::vector<std::set<std::pair<std::string, int>>> defined(units.size());  // symbol, line
  for (std::size_t u = 0; u < units.size(); ++u)
    for (const gcc_callgraph::node& n : units[u].callgraph.nodes)
      if (n.defined) defined[u].insert({gcc_callgraph::symbol_of(n.title), n.line});
  // A function is its unit's where the unit's own file defines it; one in a header, the first
  // unit's that emits it.
  for (std::size_t f = 0; f < d.truth.functions.size(); ++f) {
    const truth::function& fn = d.truth.functions[f];
    std::size_t chosen = a.entries.size();
    for (std::size_t u = 0; u < units.size() && chosen == a.entries.size(); ++u)
      if (paths::shown_path(a.entries[unit_of[u]].file, a.root.string()) == fn.file) chosen = unit_of[u];
    for (std::size_t u = 0; u < units.size(); ++u)
      if (defined[u].count({fn.symbol, fn.line})) {
        d.emitted_by[f].insert(unit_of[u]);
        if (chosen == a.entries.size()) chosen = unit_of[u];
      }
    if (chosen < a.entries.size()) {
      d.by_unit[chosen].push_back(f);
      d.by_name[d.names[f]] = {f, chosen};
    }
  }
  return d;
}

// The unit an edge is cut from: its caller's, or the callee's where that unit emits the caller
// too, so a callee taken for another (defined in another file) is in the cut; where the caller
// is no function (a macro read as one), the callee's.
std::size_t unit_for(const definitions& d, const chosen_edge& p) {
  auto caller = d.by_name.find(p.caller);
  auto callee = d.by_name.find(p.callee);
  if (caller == d.by_name.end())
    return callee == d.by_name.end() ? std::numeric_limits<std::size_t>::max() : callee->second.second;
  if (callee != d.by_name.end() && d.emitted_by[caller->second.first].count(callee->second.second))
    return callee->second.second;
  return caller->second.second;
}

// Of each cause's edges, those whose caller's unit is the smallest to cut first (in the file's
// order where units are alike): C-Vise's checks compile and document the whole unit, so a small
// one is cut many times faster.
std::vector<std::vector<chosen_edge>> smallest_first(const audit_folder& a, const definitions& d,
                                                std::vector<std::vector<chosen_edge>> groups) {
  std::map<std::size_t, std::size_t> lines;  // of a unit made one file
  auto size_of = [&](const chosen_edge& p) {
    std::size_t unit = unit_for(d, p);
    if (unit >= a.entries.size()) return std::numeric_limits<std::size_t>::max();
    if (!lines.count(unit))
      lines[unit] = unit_sources::lines_of_code(unit_sources::one_file(a.entries[unit], a.root));
    return lines[unit];
  };
  for (std::vector<chosen_edge>& group : groups) {
    std::vector<std::pair<std::size_t, std::size_t>> order;  // size, place in the file
    for (std::size_t i = 0; i < group.size(); ++i) order.push_back({size_of(group[i]), i});
    std::sort(order.begin(), order.end());
    std::vector<chosen_edge> sorted;
    for (const auto& [size, i] : order) sorted.push_back(group[i]);
    group = std::move(sorted);
  }
  return groups;
}

}  // namespace reduction
