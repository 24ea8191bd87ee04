// The faults an audit found, each cut to an example as small as the suite's: one edge per cause of
// a configuration, its caller's unit made one file with the project's headers it reads, C-Vise
// cutting it while the compiler and the generator still show the fault, then the Doxyfile cut to
// the settings the fault needs, and the example written in the suite's form.
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "audit/generator_output.h"
#include "audit/progress.h"
#include "audit/tool.h"
#include "audit/truth_reading.h"
#include "base/atomic_file.h"
#include "base/paths.h"
#include "base/printable.h"
#include "modes/modes.h"
#include "model/declaration_cut.h"
#include "model/macros.h"
#include "model/names.h"
#include "model/result_rows.h"
#include "readers/callgraph_xml.h"
#include "readers/doxyfile_settings.h"
#include "readers/file_text.h"
#include "readers/preprocessed_lines.h"
#include "runs/unit_sources.h"
#include "writers/reproducer.h"

namespace modes {

namespace {

namespace fs = std::filesystem;
using audit::fail;
using call_judge::edge_verdict;

// A function's name as it stays through a cut: without its parameters and the place that tells
// two of one name apart, which change as the code around it goes.
std::string base_name(const std::string& name) {
  return names::without_parameters(name.substr(0, name.find(" at ")));
}

// What a cut must keep: the unit, how it compiles, the configuration, and the edge with its
// verdict and cause.
struct check_case {
  std::string file;                   // the unit's name, in the folder the check runs in
  // Where the unit's files stay apart, as the project has them: each one's name in the folder
  // (C-Vise cuts files in one folder) and its path under the project's root. Empty where the
  // unit is one file.
  std::map<std::string, std::string> tree;
  std::vector<std::string> compiler;  // the compiler and the entry's options
  configuration::setting_map settings;
  std::string doxygen;
  std::string graph, caller, callee, verdict, cause;
  std::string dot_stand_in;  // a folder whose `dot` draws nothing; empty for graphviz's own
  // GCC's front end alone says first whether it compiles; else the truth's compile and the
  // generator start at once, and a failed compile ends the generator's run.
  bool front_end_first = true;
};

nlohmann::json json_of(const check_case& s) {
  return {{"file", s.file},       {"compiler", s.compiler}, {"settings", s.settings},
          {"doxygen", s.doxygen}, {"graph", s.graph},       {"caller", s.caller},
          {"callee", s.callee},   {"verdict", s.verdict},   {"cause", s.cause},
          {"dot_stand_in", s.dot_stand_in}, {"front_end_first", s.front_end_first},
          {"tree", s.tree}};
}

bool check_of(const std::string& text, check_case& s) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  try {
    s.file = j.at("file");
    s.compiler = j.at("compiler").get<std::vector<std::string>>();
    s.settings = j.at("settings").get<configuration::setting_map>();
    s.doxygen = j.at("doxygen");
    s.graph = j.at("graph");
    s.caller = j.at("caller");
    s.callee = j.at("callee");
    s.verdict = j.at("verdict");
    s.cause = j.at("cause");
    s.dot_stand_in = j.value("dot_stand_in", "");
    s.front_end_first = j.value("front_end_first", true);
    s.tree = j.value("tree", std::map<std::string, std::string>{});
  } catch (const nlohmann::json::exception&) {
    return false;
  }
  // Its names become paths under the folder the check runs in: none may lead out of it.
  auto one_name = [](const std::string& name) { return paths::stays_inside(name) && name.find('/') == std::string::npos; };
  if (!one_name(s.file)) return false;
  for (const auto& [name, path] : s.tree)
    if (!one_name(name) || !paths::stays_inside(path)) return false;
  return true;
}

// The unit in `dir` compiled for its truth and the generator run on it, judged: the run, its
// truth, and whether the edge still has its verdict and cause (else why not).
struct check_result {
  bool shows = false;
  std::string why;
  report::row row;
  truth::program truth;
  double front_end_seconds = 0;  // GCC's front end alone, where it ran first
  double generator_seconds = 0;
};

check_result check(const check_case& s, const fs::path& dir) {
  check_result c;
  fs::path work = dir / ".check";
  std::error_code failed;
  fs::remove_all(work, failed);
  fs::create_directories(work, failed);
  fs::path in = dir, file = dir / s.file;
  // Files apart are laid out as the project has them, from the folder's names or its own tree.
  if (!s.tree.empty()) {
    in = work / "tree";
    for (const auto& [name, path] : s.tree) {
      fs::path from = fs::is_regular_file(dir / name, failed) ? dir / name : dir / path;
      if (!fs::is_regular_file(from, failed)) continue;  // a file that went
      fs::create_directories((in / path).parent_path(), failed);
      fs::copy_file(from, in / path, fs::copy_options::overwrite_existing, failed);
    }
    if (s.tree.count(s.file)) file = in / s.tree.at(s.file);
  }
  // Most of C-Vise's variants no longer compile: GCC's front end alone says so, at a fraction of
  // what compiling for the truth and running the generator cost. Where the front end takes longer
  // than the generator (a unit of large headers), the truth's compile says it as soon.
  if (s.front_end_first) {
    audit::clock_type::time_point start = audit::clock_type::now();
    std::vector<std::string> syntax = s.compiler;
    syntax.insert(syntax.end(), {"-fsyntax-only", "-w", file.string()});
    bool compiles = processes::run_for_output(syntax, in.string()).ran;
    c.front_end_seconds = audit::seconds_since(start);
    if (!compiles) {
      c.why = "GCC does not compile it";
      return c;
    }
  }
  std::vector<std::string> arguments = s.compiler;
  arguments.push_back("-c");
  arguments.push_back(file.string());
  compile_database::entry e{in.string(), file.string(), arguments};
  configuration::setting_map settings = s.settings;
  settings["INPUT"] = s.tree.empty() ? file.string() : in.string();
  if (!s.tree.empty()) settings["RECURSIVE"] = "YES";
  settings.erase("EXCLUDE");
  if (!s.dot_stand_in.empty()) settings["DOT_PATH"] = s.dot_stand_in;
  // The truth's compiler and the generator are independent: they run at once.
  truth_compile::plan plan = truth_compile::prepare({e}, (work / "truth").string(), 1);
  std::vector<doxygen_run::request> requests = {{(work / "run").string(), settings}};
  std::vector<processes::command> commands = plan.commands;
  for (const processes::command& command : doxygen_run::prepare(requests, s.doxygen)) commands.push_back(command);
  std::vector<processes::finished> finished = processes::run_all_until(
      commands, 2, [](std::size_t index, const processes::finished& f) { return index == 0 && !f.ran; });
  c.generator_seconds = finished.back().seconds;
  if (!finished.front().ran) {
    c.why = "GCC does not compile it";
    return c;
  }
  truth_compile::compiled units = truth_compile::finish(plan, {finished.front()});
  std::vector<doxygen_run::outcome> ran = doxygen_run::outcomes_of(requests, {finished.back()});
  audit::judging by;
  std::vector<std::string> not_compiled;
  if (!audit::read_truth(units.units, in, by, not_compiled)) {
    c.why = "GCC does not compile it";
    return c;
  }
  audit::stage_clock clock;
  c.row = audit::read_run("check", work / "run", settings, ran.front(), by, false, clock);
  c.truth = by.truth;
  if (!c.row.ran) {
    c.why = "the generator did not run: " + c.row.not_run;
    return c;
  }
  // Overloads share a base name: any edge between them that keeps the verdict and cause will do.
  c.why = "the edge is gone";
  for (const call_judge::edge& edge : c.row.calls.edges) {
    bool kind = (edge.graph == dot_graph::graph_kind::call) == (s.graph == "call");
    if (!kind || base_name(edge.caller) != base_name(s.caller) ||
        base_name(edge.callee) != base_name(s.callee))
      continue;
    if (call_judge::name_of(edge.verdict) == s.verdict && call_judge::text_of(edge.cause) == s.cause) {
      c.shows = true;
      return c;
    }
    c.why = std::string("the edge reads ") + call_judge::name_of(edge.verdict) + " (" + call_judge::text_of(edge.cause) + ")";
  }
  return c;
}

// The out folder of an audit, as a reduction reads it.
struct audit_folder {
  fs::path from, root;
  std::vector<compile_database::entry> entries;
  std::string configuration;
  configuration::setting_map settings;  // the run's own
  std::vector<std::string> changed;     // the generator's settings away from its defaults
  std::vector<result_rows::edge_row> edges;  // edges.tsv's rows of the configuration
  // The functions the generator documents in its run, read where first asked for.
  const callgraph_xml::functions& documented() const {
    fs::path run = from / configuration;
    if (!generator_functions)
      generator_functions = audit::read_functions(run / xml_output, doxygen_run::working_directory_of(run.string()));
    return *generator_functions;
  }
  std::string xml_output = "xml";  // where the run wrote its XML, under its folder
  mutable std::optional<callgraph_xml::functions> generator_functions;
};

std::string read_audit(const options::options& o, audit_folder& a) {
  std::error_code failed;
  a.from = fs::absolute(o.from, failed).lexically_normal();
  for (const char* file : {"edges.tsv", "truth/compile_commands.json", "truth/source-root"})
    if (!fs::is_regular_file(a.from / file, failed))
      return o.from + " is no audit's out folder (it has no " + file + ")";
  std::string root = file_text((a.from / "truth/source-root").string());
  a.root = root.substr(0, root.find('\n'));
  compile_database::database d = compile_database::read((a.from / "truth/compile_commands.json").string());
  if (!d.error.empty()) return d.error;
  a.entries = d.entries;
  std::vector<std::string> configurations;
  for (result_rows::edge_row& e : result_rows::edge_rows_of(file_text((a.from / "edges.tsv").string()))) {
    if (std::find(configurations.begin(), configurations.end(), e.configuration) == configurations.end())
      configurations.push_back(e.configuration);
    if (!o.configuration.empty() ? e.configuration == o.configuration : e.configuration == configurations.front())
      a.edges.push_back(std::move(e));
  }
  if (configurations.empty()) return (a.from / "edges.tsv").string() + " holds no edge";
  a.configuration = o.configuration.empty() ? configurations.front() : o.configuration;
  // It names folders the reduction writes into and empties.
  if (!configuration::plain_name(a.configuration))
    return "configuration " + printable::of(a.configuration) + " of " + (a.from / "edges.tsv").string() +
           " is no plain name, and cannot be a folder's";
  if (std::find(configurations.begin(), configurations.end(), a.configuration) == configurations.end()) {
    std::string names;
    for (const std::string& c : configurations) names += (names.empty() ? "" : ", ") + c;
    return "--configuration: no configuration of " + o.from + " is named " + a.configuration +
           " (there are: " + names + ")";
  }
  fs::path run = a.from / a.configuration;
  doxyfile_settings::read_result settings = doxyfile_settings::read(file_text((run / "Doxyfile").string()));
  if (!settings.error.empty() || settings.settings.empty())
    return (run / "Doxyfile").string() + ": cannot be read";
  for (const auto& [name, values] : settings.settings) {
    // The generator reads an empty setting as its default: left out, it is the same.
    if (values.empty()) continue;
    std::string joined;
    for (const std::string& v : values) joined += (joined.empty() ? "" : ",") + v;
    a.settings[name] = joined;
  }
  a.settings.erase("OUTPUT_DIRECTORY");  // each check has its own
  a.xml_output = doxyfile_settings::first(settings.settings, "XML_OUTPUT", "xml");
  // Each check's run is the audit's own: its XML where the check reads it.
  a.settings["XML_OUTPUT"] = "xml";
  a.changed = callgraph_xml::read_settings((run / a.xml_output).string()).changed;
  return "";
}

// The edges of each cause of the configuration, in the file's order: invented before reference
// before missed before no-graph, and within a verdict the largest causes first.
struct chosen_edge {
  std::string graph, caller, callee, verdict, cause, call_site;
  std::size_t of_cause = 0;  // how many edges the cause has
};

std::vector<std::vector<chosen_edge>> cause_groups(const audit_folder& a, const options::options& o) {
  std::map<std::pair<std::string, std::string>, std::vector<const result_rows::edge_row*>> causes;
  for (const result_rows::edge_row& e : a.edges)
    if ((e.verdict == "missed" || e.verdict == "no-graph" || e.verdict == "reference" || e.verdict == "invented") &&
        (o.cause.empty() || e.cause.find(o.cause) != std::string::npos))
      causes[{e.verdict, e.cause}].push_back(&e);
  std::vector<std::vector<chosen_edge>> groups;
  for (const auto& [key, edges] : causes) {
    groups.emplace_back();
    for (const result_rows::edge_row* e : edges)
      groups.back().push_back({e->graph, e->caller, e->callee, e->verdict, e->cause, e->call_site, edges.size()});
  }
  // The edges drawn wrong first, then the true calls left out, each the largest cause first.
  auto rank = [](const std::string& verdict) {
    return verdict == "invented" ? 0 : verdict == "reference" ? 1 : verdict == "missed" ? 2 : 3;
  };
  std::stable_sort(groups.begin(), groups.end(), [&](const auto& x, const auto& y) {
    const chosen_edge& p = x.front();
    const chosen_edge& q = y.front();
    return rank(p.verdict) != rank(q.verdict) ? rank(p.verdict) < rank(q.verdict) : p.of_cause > q.of_cause;
  });
  if (groups.size() > static_cast<std::size_t>(o.limit)) groups.resize(static_cast<std::size_t>(o.limit));
  return groups;
}

// The truth of the audit again, from its call-graph files: where each function is defined, and
// which unit defines it.
struct definitions {
  truth::program truth;
  std::vector<std::string> names;             // as the tables show them
  std::vector<std::vector<std::size_t>> by_unit;  // each unit's functions
  std::map<std::string, std::pair<std::size_t, std::size_t>> by_name;  // a name's function and unit
  std::vector<std::set<std::size_t>> emitted_by;  // each function's units that define it
};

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

// A folder's name for a cause, its first words: "invented-an-overload-taken-for".
std::string slug_of(const std::string& verdict, const std::string& cause) {
  std::string slug = verdict;
  std::string word;
  for (std::size_t i = 0; i <= cause.size(); ++i) {
    char c = i < cause.size() ? cause[i] : ' ';
    if (std::isalnum(static_cast<unsigned char>(c))) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!word.empty()) {
      if (slug.size() + 1 + word.size() > 36) break;
      slug += "-" + word;
      word.clear();
    }
  }
  return slug;
}

// One example, cut.
struct example {
  std::string name, verdict, cause, graph, caller, callee, origin;
  std::string unit;  // the unit it was cut from, relative to the source root
  std::size_t lines_before = 0, lines_after = 0;
  std::size_t lines_declarations = 0;  // after the cut to the declarations named, where it held
  std::size_t lines_parts = 0;         // after its parts were tried away, where any went
  std::size_t lines_cvise = 0;         // after C-Vise, where its parts were tried away again and any went
  bool expanded = false;               // its macros expanded before a cut of its parts
  double seconds = 0;
  bool complete = false;
  std::string not_cut;  // why there is no example
  std::vector<std::string> reproduced_by;
  fs::path directory;
  bool instantiated = false;  // its caller and callee instantiated explicitly, where templates'
  // How its files are laid out, the first where the fault shows: the unit made one file; that
  // with the header where the generator has the caller a file of its own beside it; or the files
  // apart, as the project has them.
  enum class layout { one_file, callers_file_apart, apart } laid_out = layout::one_file;
};

// The settings the generator needs for the fault: of those away from its defaults, each left
// out in turn where the fault still shows without it.
configuration::setting_map cut_settings(check_case& wanted, const fs::path& dir,
                                        const std::vector<std::string>& changed) {
  static const std::set<std::string> needed = {"HAVE_DOT", "CALL_GRAPH", "CALLER_GRAPH", "DOT_CLEANUP",
                                               "INPUT", "RECURSIVE", "FILE_PATTERNS", "OUTPUT_DIRECTORY",
                                               "QUIET", "GENERATE_XML", "GENERATE_HTML", "GENERATE_LATEX",
                                               "WARNINGS", "WARN_IF_UNDOCUMENTED"};
  configuration::setting_map kept = reproducer::doxyfile_settings(wanted.settings, changed);
  for (const auto& [name, value] : kept) {
    if (needed.count(name)) continue;
    check_case without = wanted;
    without.settings.erase(name);
    if (check(without, dir).shows) wanted = without;
  }
  return wanted.settings;
}

std::size_t lines_in(const fs::path& file) { return unit_sources::lines_of_code(file_text(file.string())); }

// The unit's files in `folder`: its one file, or each of its files apart that is left.
std::vector<std::string> files_in(const check_case& s, const fs::path& folder) {
  if (s.tree.empty()) return {s.file};
  std::vector<std::string> names;
  std::error_code failed;
  for (const auto& [name, path] : s.tree)
    if (fs::is_regular_file(folder / name, failed)) names.push_back(name);
  return names;
}

std::size_t lines_in(const check_case& s, const fs::path& folder) {
  std::size_t lines = 0;
  for (const std::string& name : files_in(s, folder)) lines += lines_in(folder / name);
  return lines;
}

// A script written for others to run.
step::status written_program(const fs::path& path, const std::string& text) {
  if (step::status written = atomic_file::write(path, text); !written) return written;
  std::error_code failed;
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, failed);
  return failed ? step::status::failed(path.string() + ": " + failed.message()) : step::done();
}

// One example's work: the folder it is cut in and the check that says whether the fault shows.
struct reduction {
  example ex;
  fs::path work;
  std::string name;  // the unit's file name, in work/cut and then work/example
  check_case wanted;
  const chosen_edge* chosen = nullptr;  // the edge it shows
  std::string scratch;  // C-Vise's temporary folder
  double cvise_seconds = 0;
  std::set<std::string> instantiations;  // added to the unit, tried away only once nothing else goes
};

// What the checks need of the graphs is their sources, which the generator writes itself before it
// calls dot to draw them; drawing takes most of a small unit's check, and no check looks at a
// picture. So C-Vise's checks are given a dot that draws an empty picture of each, and the cut
// example is judged once more with graphviz's own.
const char dot_stand_in[] = R"(#!/bin/sh
# Draws nothing: an empty picture in each file asked for, in its format.
format=
while [ $# -gt 0 ]; do
  case $1 in
    -V) exec dot -V ;;
    -T*) format=${1#-T} ;;
    -o) shift; out=$1 ;;
    -o*) out=${1#-o} ;;
  esac
  if [ -n "${out-}" ]; then
    if [ "$format" = svg ]; then
      echo '<svg xmlns="http://www.w3.org/2000/svg" width="1pt" height="1pt"></svg>' > "$out"
    else
      : > "$out"
    fi
    out=
  fi
  shift
done
)";

// `dir` made anew to try one of the unit's files in, its other files apart beside it as they are.
void with_the_others(const reduction& c, const fs::path& dir, const std::string& name) {
  std::error_code failed;
  fs::remove_all(dir, failed);
  fs::create_directories(dir, failed);
  for (const std::string& other : files_in(c.wanted, c.work / "cut"))
    if (other != name) fs::copy_file(c.work / "cut" / other, dir / other, failed);
}

// The check where the test script reads it; false, with why, where it cannot be written.
bool write_check(reduction& c) {
  step::status written = atomic_file::write(c.work / "check.json", json_of(c.wanted).dump(1) + "\n");
  c.ex.not_cut = written.why();
  return written.ok();
}

// The files other than the unit's own in which the generator has the edge's caller.
std::set<std::string> callers_files(const callgraph_xml::functions& documented, const chosen_edge& p,
                                    const compile_database::entry& unit) {
  std::set<std::string> files;
  for (const callgraph_xml::function& f : documented.list)
    if ((f.qualified_name == p.caller || f.qualified_name + f.arguments == p.caller) &&
        fs::path(f.file).lexically_normal() != fs::path(unit.file).lexically_normal())
      files.insert(fs::path(f.file).lexically_normal().string());
  return files;
}

// The caller's unit in the work folder, laid out as asked (files apart under their paths below the
// root), with the entry's options, and the check written beside it; false, with why, where it
// cannot be.
bool prepare(const audit_folder& a, const definitions& d, const chosen_edge& p, const std::string& doxygen,
             example::layout layout, reduction& c) {
  std::size_t unit = unit_for(d, p);
  if (unit >= a.entries.size()) {
    c.ex.not_cut = "the compiler has no function " + p.caller + " or " + p.callee + " that a unit defines";
    return false;
  }
  // Where no call is made, the place of the caller (or of the callee, where the caller is none).
  auto known = d.by_name.find(p.caller);
  if (known == d.by_name.end()) known = d.by_name.find(p.callee);
  const truth::function& end = d.truth.functions[known->second.first];
  c.ex.origin = p.call_site.empty()
                    ? end.file + ":" + std::to_string(end.line)
                    : p.call_site;
  const compile_database::entry& entry = a.entries[unit];
  c.ex.unit = paths::shown_path(entry.file, a.root.string());

  c.work = a.from / "reduce" / a.configuration / c.ex.name;
  std::error_code failed;
  fs::remove_all(c.work, failed);
  fs::create_directories(c.work / "cut", failed);
  check_case& wanted = c.wanted;
  wanted.compiler = {truth_compile::arguments_for(entry, "").front()};
  std::vector<std::string> options = truth_compile::kept_options(entry);
  c.ex.laid_out = layout;
  if (layout == example::layout::apart) {
    std::vector<std::string> files, paths;
    if (step::status listed = unit_sources::files_read(entry, a.root, files); !listed) {
      c.ex.not_cut = listed.why();
      return false;
    }
    std::map<std::string, std::string> source_of;  // a path under the root -> the project's file
    for (const std::string& file : files) {
      paths.push_back(paths::under(file, a.root) ? fs::path(file).lexically_relative(a.root).generic_string()
                                                 : fs::path(file).filename().string());
      source_of[paths.back()] = file;
    }
    wanted.tree = unit_sources::names_in_one_folder(paths);
    for (const auto& [name, path] : wanted.tree) {
      if (path == paths.front()) c.name = name;
      if (step::status written = atomic_file::write(c.work / "cut" / name, file_text(source_of[path])); !written) {
        c.ex.not_cut = written.why();
        return false;
      }
    }
    options = unit_sources::options_under(options, entry.directory, a.root);
    c.ex.lines_before = lines_in(wanted, c.work / "cut");
  } else {
    c.name = fs::path(entry.file).filename().string();
    std::map<std::string, std::string> apart;  // the caller's files, by name
    std::set<std::string> callers;
    if (layout == example::layout::callers_file_apart) {
      callers = callers_files(a.documented(), p, entry);
      if (callers.empty()) {
        c.ex.not_cut = "the generator has " + p.caller + " in no header";
        return false;
      }
    }
    std::string text = unit_sources::one_file(entry, a.root, callers, &apart);
    apart[c.name] = text;
    c.ex.lines_before = 0;
    for (const auto& [name, file_text] : apart) {
      if (layout == example::layout::callers_file_apart) wanted.tree[name] = name;
      c.ex.lines_before += unit_sources::lines_of_code(file_text);
      if (step::status written = atomic_file::write(c.work / "cut" / name, file_text); !written) {
        c.ex.not_cut = written.why();
        return false;
      }
    }
  }
  wanted.file = c.name;
  wanted.compiler.insert(wanted.compiler.end(), options.begin(), options.end());
  wanted.settings = a.settings;
  wanted.doxygen = doxygen;
  wanted.graph = p.graph;
  wanted.caller = p.caller;
  wanted.callee = p.callee;
  wanted.verdict = p.verdict;
  wanted.cause = p.cause;
  fs::path stand_in = c.work / "dot" / "dot";
  fs::create_directories(stand_in.parent_path(), failed);
  if (step::status written = written_program(stand_in, dot_stand_in); !written) {
    c.ex.not_cut = written.why();
    return false;
  }
  wanted.dot_stand_in = stand_in.parent_path().string();
  return write_check(c);
}

// C-Vise's passes that cut much at a time: lines of the file at the outer depths of nesting, each
// halved until nothing more goes, then function bodies and unused functions. Lines first: on a
// googletest unit of parameter tests they cut 25 times as much in three minutes. On its unit tests
// function bodies cut more, and turns between the two cut less in all.
const char coarse_passes[] = R"({"first": [], "main": [
  {"pass": "lines", "arg": "0"}, {"pass": "lines", "arg": "1"}, {"pass": "lines", "arg": "2"},
  {"pass": "clangbinarysearch", "arg": "replace-function-def-with-decl", "c": true},
  {"pass": "clangbinarysearch", "arg": "remove-unused-function", "c": true},
  {"pass": "lines", "arg": "3"}], "last": []}
)";

// The C++ standard clang_delta reads the unit by, the entry's own; unsaid, C-Vise tries each in
// turn at every one of its passes, a cost that grows with the file. GCC's default is C++17.
std::string clang_delta_standard(const check_case& s) {
  std::string standard = "c++17";
  for (const std::string& option : s.compiler) {
    std::string_view o = option;
    if (!o.starts_with("-std=c++") && !o.starts_with("-std=gnu++")) continue;
    std::string_view year = o.substr(o.find("++") + 2);
    static const std::map<std::string_view, std::string> by_year = {
        {"98", "c++98"}, {"03", "c++98"}, {"11", "c++11"}, {"0x", "c++11"}, {"14", "c++14"},
        {"1y", "c++14"}, {"17", "c++17"}, {"1z", "c++17"}, {"20", "c++20"}, {"2a", "c++20"},
        {"23", "c++2b"}, {"2b", "c++2b"}, {"26", "c++2b"}, {"2c", "c++2b"}};
    if (auto known = by_year.find(year); known != by_year.end()) standard = known->second;
  }
  return standard;
}

// A word for sh, whatever it holds.
std::string shell_word(const std::string& word) {
  std::string quoted = "'";
  for (char ch : word) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

std::string shell_line(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& w : words) line += (line.empty() ? "" : " ") + shell_word(w);
  return line;
}

// Of an example's time, what the part-by-part cut has after C-Vise: C-Vise's rewrites (a body
// emptied, a parameter gone) leave parts unnamed that had to stay before.
constexpr double after_cvise = 0.1;

// The C-Vise run of one example, as one command: its test script, its scratch folder and the
// script that runs C-Vise, written into its work folder. False, with why, where they cannot be.
bool cvise_command(const options::options& o, int jobs, reduction& c, processes::command& command) {
  fs::path test = c.work / "interesting.sh";
  std::string script = "#!/bin/sh\n# The fault still shows: GCC compiles the unit, and the generator gives the edge\n"
                       "# the same verdict and cause.\nexec " +
                       shell_line({audit::own_program(), "--reduce-check", (c.work / "check.json").string()}) + "\n";
  if (step::status written = written_program(test, script); !written) {
    c.ex.not_cut = written.why();
    return false;
  }
  // C-Vise's own scratch folders, in a short temporary folder of ours: the sockets Python's
  // processes meet by have short paths, which an out folder deep in a tree would pass.
  const char* system_tmp = std::getenv("TMPDIR");
  c.scratch = std::string(system_tmp && *system_tmp ? system_tmp : "/tmp") + "/cvise-cut.XXXXXX";
  if (!mkdtemp(c.scratch.data())) {
    c.ex.not_cut = std::string("cannot make a temporary folder: ") + std::strerror(errno);
    c.scratch.clear();
    return false;
  }
  // A project's unit is tens of thousands of lines, mostly its headers: C-Vise's first passes take
  // out one include or #if at a time, each a whole check. Lines and whole functions go first, in
  // halves, then C-Vise's own passes cut what is left. A small unit needs no such start.
  fs::path coarse = c.work / "coarse-passes.json";
  if (step::status written = atomic_file::write(coarse, coarse_passes); !written) {
    c.ex.not_cut = written.why();
    return false;
  }
  std::vector<std::string> cvise = {"cvise", "--n", std::to_string(jobs), "--timeout", "120", "--tidy"};
  if (!fs::path(c.name).extension().string().ends_with(".c"))
    cvise.insert(cvise.end(), {"--clang-delta-std", clang_delta_standard(c.wanted)});
  std::vector<std::string> first = cvise, then = cvise;
  first.insert(first.end(), {"--pass-group-file", coarse.string()});
  std::vector<std::string> files = files_in(c.wanted, c.work / "cut");
  for (std::vector<std::string>* run : {&first, &then}) {
    run->push_back(test.string());
    run->insert(run->end(), files.begin(), files.end());
  }
  constexpr std::size_t large = 1000;  // lines of code
  std::string runs = "#!/bin/sh\n# C-Vise cuts the unit while interesting.sh holds" +
                     std::string(lines_in(c.wanted, c.work / "cut") > large
                                     ? ": lines and whole functions first.\n" + shell_line(first) + " &&\n"
                                     : ".\n") +
                     "exec " + shell_line(then) + "\n";
  if (step::status written = atomic_file::write(c.work / "cut.sh", runs); !written) {
    c.ex.not_cut = written.why();
    return false;
  }
  command = {{"sh", (c.work / "cut.sh").string()}, (c.work / "cut").string(), (c.work / "cvise.log").string(), "",
             {"TMPDIR=" + c.scratch}};
  // Less the time it took to choose, and the part-by-part cut's after it.
  command.time_limit = std::max(1.0, o.time_limit - c.ex.seconds - after_cvise * o.time_limit);
  return true;
}

// C-Vise cuts every example at once, the processors shared between them: on a small unit it
// waits on each check in turn more than it computes. A check of two processes at once has two
// processors: more checks than that slow the one C-Vise waits on (on a googletest unit, 13 at once
// on 13 cores took off 12.3 % in 4m40s, 4 at once 20.3 % in 5m04s). At the time limit the
// smallest so far stays.
void cut_with_cvise(const options::options& o, audit::progress& shown, std::vector<reduction*>& all) {
  // Rounded up: 13 jobs among 7 examples would give each C-Vise one check at a time and leave 6
  // jobs idle, where a few checks more than jobs cost little.
  int examples = static_cast<int>(std::max<std::size_t>(all.size(), 1));
  int share = (audit::jobs_for(o) + examples - 1) / examples;
  std::vector<processes::command> commands;
  std::vector<reduction*> cut;
  for (reduction* c : all) {
    processes::command command;
    if (!cvise_command(o, std::max(1, c->wanted.front_end_first ? share : (share + 1) / 2), *c, command)) continue;
    commands.push_back(command);
    cut.push_back(c);
  }
  std::vector<processes::finished> done;
  try {
    done = processes::run_all(commands, static_cast<int>(commands.size()), [&](std::size_t ended) {
      std::string sizes;
      for (const reduction* c : cut)
        sizes += (sizes.empty() ? "" : ", ") + std::to_string(lines_in(c->wanted, c->work / "cut"));
      shown.say("cutting, lines of code now " + sizes + ":", ended, cut.size());
    });
  } catch (const processes::stopped&) {
    std::error_code failed;
    for (reduction* c : all)
      if (!c->scratch.empty()) fs::remove_all(c->scratch, failed);
    throw;
  }
  for (std::size_t i = 0; i < cut.size(); ++i) {
    reduction& c = *cut[i];
    std::error_code failed;
    fs::remove_all(c.scratch, failed);
    c.cvise_seconds = done[i].seconds;
    c.ex.complete = done[i].ran;
    if (!done[i].ran && !done[i].timed_out) {
      std::string log = file_text((c.work / "cvise.log").string());
      c.ex.not_cut = "C-Vise " + done[i].why + ": " + log.substr(log.rfind('\n', log.size() - 2) + 1);
    }
  }
}

// How clang-format lays out an example, and an expanded unit, for reading.
const char readable_style[] = "--style={BasedOnStyle: Google, ColumnLimit: 100}";

// The Doxyfile cut the same way; then the example, laid out for reading where clang-format is
// there and the fault still shows so, judged once more as it is and written as a reproducer.
bool finish(const audit_folder& a, const chosen_edge& p, const std::string& doxygen, reduction& c) {
  configuration::setting_map settings = cut_settings(c.wanted, c.work / "cut", a.changed);
  fs::path cut = c.work / "cut", example = c.work / "example";
  std::error_code failed;
  fs::remove_all(example, failed);
  // Each file where the example has it: files apart at their paths under the project's root.
  std::vector<std::pair<std::string, std::string>> placed;  // its name in the cut, its path
  for (const std::string& name : files_in(c.wanted, cut))
    placed.emplace_back(name, c.wanted.tree.empty() ? name : c.wanted.tree.at(name));
  // False where a formatted file could not be written: the example stays as cut.
  auto place = [&](bool formatted) {
    for (const auto& [name, path] : placed) {
      fs::create_directories((example / path).parent_path(), failed);
      fs::copy_file(cut / name, example / path, fs::copy_options::overwrite_existing, failed);
      if (!formatted) continue;
      processes::printed text = processes::run_for_output({"clang-format", readable_style, name}, cut.string());
      if (text.ran && !text.text.empty() &&
          !atomic_file::write(example / path, text.text.ends_with('\n') ? text.text : text.text + "\n"))
        return false;
    }
    return true;
  };
  place(false);
  // Laid out for reading: a small example. clang-format can take minutes on a cut that stopped
  // at its time limit still large.
  constexpr std::size_t readable = 1000;  // lines of code
  if (!processes::found_on_path("clang-format").empty() && lines_in(c.wanted, cut) <= readable) {
    if (!place(true) || !check(c.wanted, example).shows) place(false);
  }
  c.wanted.dot_stand_in.clear();
  check_result last = check(c.wanted, example);
  if (!last.shows) {
    c.ex.not_cut = "the cut example no longer shows the fault: " + last.why;
    return false;
  }
  std::vector<std::string> files;
  c.ex.lines_after = 0;
  for (const auto& [name, path] : placed) {
    files.push_back(path);
    c.ex.lines_after += lines_in(example / path);
  }
  std::sort(files.begin(), files.end());
  last.row.configuration = a.configuration;
  std::string unit = (example / (c.wanted.tree.empty() ? c.name : c.wanted.tree.at(c.name))).string();
  suite_cases::case_folder folder{a.configuration, c.ex.name, example.string(), files, {unit},
                                  p.verdict + ", " + p.cause + ": " + base_name(p.caller) + " -> " +
                                      base_name(p.callee)};
  c.ex.directory = a.from / "reproducers" / a.configuration / c.ex.name;
  if (step::status written = reproducer::write(folder, last.row, last.truth, settings,
                                                  doxygen_run::version_of(doxygen), c.ex.directory.string());
      !written) {
    c.ex.not_cut = written.why();
    return false;
  }
  return true;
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

// A fault that needs another unit's files (a function of the same name defined elsewhere) does
// not show in its caller's unit alone: the cause's edges of other units are tried, one edge a
// unit, at most so many units.
constexpr std::size_t units_tried = 8;

// The last part of a function's name: "testing::Range<T>" -> "Range", "ns::operator<<" ->
// "operator<<".
std::string last_name(const std::string& name) {
  return names::last_component(names::without_template_arguments(base_name(name)));
}

// Each function's callers in the truth. A member that nothing calls is called through an object
// (a virtual one through its class's table): the callers of its class's other members stand for
// its own.
std::vector<std::vector<std::size_t>> callers_in(const truth::program& t) {
  std::vector<std::vector<std::size_t>> callers(t.functions.size());
  for (const truth::call& k : t.calls)
    if (k.kind == truth::call_kind::direct && k.callee < t.functions.size()) callers[k.callee].push_back(k.caller);
  std::map<std::string, std::vector<std::size_t>> by_class;
  auto class_of = [&](std::size_t f) {
    const std::string& name = t.functions[f].name;
    std::size_t scope = name.rfind("::");
    return scope == std::string::npos ? std::string() : name.substr(0, scope);
  };
  for (std::size_t f = 0; f < t.functions.size(); ++f) by_class[class_of(f)].push_back(f);
  std::vector<std::vector<std::size_t>> through_objects(t.functions.size());
  for (std::size_t f = 0; f < t.functions.size(); ++f) {
    if (!callers[f].empty() || class_of(f).empty()) continue;
    for (std::size_t mate : by_class[class_of(f)])
      for (std::size_t up : callers[mate])
        if (up != f) through_objects[f].push_back(up);
  }
  for (std::size_t f = 0; f < t.functions.size(); ++f)
    if (callers[f].empty()) callers[f] = through_objects[f];
  return callers;
}

// The lines of each function named `name` and of the shortest chain of its callers up to one that
// nothing calls: a template's function is emitted only where something calls it.
void add_chain_lines(const truth::program& t, const std::vector<std::vector<std::size_t>>& callers,
                     const std::string& name, std::vector<int>& lines) {
  for (std::size_t f = 0; f < t.functions.size(); ++f) {
    if (t.functions[f].name != name) continue;
    std::map<std::size_t, std::size_t> reached = {{f, f}};  // a function, and the one it was reached from
    std::vector<std::size_t> next = {f};
    std::size_t top = f;
    for (std::size_t at = 0; at < next.size() && !callers[top].empty(); ++at)
      for (std::size_t up : callers[next[at]])
        if (reached.emplace(up, next[at]).second) {
          next.push_back(up);
          if (callers[up].empty()) {
            top = up;
            break;
          }
        }
    for (std::size_t g = top;; g = reached[g]) {
      lines.push_back(t.functions[g].line);
      if (g == f) break;
    }
  }
}

// The generator may read a call where the compiler sees none of it: in the caller's body as it
// gives it, or just after it. Those lines of the unit.
void add_lines_read_as_call(const reduction& c, const std::string& unit_text, std::vector<int>& lines) {
  callgraph_xml::functions documented =
      callgraph_xml::read_directory((c.work / "cut" / ".check" / "run" / "xml").string());
  for (const callgraph_xml::function& f : documented.list) {
    std::string name = names::without_template_arguments(f.qualified_name);
    const std::string& caller = c.wanted.caller;
    if (!f.has_body || fs::path(f.file).filename() != c.name || caller.compare(0, name.size(), name) != 0 ||
        (caller.size() > name.size() && caller[name.size()] != '('))
      continue;
    std::vector<int> read =
        declaration_cut::lines_read_as_body(unit_text, f.line, f.body_end, last_name(c.wanted.callee));
    lines.insert(lines.end(), read.begin(), read.end());
  }
}

// A caller graph is drawn only where the generator sees a caller: a few of those its graph of
// the callee draws stay.
void add_other_callers(const reduction& c, const check_result& first, std::set<std::string>& roots) {
  constexpr std::size_t other_callers = 4;
  std::set<std::string> others;
  for (const call_judge::edge& edge : first.row.calls.edges)
    if (c.wanted.graph == "caller" && edge.graph == dot_graph::graph_kind::caller &&
        base_name(edge.callee) == base_name(c.wanted.callee) && base_name(edge.caller) != base_name(c.wanted.caller) &&
        others.size() < other_callers && others.insert(last_name(edge.caller)).second)
      roots.insert(last_name(edge.caller));
}

// Before C-Vise, the unit cut to the declarations that the caller's and the callee's name, and
// those they name in turn: in a unit of a large library's headers that takes a few compiles,
// where C-Vise's first passes take hours. The compiler's errors name what the cut left out
// wrongly, which is put back. Other functions' bodies go first, then stay where the fault needs
// them; the cut is kept only where the fault still shows, and `first` is then its check. Returns
// the lines of code it left, 0 where it was not kept.
std::size_t cut_declarations(reduction& c, check_result& first, audit::progress& shown) {
  fs::path file = c.work / "cut" / c.name;
  const std::string unit_text = file_text(file.string());
  declaration_cut::unit unit(unit_text);
  std::vector<int> lines;
  std::set<std::string> roots;
  std::vector<std::vector<std::size_t>> callers = callers_in(first.truth);
  for (const std::string* end : {&c.wanted.caller, &c.wanted.callee}) {
    roots.insert(last_name(*end));
    add_chain_lines(first.truth, callers, base_name(*end), lines);
  }
  add_lines_read_as_call(c, unit_text, lines);
  add_other_callers(c, first, roots);
  fs::path trial = c.work / "declarations";
  std::error_code failed;
  with_the_others(c, trial, c.name);
  std::vector<std::string> syntax = c.wanted.compiler;
  syntax.insert(syntax.end(), {"-fsyntax-only", "-w", c.name});
  constexpr int rounds = 40;  // of errors mended
  for (bool bodies : {false, true}) {
    std::set<std::string> names = roots, mended, whole;
    for (int round = 1; round <= rounds; ++round) {
      std::string text = unit.cut(lines, names, mended, bodies, whole);
      std::size_t size = unit_sources::lines_of_code(text);
      shown.say("cutting the declarations of " + c.ex.name + ", " + std::to_string(size) + " lines of code",
                static_cast<std::size_t>(round), rounds);
      if (!atomic_file::write(trial / c.name, text)) return 0;
      processes::printed compiled = processes::run_for_output(syntax, trial.string());
      if (!compiled.ran) {
        std::set<std::string> with_bodies, classes;
        std::set<std::string> missing =
            unit.declared_and_left_out(declaration_cut::names_in_errors(compiled.text, with_bodies, classes));
        with_bodies = unit.declared_and_left_out(with_bodies);
        std::size_t known = names.size() + mended.size() + whole.size();
        names.insert(with_bodies.begin(), with_bodies.end());
        mended.insert(missing.begin(), missing.end());
        whole.insert(classes.begin(), classes.end());
        if (names.size() + mended.size() + whole.size() == known) break;
        continue;
      }
      check_result now = check(c.wanted, trial);
      if (!now.shows) break;
      fs::copy_file(trial / c.name, file, fs::copy_options::overwrite_existing, failed);
      first = std::move(now);
      return size;
    }
  }
  return 0;
}

// What is left of the unit, each part tried away: its declarations, directives, #if groups and
// scopes, the outermost first and halves of them before one at a time, then the functions'
// bodies, then the #if and #endif lines of groups with no #else, then the statements a macro
// writes and those of the bodies left, then each macro written out where it is used, after which
// the parts are tried again. C-Vise would take
// out the same a line at a time, one check after another; here the checks run side by side on
// all the jobs, in the work folder's `folder`, where what is left stays. Stops starting checks
// after `seconds`; returns the lines of code left, 0 where nothing went. Of files apart, cuts
// `name`'s, the others beside it as they are.
class part_cutter {
 public:
  part_cutter(reduction& c, const options::options& o, audit::progress& shown, double seconds, const std::string& folder,
              const std::string& name)
      : c_(c), shown_(shown), seconds_(seconds), name_(name), file_(c.work / "cut" / name), trials_(c.work / folder),
        what_(c.ex.name + (c.wanted.tree.empty() ? "" : " (" + name + ")")), jobs_(std::max(1, audit::jobs_for(o))),
        start_(audit::clock_type::now()) {}

  std::size_t run() {
    std::string text = file_text(file_.string());
    now_ = text;
    std::size_t before = unit_sources::lines_of_code(text);
    while (in_time()) {
      unit_.emplace(text);
      went_ = {};
      now_ = text_without({}, gone);
      leave_out_parts();
      bool macros_went = drop_spans(declaration_cut::macro_statements(now_));
      bool statements_went = in_time() && drop_spans(declaration_cut::unit(now_).body_statements());
      bool macros_written = in_time() && write_out_macros();
      if (!macros_went && !statements_went && !macros_written) {
        // What the instantiations emit needs no callers now: only then may they go.
        indices added;
        for (std::size_t p : unit_->parts_of(0))
          if (c_.instantiations.count(unit_->text_of(p))) added.push_back(p);
        if (now_ == text_without({}, gone)) leave_out(added, gone);
        break;
      }
      text = now_;
    }
    std::error_code failed;
    fs::remove_all(trials_, failed);
    fs::create_directories(trials_, failed);
    if (!atomic_file::write(trials_ / name_, now_)) return 0;  // to read beside the next cut
    std::size_t after = unit_sources::lines_of_code(now_);
    if (after >= before || !atomic_file::write(file_, now_)) return 0;
    return after;
  }

 private:
  using indices = std::vector<std::size_t>;
  // What went: whole parts, functions' bodies, #if groups' own lines.
  enum way { gone, bodiless, unwrapped };

  bool in_time() const { return audit::seconds_since(start_) < seconds_; }

  std::string text_without(const indices& parts, way w) const {
    std::array<std::set<std::size_t>, 3> more = went_;
    more[w].insert(parts.begin(), parts.end());
    return unit_->without(more[gone], more[bodiless], more[unwrapped]);
  }

  // Whether the fault still shows in each text, checked side by side, each in a trial folder
  // with the other files apart beside the one cut.
  std::vector<bool> shows(const std::vector<std::string>& texts) {
    std::vector<processes::command> commands;
    for (std::size_t k = 0; k < texts.size(); ++k) {
      fs::path dir = trials_ / std::to_string(k);
      if (made_.insert(k).second) with_the_others(c_, dir, name_);
      if (!atomic_file::write(dir / name_, texts[k])) return std::vector<bool>(texts.size(), false);
      processes::command command{{audit::own_program(), "--reduce-check", (c_.work / "check.json").string()},
                                 dir.string(), (dir / "check.log").string(), "", {}};
      command.time_limit = 120;  // as C-Vise's own checks
      commands.push_back(command);
    }
    std::vector<processes::finished> done = processes::run_all(commands, jobs_);
    checks_ += texts.size();
    std::vector<bool> held;
    for (const processes::finished& f : done) held.push_back(f.ran);
    return held;
  }

  void say(const std::string& doing) {
    shown_.say(doing + what_ + ", " + std::to_string(unit_sources::lines_of_code(now_)) + " lines of code now, checks",
               checks_, checks_);
  }

  // Of `parts`, those the fault does not need go: halves of them, then quarters, down to one.
  // `without` gives the text without some more of them, `take` keeps those gone.
  void drop(indices parts, const std::function<std::string(const indices&)>& without,
            const std::function<void(const indices&)>& take) {
    for (std::size_t size = std::max<std::size_t>(1, parts.size() / 2); !parts.empty() && in_time(); size = size / 2) {
      std::vector<indices> chunks;
      for (std::size_t i = 0; i < parts.size(); i += size)
        chunks.emplace_back(parts.begin() + static_cast<std::ptrdiff_t>(i),
                            parts.begin() + static_cast<std::ptrdiff_t>(std::min(parts.size(), i + size)));
      std::set<std::size_t> taken_here;
      for (std::size_t at = 0; at < chunks.size() && in_time(); at += static_cast<std::size_t>(jobs_))
        drop_batch(chunks, at, without, take, taken_here);
      std::erase_if(parts, [&](std::size_t p) { return taken_here.count(p) > 0; });
      if (size == 1) break;
    }
  }

  // One batch of chunks, from `at`, checked side by side.
  void drop_batch(const std::vector<indices>& chunks, std::size_t at,
                  const std::function<std::string(const indices&)>& without,
                  const std::function<void(const indices&)>& take, std::set<std::size_t>& taken_here) {
    std::vector<indices> batch;
    std::vector<std::string> texts;
    for (std::size_t k = at; k < std::min(chunks.size(), at + static_cast<std::size_t>(jobs_)); ++k) {
      std::string text = without(chunks[k]);
      if (text == now_) continue;
      batch.push_back(chunks[k]);
      texts.push_back(std::move(text));
    }
    std::vector<bool> held = shows(texts);
    indices taken, first;
    for (std::size_t k = 0; k < batch.size(); ++k)
      if (held[k]) {
        if (first.empty()) first = batch[k];
        taken.insert(taken.end(), batch[k].begin(), batch[k].end());
      }
    if (first.empty()) return;
    // Parts that go one by one may not go together: then only the first does.
    if (taken.size() > first.size() && !shows({without(taken)}).front()) taken = first;
    take(taken);
    taken_here.insert(taken.begin(), taken.end());
    now_ = without({});
    say("leaving out parts of ");
  }

  void leave_out(indices parts, way w) {
    std::erase_if(parts, [&](std::size_t p) { return went_[gone].count(p) || went_[w].count(p); });
    drop(parts, [&](const indices& more) { return text_without(more, w); },
         [&](const indices& taken) { went_[w].insert(taken.begin(), taken.end()); });
  }

  std::size_t went_in_all() const { return went_[gone].size() + went_[bodiless].size() + went_[unwrapped].size(); }

  // The parts, outermost first, then the bodies and the #if groups' lines; again while any went,
  // since what a part's going leaves unnamed may go in the next round.
  void leave_out_parts() {
    for (std::size_t count = 0, round = 0; (round == 0 || count != went_in_all()) && in_time(); ++round) {
      count = went_in_all();
      indices level = unit_->parts_of(0), with_bodies, groups;
      std::erase_if(level, [&](std::size_t p) { return c_.instantiations.count(unit_->text_of(p)) > 0; });
      while (!level.empty() && in_time()) {
        leave_out(level, gone);
        indices inner;
        for (std::size_t p : level) {
          if (went_[gone].count(p)) continue;
          if (unit_->has_body(p)) with_bodies.push_back(p);
          if (unit_->can_unwrap(p)) groups.push_back(p);
          inner.insert(inner.end(), unit_->parts_of(p).begin(), unit_->parts_of(p).end());
        }
        level = std::move(inner);
      }
      leave_out(with_bodies, bodiless);
      leave_out(groups, unwrapped);
    }
  }

  // Spans of the text that go alone: the statements a macro writes (a macro is one part, kept
  // whole while anything it writes is needed) and those of the bodies that stay. What they alone
  // named goes in the next turn.
  bool drop_spans(const std::vector<std::pair<std::size_t, std::size_t>>& spans) {
    const std::string written = now_;
    std::set<std::size_t> spans_went;
    auto without_spans = [&](const indices& more) {
      std::set<std::size_t> all = spans_went;
      all.insert(more.begin(), more.end());
      std::string out;
      std::size_t at = 0;
      for (std::size_t k : all) {
        if (spans[k].first < at) continue;  // within one that went
        out.append(written, at, spans[k].first - at);
        at = spans[k].second;
      }
      return out.append(written, at, std::string::npos);
    };
    indices every(spans.size());
    std::iota(every.begin(), every.end(), std::size_t{0});
    drop(every, without_spans, [&](const indices& taken) { spans_went.insert(taken.begin(), taken.end()); });
    return !spans_went.empty();
  }

  // Macros written out where they are used, in other macros' definitions or everywhere: a
  // chain of them comes down to the one the fault needs. Of those that hold alone, all go
  // where they hold together, else the first.
  bool write_out_macros() {
    bool any = false;
    while (in_time()) {
      std::vector<std::pair<std::string, bool>> ways;
      std::vector<std::string> texts;
      for (const std::string& name : macros::defined_once(now_))
        for (bool in_code : {true, false})
          if (std::string text = macros::written_out(now_, name, in_code);
              !text.empty() && std::find(texts.begin(), texts.end(), text) == texts.end()) {
            ways.emplace_back(name, in_code);
            texts.push_back(std::move(text));
          }
      std::vector<bool> held = shows(texts);
      std::string first, together = now_;
      std::set<std::string> written;
      for (std::size_t k = 0; k < texts.size(); ++k) {
        if (!held[k] || !written.insert(ways[k].first).second) continue;
        if (first.empty()) first = texts[k];
        if (std::string text = macros::written_out(together, ways[k].first, ways[k].second); !text.empty())
          together = std::move(text);
      }
      if (first.empty()) break;
      now_ = written.size() > 1 && shows({together}).front() ? together : first;
      any = true;
      say("writing out the macros of ");
    }
    return any;
  }

  reduction& c_;
  audit::progress& shown_;
  double seconds_;
  std::string name_;
  fs::path file_, trials_;
  std::string what_;
  int jobs_;
  audit::clock_type::time_point start_;
  std::string now_;                            // the text as cut so far
  std::optional<declaration_cut::unit> unit_;  // of the text this turn started from
  std::array<std::set<std::size_t>, 3> went_;
  std::size_t checks_ = 0;
  std::set<std::size_t> made_;  // trial folders made
};

std::size_t cut_parts(reduction& c, const options::options& o, audit::progress& shown, double seconds,
                      const std::string& folder, const std::string& name) {
  return part_cutter(c, o, shown, seconds, folder, name).run();
}

// The files apart that the cuts left without code, gone with the #include lines that name them,
// where the fault still shows so; true where they went.
bool drop_empty_files(reduction& c) {
  fs::path cut = c.work / "cut", trial = c.work / "files";
  std::vector<std::string> empty, kept;
  for (const std::string& name : files_in(c.wanted, cut))
    (name != c.name && lines_in(cut / name) == 0 ? empty : kept).push_back(name);
  if (empty.empty()) return false;
  std::error_code failed;
  fs::remove_all(trial, failed);
  fs::create_directories(trial, failed);
  for (const std::string& name : kept) {
    std::string text = file_text((cut / name).string());
    for (const std::string& gone : empty) text = unit_sources::without_includes_of(text, c.wanted.tree.at(gone));
    if (!atomic_file::write(trial / name, text)) return false;
  }
  if (!check(c.wanted, trial).shows) return false;
  for (const std::string& name : empty) fs::remove(cut / name, failed);
  for (const std::string& name : kept) fs::copy_file(trial / name, cut / name, fs::copy_options::overwrite_existing, failed);
  return true;
}

// Files apart, each cut part by part, the largest first, in turns while any went (what one file
// needed of another may then go) and there is time; after each turn the files left empty go.
// Returns the lines of code left, 0 where nothing went.
std::size_t cut_apart(reduction& c, const options::options& o, audit::progress& shown,
                      const std::function<double()>& time_left, const std::string& folder) {
  fs::path cut = c.work / "cut";
  std::size_t before = lines_in(c.wanted, cut);
  for (bool went = true; went && time_left() > 0;) {
    went = false;
    std::vector<std::pair<std::size_t, std::string>> sizes;
    for (const std::string& name : files_in(c.wanted, cut))
      if (std::size_t lines = lines_in(cut / name)) sizes.emplace_back(lines, name);
    std::sort(sizes.rbegin(), sizes.rend());
    for (const auto& [lines, name] : sizes) {
      if (time_left() <= 0) break;
      std::string was = file_text((cut / name).string());
      cut_parts(c, o, shown, time_left(), folder, name);
      went = went || file_text((cut / name).string()) != was;
    }
    went = drop_empty_files(c) || went;
  }
  std::size_t after = lines_in(c.wanted, cut);
  return after < before ? after : 0;
}

// What is left of the unit with its macros expanded, where the fault still shows so: a macro's
// definition is one part, which stays whole while any of its uses is needed, and what it writes
// is cut apart only a statement at a time. Its #if groups are decided too; what it includes from
// outside stays included, and its #define lines stay for the next cut to take those nothing
// needs. Laid out by clang-format, without which an expansion is one line. Not kept where
// `no_larger` and it has more lines of code than the unit. True where the unit was replaced.
bool expand_macros(reduction& c, audit::progress& shown, bool no_larger) {
  fs::path file = c.work / "cut" / c.name, dir = c.work / "expanded";
  std::string text = file_text(file.string());
  // Its files apart would be written into it.
  if (processes::found_on_path("clang-format").empty() || !declaration_cut::defines_a_macro(text) ||
      !c.wanted.tree.empty())
    return false;
  std::error_code failed;
  fs::remove_all(dir, failed);
  fs::create_directories(dir, failed);
  shown.say("expanding the macros of " + c.ex.name, 0, 1);
  std::vector<std::string> preprocess = c.wanted.compiler;
  preprocess.insert(preprocess.end(), {"-E", "-dD", "-w", "-o", "preprocessed.ii", c.name});
  if (!atomic_file::write(dir / c.name, text) || !processes::run_for_output(preprocess, dir.string()).ran)
    return false;
  std::string own = preprocessed_lines::own_text(file_text((dir / "preprocessed.ii").string()), c.name, text);
  fs::remove(dir / "preprocessed.ii", failed);  // of all the headers, up to megabytes
  if (own.empty() || !atomic_file::write(dir / c.name, own)) return false;
  processes::printed formatted = processes::run_for_output(
      {"clang-format", readable_style, c.name}, dir.string());
  if (!formatted.ran || formatted.text.empty() ||
      (no_larger && unit_sources::lines_of_code(formatted.text) > unit_sources::lines_of_code(text)) ||
      !atomic_file::write(dir / c.name, formatted.text) || !check(c.wanted, dir).shows)
    return false;
  return atomic_file::write(file, formatted.text).ok();
}

// The unit with explicit instantiations of the caller and the callee where they are a template's
// functions, where the fault still shows so: then the chain of callers that had to emit them can
// go. An instantiation the front end refuses alone is left out. True where the unit was replaced.
bool instantiate(reduction& c, const truth::program& t, audit::progress& shown) {
  fs::path file = c.work / "cut" / c.name, dir = c.work / "instantiated";
  std::vector<std::string> candidates;
  for (const std::string* end : {&c.wanted.caller, &c.wanted.callee})
    for (const truth::function& f : t.functions)
      if (f.name == base_name(*end))
        for (const std::string& line : names::explicit_instantiations(f.symbol))
          if (std::find(candidates.begin(), candidates.end(), line) == candidates.end()) candidates.push_back(line);
  if (candidates.empty()) return false;
  shown.say("instantiating the templates of " + c.ex.name, 0, 1);
  std::error_code failed;
  with_the_others(c, dir, c.name);
  std::vector<std::string> syntax = c.wanted.compiler;
  syntax.insert(syntax.end(), {"-fsyntax-only", "-w", c.name});
  const std::string text = file_text(file.string());
  std::string with = text;
  for (const std::string& line : candidates)
    if (atomic_file::write(dir / c.name, text + "\n" + line + "\n").ok() &&
        processes::run_for_output(syntax, dir.string()).ran)
      with += "\n" + line + "\n";
  if (with == text || !atomic_file::write(dir / c.name, with) || !check(c.wanted, dir).shows) return false;
  for (const std::string& line : candidates)
    if (with.find("\n" + line + "\n") != std::string::npos) c.instantiations.insert(line);
  return atomic_file::write(file, with).ok();
}

// Of a cause's edges, the first whose fault shows in its unit made one file, or else with the
// unit's files apart (a fault of which file the generator finds a macro's definition in), prepared
// to be cut; false, with why, where none does.
bool choose(const audit_folder& a, const definitions& d, const std::vector<chosen_edge>& group,
            std::size_t number, const std::string& doxygen, const options::options& o,
            audit::progress& shown, reduction& c) {
  audit::clock_type::time_point start = audit::clock_type::now();
  std::string first_why;
  using layout = example::layout;
  static const std::map<layout, std::string> said = {{layout::one_file, " made one file"},
                                                     {layout::callers_file_apart, " with the caller's header apart"},
                                                     {layout::apart, " with its files apart"}};
  // Each way in every unit tried before the next: made one file, a unit is cut the furthest.
  const chosen_edge* found = nullptr;
  check_result first;
  std::size_t units_tried_here = 0;
  for (layout l : {layout::one_file, layout::callers_file_apart, layout::apart}) {
    std::set<std::size_t> units;
    for (std::size_t i = 0; !found && i < group.size() && units.size() < units_tried; ++i) {
      const chosen_edge& p = group[i];
      if (!units.insert(unit_for(d, p)).second) continue;
      c = reduction{};
      c.ex = {slug_of(p.verdict, p.cause) + "-" + std::to_string(number), p.verdict, p.cause, p.graph,
              p.caller, p.callee, "", "", 0, 0, 0, 0, 0, false, 0, false, "", {}, {}};
      if (!prepare(a, d, p, doxygen, l, c)) {
        if (first_why.empty()) first_why = c.ex.not_cut;
        continue;
      }
      shown.say("checking " + c.ex.name + said.at(l), number, static_cast<std::size_t>(o.limit));
      first = check(c.wanted, c.work / "cut");
      if (first.shows) found = &p;
      else if (first_why.empty()) first_why = "the fault does not show in " + c.name + said.at(l) + ": " + first.why;
    }
    units_tried_here = units.size();
    if (found) break;
  }
  if (!found) {
    c.ex.not_cut = first_why + (units_tried_here > 1 ? " (nor in " + std::to_string(units_tried_here - 1) +
                                                           " other units, an edge of the cause each)"
                                                     : "");
    return false;
  }
  const chosen_edge& p = *found;
  auto time_left = [&] { return o.time_limit / 2 - audit::seconds_since(start); };
  if (c.ex.laid_out == layout::apart) {
    c.wanted.front_end_first = first.front_end_seconds <= first.generator_seconds;
    if (!write_check(c)) return false;
    c.ex.lines_parts = cut_apart(c, o, shown, time_left, "parts");
    c.chosen = &p;
    c.ex.seconds = audit::seconds_since(start);
    return true;
  }
  c.ex.lines_declarations = cut_declarations(c, first, shown);
  // C-Vise waits on each check in turn while most of its cuts hold, as on a large unit's first
  // passes: there a check is quickest with the truth's compile and the generator side by side.
  c.wanted.front_end_first = first.front_end_seconds <= first.generator_seconds;
  if (!write_check(c)) return false;
  // Half the example's time at most, the rest C-Vise's. The macros are expanded first, where the
  // fault needs none as written and the unit grows no larger, so that the parts cut what they
  // wrote; else once the parts have gone, where the macros left may be others.
  c.ex.expanded = expand_macros(c, shown, true);
  c.ex.instantiated = instantiate(c, first.truth, shown);
  c.ex.lines_parts = c.wanted.tree.empty() ? cut_parts(c, o, shown, time_left(), "parts", c.name)
                                           : cut_apart(c, o, shown, time_left, "parts");
  if (!c.ex.expanded && time_left() > 0 && expand_macros(c, shown, false)) {
    c.ex.expanded = true;
    c.ex.lines_parts = cut_parts(c, o, shown, time_left(), "parts", c.name);
  }
  if (c.ex.expanded && !c.ex.lines_parts) c.ex.lines_parts = lines_in(c.work / "cut" / c.name);
  c.chosen = &p;
  c.ex.seconds = audit::seconds_since(start);
  return true;
}

// " (947 after the declarations ..., 155 after ..., before C-Vise; C-Vise left 84, cut part by part
// again)", as far as each cut went.
std::string cuts_beside_cvise(const example& ex) {
  std::string said;
  if (ex.lines_declarations)
    said = std::to_string(ex.lines_declarations) + " after the declarations that the caller and the callee name";
  if (ex.lines_parts)
    said += (said.empty() ? "" : ", ") + std::to_string(ex.lines_parts) +
            " after the declarations, scopes and bodies the fault does not need went" +
            (ex.laid_out == example::layout::apart                ? ", its files kept apart"
             : ex.laid_out == example::layout::callers_file_apart ? ", the caller's header kept apart"
                                                                  : "") +
            (ex.expanded ? ", its macros expanded" : "") +
            (ex.instantiated ? ", the caller and callee instantiated explicitly" : "");
  if (said.empty()) return "";
  said = " (" + said + ", before C-Vise";
  if (ex.lines_cvise)
    said += "; C-Vise left " + std::to_string(ex.lines_cvise) + ", cut part by part again";
  return said + ")";
}

// Where an example came from, and which generators show its fault, in its README.
std::string origin_text(const audit_folder& a, const example& ex, int time_limit) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.0f", ex.seconds);
  std::string text =
      "\n## Where it came from\n\nCut by C-Vise from `" + ex.unit + "` of the project in " +
      a.root.string() + ", where the edge `" +
      ex.caller + " -> " + ex.callee + "` reads `" + ex.verdict +
      "` (" + ex.cause + ") in the " + ex.graph + " graphs of `" + a.configuration + "`, at " +
      ex.origin + ": " + std::to_string(ex.lines_before) + " lines of code, with the project's "
      "headers it reads, cut to " + std::to_string(ex.lines_after) + " in " + seconds + " s" +
      cuts_beside_cvise(ex) + ".\n";
  if (!ex.complete)
    text += "\nThe cut stopped at its time limit (" + std::to_string(time_limit) +
            " s): this is the smallest case so far, not the smallest C-Vise would find.\n";
  return text;
}

// Which generators show the fault: the example's own script, run with each; said in its README.
void try_generators(const audit_folder& a, const std::vector<std::string>& generators, int time_limit,
                    example& ex) {
  std::string text = origin_text(a, ex, time_limit) + "\n## Generators\n\n";
  fs::path log = ex.directory.parent_path() / (ex.name + ".reproduce.log");
  for (const std::string& g : generators) {
    std::vector<processes::finished> r = processes::run_all(
        {{{"sh", (ex.directory / "reproduce").string()}, ex.directory.string(), log.string(), "",
          {"DOXYGEN=" + g}}},
        1);
    std::error_code failed;
    fs::remove(log, failed);
    bool shows = r.front().ran;
    if (shows) ex.reproduced_by.push_back(doxygen_run::version_of(g));
    text += "- " + doxygen_run::version_of(g) + ": " + (shows ? "reproduces" : "does not reproduce") + "\n";
  }
  if (step::status told = atomic_file::append(ex.directory / "README.md", text); !told)
    ex.not_cut = "its README cannot say which generators show it: " + told.why();
  else if (step::status packed = reproducer::pack(ex.directory.string()); !packed)
    ex.not_cut = packed.why();
}

// The table of them all, and each on the terminal; status 1 where one was not cut.
int write_table(const audit_folder& a, const std::vector<example>& examples) {
  std::string tsv = "example\tverdict\tcause\tgraph\tcaller\tcallee\torigin\tlines_before\tlines_after\t"
                    "seconds\tcomplete\treproduced_by\n";
  int status = 0;
  for (const example& ex : examples) {
    if (!ex.not_cut.empty()) {
      std::printf("%s: not cut: %s\n", ex.name.c_str(), ex.not_cut.c_str());
      status = 1;
      continue;
    }
    std::string by;
    for (const std::string& g : ex.reproduced_by) by += (by.empty() ? "" : ", ") + g;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", ex.seconds);
    tsv += ex.name + "\t" + ex.verdict + "\t" + ex.cause + "\t" + ex.graph + "\t" + ex.caller + "\t" +
           ex.callee + "\t" + ex.origin + "\t" + std::to_string(ex.lines_before) + "\t" +
           std::to_string(ex.lines_after) + "\t" + seconds + "\t" + (ex.complete ? "yes" : "no") +
           "\t" + by + "\n";
    std::printf("%s: %zu lines of code from %zu, %s s%s: %s\n", ex.name.c_str(), ex.lines_after,
                ex.lines_before, seconds, ex.complete ? "" : " (stopped at the time limit)",
                ex.directory.c_str());
  }
  fs::path table = a.from / "reproducers" / a.configuration / "reduced.tsv";
  std::error_code failed;
  fs::create_directories(table.parent_path(), failed);
  if (step::status written = atomic_file::write(table, tsv); !written) return fail(written.why());
  std::printf("examples: %s\n", table.c_str());
  return status;
}

}  // namespace

int reduce_check(const options::options& o, session&) {
  check_case wanted;
  if (!check_of(file_text(o.reduce_check), wanted)) return fail(o.reduce_check + ": not a reduction's check");
  check_result c = check(wanted, fs::current_path());
  if (!c.shows) std::fprintf(stderr, "callgraph_report: the fault does not show: %s\n", c.why.c_str());
  return c.shows ? 0 : 1;
}

int reduce(const options::options& o, session& s) {
  if (processes::found_on_path("cvise").empty())
    return fail("--reduce needs C-Vise on the path: apt-get install cvise");
  std::vector<std::string> given = o.generators.empty() ? std::vector<std::string>{"doxygen"} : o.generators;
  // The first generator cuts; the others are only asked whether the example shows their fault.
  std::vector<std::string> generators;
  for (const std::string& g : given) {
    std::string path = audit::generator_path(g);
    if (!path.empty()) generators.push_back(path);
    else if (generators.empty() || processes::found_on_path("dot").empty()) return fail(audit::no_generator);
    else std::printf("--generator %s: no such program; the examples are not tried with it\n", g.c_str());
  }
  audit_folder a;
  if (std::string error = read_audit(o, a); !error.empty()) return fail(error);
  std::vector<std::vector<chosen_edge>> groups = cause_groups(a, o);
  if (groups.empty())
    return fail("no edge of " + a.configuration + " is missed, no-graph, reference or invented" +
                (o.cause.empty() ? "" : " for a cause that holds \"" + o.cause + "\""));
  // The table of an earlier reduction must not stand beside examples this one leaves unfinished.
  std::error_code failed;
  if (fs::remove(a.from / "reproducers" / a.configuration / "reduced.tsv", failed))
    s.earlier_results_removed = true;
  definitions d = read_definitions(a);
  groups = smallest_first(a, d, std::move(groups));
  audit::progress shown;
  std::vector<reduction> cuttings(groups.size());
  std::vector<reduction*> chosen;
  for (std::size_t i = 0; i < groups.size(); ++i)
    if (choose(a, d, groups[i], i + 1, generators.front(), o, shown, cuttings[i])) chosen.push_back(&cuttings[i]);
  cut_with_cvise(o, shown, chosen);
  for (reduction* c : chosen) {
    if (!c->ex.not_cut.empty()) continue;
    audit::clock_type::time_point start = audit::clock_type::now();
    std::size_t before = lines_in(c->wanted, c->work / "cut");
    double until = audit::seconds_since(start) + after_cvise * o.time_limit;
    if (!c->wanted.tree.empty() ? cut_apart(*c, o, shown, [&] { return until - audit::seconds_since(start); }, "after-cvise")
                    : cut_parts(*c, o, shown, after_cvise * o.time_limit, "after-cvise", c->name))
      c->ex.lines_cvise = before;
    c->ex.seconds += audit::seconds_since(start);
  }
  std::vector<example> examples;
  for (std::size_t i = 0; i < cuttings.size(); ++i) {
    reduction& c = cuttings[i];
    if (c.ex.not_cut.empty()) {
      shown.say("cutting the Doxyfile of " + c.ex.name, i + 1, cuttings.size());
      audit::clock_type::time_point start = audit::clock_type::now();
      if (finish(a, *c.chosen, generators.front(), c))
        c.ex.seconds += c.cvise_seconds + audit::seconds_since(start);
    }
    examples.push_back(c.ex);
    if (examples.back().not_cut.empty()) try_generators(a, generators, o.time_limit, examples.back());
  }
  shown.clear();
  return write_table(a, examples);
}

}  // namespace modes
