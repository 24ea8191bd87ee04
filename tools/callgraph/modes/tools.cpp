/*
 * Runs call-graph tools over projects and suite cases and judges the graphs they give against the
 * truth read from compiling the same sources. Control runs from tools(): add_projects and
 * add_suite build the list of subjects, tool_runs::run runs the wanted tools on them, judge_tool
 * sums the judgements per group into report rows, add_generator_rows adds Doxygen's counts from
 * files its audits wrote earlier, and write_tools_results writes it all out. The stages share two
 * structures, subjects_of_runs for what is judged and tools_report::report for what came of it.
 * Subjects must be complete, built programs included, before the runs start, since the runs work
 * on copies.
 */
#include "modes/modes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "audit/out_folder.h"
#include "audit/progress.h"
#include "audit/project_input.h"
#include "audit/tool.h"
#include "audit/truth_reading.h"
#include "base/source_files.h"
#include "model/call_structure.h"
#include "model/result_rows.h"
#include "model/name_judge.h"
#include "model/names.h"
#include "model/tools_report.h"
#include "model/verdict.h"
#include "modes/asked.h"
#include "readers/file_text.h"
#include "readers/suite_cases.h"
#include "runs/doxygen_run.h"
#include "runs/processes.h"
#include "runs/tool_runs.h"
#include "runs/truth_compile.h"
#include "writers/structure_svg.h"
#include "writers/tools_writer.h"

namespace modes {

namespace {

namespace fs = std::filesystem;
using name_judge::graph_kind;

using audit::fail;

// A C or C++ file a user hands a source tool: units and headers.
bool is_source_or_header(const fs::path& p) {
  return source_files::is_source(p) || source_files::is_header(p);
}

// Walks the tree and gives the matching files in sorted order, because a directory walk has no set
// order. A walk that fails part of the way ends the loop, and the files found up to then are
// returned.
std::vector<std::string> sources_under(const fs::path& root, const std::vector<fs::path>& excluded) {
  std::vector<std::string> sources;
  std::error_code failed;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, failed), end;
       !failed && it != end; it.increment(failed)) {
    // Paths are compared as written, so an excluded folder must be spelled the way the walk from
    // `root` spells it. Stopping the recursion is what skips the folder's contents; `continue`
    // alone would pass over the folder itself and still enter it.
    if (std::find(excluded.begin(), excluded.end(), it->path()) != excluded.end()) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file(failed) && is_source_or_header(it->path()))
      sources.push_back(it->path().string());
  }
  std::sort(sources.begin(), sources.end());
  return sources;
}

// The names cscope can be asked about: plain identifiers, once each.
std::vector<std::string> names_to_ask(const truth::program& t) {
  // The set drops the repeats that come from overloads and from equal names in different scopes,
  // and gives the names in sorted order.
  std::set<std::string> names;
  for (const truth::function& f : t.functions) {
    std::string last = names::last_component(f.name);
    // An empty name or one that starts with a digit is refused here, and the loop below refuses
    // names with other characters: operator+ fails on its plus sign, ~x on its tilde. The casts
    // are needed because the character tests are undefined for negative values.
    bool identifier = !last.empty() && !std::isdigit(static_cast<unsigned char>(last[0]));
    for (char c : last) identifier = identifier && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (identifier) names.insert(last);
  }
  return {names.begin(), names.end()};
}

// Compares the full name, so a function main inside a namespace does not count as a program's
// entry.
bool has_main(const truth::program& t) {
  return std::any_of(t.functions.begin(), t.functions.end(),
                     [](const truth::function& f) { return f.name == "main"; });
}

// One subject of the runs: a project, or a case of the suite (which count together as "suite").
struct subject {
  std::string group;  // the row's subject: the project's name, or "suite"
  // What this subject's graphs are judged against, read from its own compiled units.
  audit::judging by;
  // Set for projects whose truth holds zib's structure. Suite cases leave it false, so they add
  // nothing to the structure rows or the picture.
  bool has_structure = false;
  // What the tools are given: folder, compile entries, sources, names to ask about, programs to
  // run and a work folder.
  tool_runs::subject run;
};

// Takes an index into t.functions, the form in which judged edges name their two ends, and looks
// for the function's routine name among those of the structure.
bool is_routine(const truth::program& t, std::size_t f) {
  std::string r = verdict::routine_of(t.functions[f].name);
  return std::find(call_structure::routines.begin(), call_structure::routines.end(), r) !=
         call_structure::routines.end();
}

// zib's six calls as a tool shows them, for its picture.
report::row structure_row(const std::string& tool, const name_judge::judgement* j,
                          const truth::program* t) {
  // With j null the tool gave nothing: the row is marked as not run and each call gets no_graph in
  // both pictures. t is read only when j is there, so both may be null together.
  report::row row;
  row.configuration = tool;
  row.ran = j != nullptr;
  for (const call_structure::call& c : call_structure::calls) {
    verdict::call_verdict v;
    v.caller = std::string(c.caller);
    v.callee = std::string(c.callee);
    auto shown = [&](graph_kind kind) {
      // A tool without caller graphs is told apart from one whose caller graph lacks the call: the
      // first gives no_graph, the second falls through to ignored.
      if (!j || (kind == graph_kind::caller && !j->has_caller_graph))
        return verdict::graph_verdict{verdict::shown::no_graph, ""};
      // The call counts as shown once one drawn edge of this kind joins the two routines; edges
      // with another verdict are passed over.
      for (const name_judge::edge& e : j->edges)
        if (e.graph == kind && e.result == name_judge::verdict::drawn &&
            verdict::routine_of(t->functions[e.caller_function].name) == c.caller &&
            verdict::routine_of(t->functions[e.callee_function].name) == c.callee)
          return verdict::graph_verdict{verdict::shown::drawn, ""};
      return verdict::graph_verdict{verdict::shown::ignored, ""};
    };
    v.call_graph = shown(graph_kind::call);
    v.caller_graph = shown(graph_kind::caller);
    row.verdict.calls.push_back(v);
  }
  return row;
}

// A row of summary.tsv or suite.tsv: its configuration, kind of graph and counts.
struct counted_row {
  std::string configuration, graph;
  bool ran;
  std::size_t drawn, missed, no_graph, reference, invented;
};

// The generator's rows for one subject, from the files its audit wrote: summary.tsv and
// edges.tsv of a project's, suite.tsv of the suite's. Its missed counts its no-graph calls too:
// a call a user does not see.
void generator_rows(const std::string& subject, const fs::path& directory, bool has_structure,
                    tools_report::report& r) {
  // The generator is compared under these two configurations alone; rows of others in the files
  // are ignored. Each gives a row for the call graph and one for the caller graph.
  static const char* const configurations[] = {"full", "defaults+EXTRACT_ALL"};
  bool suite = subject == "suite";
  fs::path file = directory / (suite ? "suite.tsv" : "summary.tsv");
  std::error_code failed;
  if (!fs::is_regular_file(file, failed)) {
    // A missing file becomes a note in the report and no failure, so the tools' own rows are still
    // written.
    r.notes.push_back("doxygen on " + subject + ": " + file.string() +
                      " is not there: run its audit first");
    return;
  }
  // The two files have different row types; both are brought to counted_row so that the counting
  // below is written once.
  std::vector<counted_row> rows;
  if (suite)
    for (const result_rows::suite_row& s : result_rows::suite_rows_of(file_text(file.string())))
      rows.push_back({s.configuration, s.graph, s.ran, s.drawn, s.missed, s.no_graph, s.reference, s.invented});
  else
    for (const summary::row& s : result_rows::summary_rows_of(file_text(file.string())))
      rows.push_back({s.configuration, s.graph, s.ran, s.drawn, s.missed, s.no_graph, s.reference, s.invented});
  std::vector<result_rows::edge_row> edges;
  // edges.tsv is read only where structure rows will be made from it, as the summary's counts
  // cannot be split by routine.
  if (has_structure && !suite) edges = result_rows::edge_rows_of(file_text((directory / "edges.tsv").string()));
  for (const char* configuration : configurations)
    for (const char* kind : {"call", "caller"}) {
      tools_report::row out;
      out.tool = std::string("doxygen/") + configuration;
      out.graph = std::string(kind) == "call" ? graph_kind::call : graph_kind::caller;
      if (has_structure && !suite) {
        // Copied from `out` before that gets its subject, so the two rows share tool and kind of
        // graph but count separately.
        tools_report::row structure = out;
        structure.subject = subject + "-structure";
        for (const result_rows::edge_row& e : edges) {
          if (e.configuration != configuration || dot_graph::name_of(e.graph) != std::string_view(kind)) continue;
          std::string caller = verdict::routine_of(e.caller), callee = verdict::routine_of(e.callee);
          auto routine = [](const std::string& n) {
            return std::find(call_structure::routines.begin(), call_structure::routines.end(), n) !=
                   call_structure::routines.end();
          };
          // Both ends must be routines of the structure. A call from a routine to some other
          // function is left out here, though it is part of the project's whole count.
          if (!routine(caller) || !routine(callee)) continue;
          structure.judged = true;
          name_judge::counts& c = structure.counts;
          using call_judge::edge_verdict;
          // Missed and no_graph go into the same count, as in the whole subject's row below.
          // Verdicts not named here add to no count.
          if (e.verdict == edge_verdict::drawn) ++c.drawn;
          else if (e.verdict == edge_verdict::missed || e.verdict == edge_verdict::no_graph) ++c.missed;
          else if (e.verdict == edge_verdict::reference) ++c.reference;
          else if (e.verdict == edge_verdict::invented) ++c.invented;
        }
        if (!structure.judged) structure.not_run = "not in " + (directory / "edges.tsv").string();
        r.rows.push_back(structure);
      }
      out.subject = subject;
      // Adds up every row that fits, since a file may hold several for the same configuration and
      // kind. A row with 3 missed and 2 no-graph calls adds 5 to the missed count.
      for (const counted_row& f : rows) {
        if (f.configuration != configuration || f.graph != kind) continue;
        out.judged = true;
        out.counts.drawn += f.drawn;
        out.counts.missed += f.missed + f.no_graph;
        out.counts.reference += f.reference;
        out.counts.invented += f.invented;
      }
      if (!out.judged) out.not_run = "not run in " + file.string();
      r.rows.push_back(out);
    }
}

// The tools asked for, each one known; empty, or why not.
step::status tools_wanted(const options::options& o, std::vector<std::string>& wanted) {
  // An empty --only stands for all known tools. Each name is checked here because tools() later
  // dereferences what tool_named gives without testing it.
  wanted = o.only;
  if (wanted.empty())
    for (const tool_runs::tool& t : tool_runs::tools()) wanted.push_back(t.name);
  for (const std::string& w : wanted)
    if (!tool_runs::tool_named(w))
      return step::status::failed("--only: no tool is named " + w + " (" + tool_runs::names() + ")");
  return step::done();
}

// What the tools run on and are judged by.
struct subjects_of_runs {
  std::vector<subject> subjects;
  // Also the order of the report: add_generator_rows sorts the rows by it.
  std::vector<std::string> groups;      // the rows' subjects, in the order given
  // One line for each unit that did not compile. These lines end up in the report's notes, and a
  // single one makes the exit status 1.
  std::vector<std::string> incomplete;  // what could not be judged
};

// The projects: their truth as the generator's audit makes it.
step::status add_projects(const options::options& o, const fs::path& out, int jobs,
                         audit::progress& shown, subjects_of_runs& all) {
  for (const options::project& p : o.projects) {
    step::result<audit::project> read = audit::read_project(p.compile_commands, p.source_root);
    if (!read) return read.state();
    const audit::project& units = *read;
    subject s;
    // An unnamed project takes the name of its root folder, so two projects in folders of the same
    // name collide unless one is given a --name.
    s.group = p.name.empty() ? units.root.filename().string() : p.name;
    // The name serves as the work folder under `out` and as the key the rows are summed by; two
    // subjects with the same name would mix their files and counts. "suite" is refused even when
    // no suite was asked for.
    if (std::find(all.groups.begin(), all.groups.end(), s.group) != all.groups.end() ||
        s.group == "suite")
      return step::status::failed("two subjects are named " + s.group + ": give each project its own --name");
    all.groups.push_back(s.group);
    fs::path work = out / s.group;
    std::error_code failed;
    fs::remove_all(work / "truth", failed);
    std::vector<truth_compile::unit> compiled = truth_compile::compile(
        units.entries, (work / "truth").string(), jobs,
        [&](std::size_t n) { shown.say(s.group + ": units compiled", n, units.entries.size()); }).units;
    std::vector<std::string> not_compiled;
    // A project with no compiled unit ends the whole run, while one with some failed units goes on
    // and lists them as incomplete.
    if (!audit::read_truth(compiled, units.root, s.by, not_compiled))
      return step::status::failed(s.group + ": no unit of the compile database compiled: nothing can be judged");
    for (const std::string& n : not_compiled)
      all.incomplete.push_back(s.group + ": not compiled: " + n.substr(0, n.find('\n')));
    s.has_structure = audit::has_zibs_structure(s.by.truth);
    // The build folders and the tool's own out folder may lie inside the project; without leaving
    // them out, generated and copied sources would be handed to the tools as the project's own.
    std::vector<fs::path> excluded = units.database_folders;
    excluded.push_back(out);
    // The values fill the fields by position, so their order must follow tool_runs::subject. A
    // program that was not given stays empty; one that was is made absolute, so that it names the
    // same file from another working directory.
    s.run = {s.group,
             units.root.string(),
             units.entries,
             sources_under(units.root, excluded),
             names_to_ask(s.by.truth),
             p.program.empty() ? "" : fs::absolute(p.program).string(),
             p.profiled_program.empty() ? "" : fs::absolute(p.profiled_program).string(),
             work.string()};
    all.subjects.push_back(std::move(s));
  }
  return step::done();
}

// The suite: each case its own small subject; those with a main built to be run.
step::status add_suite(const options::options& o, const fs::path& out, int jobs,
                      audit::progress& shown, subjects_of_runs& all) {
  // Without a suite nothing is added, not even the group, so the report has no empty suite rows.
  if (o.suite.empty()) return step::done();
  step::result<suite_cases::suite> read = suite_cases::read(o.suite);
  if (!read) return read.state();
  const suite_cases::suite& cases = *read;
  all.groups.push_back("suite");
  // case_of[u] is the case that entry u came from. The compiled units keep the entries' indices,
  // so the loop below can pick a case's units and its entries with the same u.
  std::vector<std::size_t> case_of;
  std::vector<compile_database::entry> entries = audit::case_entries(cases, case_of);
  std::error_code failed;
  fs::remove_all(out / "suite", failed);
  std::vector<truth_compile::unit> compiled = truth_compile::compile(
      entries, (out / "suite" / "truth").string(), jobs,
      [&](std::size_t n) { shown.say("suite: units compiled", n, entries.size()); }).units;
  std::vector<processes::command> builds;
  std::vector<std::size_t> built;
  for (std::size_t i = 0; i < cases.cases.size(); ++i) {
    const suite_cases::case_folder& c = cases.cases[i];
    subject s;
    s.group = "suite";
    std::vector<truth_compile::unit> own;
    std::vector<compile_database::entry> own_entries;
    for (std::size_t u = 0; u < compiled.size(); ++u)
      if (case_of[u] == i) own.push_back(compiled[u]), own_entries.push_back(entries[u]);
    std::vector<std::string> not_compiled;
    // A case none of whose units compiled is judged empty: not_compiled names them all.
    static_cast<void>(audit::read_truth(own, c.directory, s.by, not_compiled));
    for (const std::string& n : not_compiled)
      all.incomplete.push_back("suite/" + c.category + "/" + c.name + ": not compiled: " +
                               n.substr(0, n.find('\n')));
    fs::path work = out / "suite" / c.category / c.name;
    // The folder must exist before the builds start, as they work in it and write the program
    // there.
    fs::create_directories(work, failed);
    std::vector<std::string> sources;
    for (const std::string& f : c.files)
      if (is_source_or_header(f)) sources.push_back((fs::path(c.directory) / f).string());
    s.run = {"suite/" + c.category + "/" + c.name, c.directory, own_entries, sources,
             names_to_ask(s.by.truth), "", "", work.string()};
    // A program is built only from a case whose units all compiled, since a failed unit would fail
    // the build too. Other cases keep an empty program.
    if (has_main(s.by.truth) && not_compiled.empty()) {
      std::vector<std::string> arguments = {"g++", "-std=c++20", "-g", "-O0", "-I" + c.directory};
      arguments.insert(arguments.end(), c.units.begin(), c.units.end());
      arguments.push_back("-o");
      arguments.push_back((work / "program").string());
      builds.push_back({arguments, work.string(), (work / "build.txt").string(), "", {}});
      // Taken before the subject is added, so the size is the index it is about to get: after two
      // projects, the first case gets 2. An index stays valid while the vector grows, where a
      // pointer would not.
      built.push_back(all.subjects.size());
    }
    all.subjects.push_back(std::move(s));
  }
  // The builds run together after the loop. done[b], builds[b] and built[b] belong to the same
  // case.
  std::vector<processes::finished> done = processes::run_all(builds, jobs);
  // The program's path is read back as the last argument, so anything added to the command must go
  // before the -o pair.
  for (std::size_t b = 0; b < builds.size(); ++b)
    if (done[b].ran)
      all.subjects[built[b]].run.program = builds[b].arguments[builds[b].arguments.size() - 1];
  return step::done();
}

// One tool's judgements, summed per group, into its rows of `r` and its own entry.
tools_report::tool judge_tool(const tool_runs::tool& known, std::size_t t,
                              const subjects_of_runs& all,
                              const std::vector<std::vector<tool_runs::result>>& results,
                              tools_report::report& r) {
  // results[s][t] is what tool t gave on subject s; `s` follows all.subjects and `t` the list of
  // wanted tools. Rows go into `r` here, while the tool's own entry is returned for the caller to
  // add.
  const std::vector<subject>& subjects = all.subjects;
  tools_report::tool info;
  info.name = known.name;
  info.version = tool_runs::version_of(known);
  info.dynamic = known.dynamic;
  // Kept across groups: the first subject with zib's structure supplies the tool's one picture,
  // and later ones add to their counts only.
  bool structure_seen = false;
  for (const std::string& group : all.groups) {
    // The counts and flags start anew for each group. A project's group has one subject, while the
    // suite's has one per case, whose counts are summed.
    name_judge::counts call, caller, structure_call, structure_caller;
    bool judged = false, has_caller = false, any_program = false, structure = false;
    std::string not_run;
    for (std::size_t s = 0; s < subjects.size(); ++s) {
      if (subjects[s].group != group) continue;
      const tool_runs::result& res = results[s][t];
      // Stays false when the tool had nothing to run on any subject of the group; the group then
      // gets no row at all, instead of one that says it failed.
      any_program = any_program || !res.nothing_to_run;
      if (!res.not_run.empty()) {
        // Keeps the group's first real reason. Having nothing to run is not one: in the suite it
        // would otherwise hide why another case failed.
        if (!res.nothing_to_run && not_run.empty()) not_run = res.not_run;
        continue;
      }
      name_judge::context with{subjects[s].run.root, res.directory, res.dynamic, res.executed,
                               known.resolves_names};
      name_judge::judgement j = name_judge::judge(res.graph, subjects[s].by.truth, with);
      judged = true;
      has_caller = has_caller || j.has_caller_graph;
      name_judge::add(call, j.call);
      name_judge::add(caller, j.caller);
      // Keeps at most 12 messages for the tool and 3 for any group, counted by the "group: " in
      // front, so that a noisy project does not crowd out the rest.
      for (const std::string& m : res.messages)
        if (info.messages.size() < 12 &&
            std::count_if(info.messages.begin(), info.messages.end(), [&](const std::string& x) {
              return x.rfind(group + ": ", 0) == 0;
            }) < 3)
          info.messages.push_back(group + ": " + m);
      // The edge is copied because its place is rewritten for the suite, where the group's name
      // does not tell which case it is from.
      for (name_judge::edge e : j.edges) {
        // Cuts the six characters of "suite/": an edge at x.cpp in the subject suite/a/b gets the
        // place "a/b: x.cpp", and one without a place gets just "a/b".
        if (group == "suite") e.where = subjects[s].run.name.substr(6) + (e.where.empty() ? "" : ": " + e.where);
        info.edges.push_back({group, e});
      }
      if (subjects[s].has_structure) {
        const truth::program& truth = subjects[s].by.truth;
        // Judges nothing anew; it narrows the judgement to the structure's routines, so these
        // counts are a part of the project's own.
        name_judge::judgement only =
            name_judge::restricted(j, [&](std::size_t f) { return is_routine(truth, f); });
        name_judge::add(structure_call, only.call);
        name_judge::add(structure_caller, only.caller);
        structure = true;
        if (!structure_seen) {
          info.structure = structure_row(known.name, &only, &truth);
          structure_seen = true;
        }
      }
    }
    if (!any_program) continue;  // a dynamic tool on a subject with nothing to run
    // Adds the call row, and the caller row only if some judgement of the group had a caller
    // graph. A group with nothing judged therefore gets a single row, which carries the reason.
    auto add_rows = [&](const std::string& name, const name_judge::counts& c_call,
                        const name_judge::counts& c_caller) {
      tools_report::row row{known.name, name, graph_kind::call, judged, not_run, c_call};
      if (!judged && row.not_run.empty()) row.not_run = "nothing to judge";
      r.rows.push_back(row);
      if (has_caller) {
        row.graph = graph_kind::caller;
        row.counts = c_caller;
        r.rows.push_back(row);
      }
    };
    bool structure_subject = std::any_of(subjects.begin(), subjects.end(), [&](const subject& s) {
      return s.group == group && s.has_structure;
    });
    // The structure row goes in before the group's own. It is also written when the project has
    // the structure but the tool could not be judged, so the failure shows there too.
    if (structure || (structure_subject && !judged)) add_rows(group + "-structure", structure_call, structure_caller);
    add_rows(group, call, caller);
    if (!judged && info.not_run.empty()) info.not_run = group + ": " + not_run;
  }
  // A tool that judged no structure still gets a picture, with every call marked as having no
  // graph, if a subject has the structure. If none has, the calls stay empty and
  // write_tools_results skips the picture.
  if (!structure_seen)
    for (const subject& s : subjects)
      if (s.has_structure) info.structure = structure_row(known.name, nullptr, nullptr);
  return info;
}

// The generator beside them, from the audits' own files; rows by subject as given.
void add_generator_rows(const options::options& o, const subjects_of_runs& all,
                        tools_report::report& r) {
  std::string doxygen = processes::found_on_path("doxygen");
  // The version comes from the doxygen now on the path, and is asked for only when audit folders
  // were given. The counts themselves come from the files in those folders.
  if (!o.generator_out.empty() && !doxygen.empty()) r.generator = doxygen_run::version_of(doxygen);
  for (const auto& given : o.generator_out) {
    bool structure = std::any_of(all.subjects.begin(), all.subjects.end(), [&](const subject& s) {
      return s.group == given.first && s.has_structure;
    });
    generator_rows(given.first, fs::absolute(given.second), structure, r);
  }
  // Gives each group's structure rows a place just before its own: groups a and suite give
  // a-structure 0, a 1, suite-structure 2 and suite 3.
  std::vector<std::string> order;
  for (const std::string& g : all.groups) {
    order.push_back(g + "-structure");
    order.push_back(g);
  }
  // The sort must be stable, so that within a subject the rows keep the order they were added in,
  // tools first and Doxygen after them. A subject that is not among the groups gets the end
  // position and comes last.
  std::stable_sort(r.rows.begin(), r.rows.end(), [&](const tools_report::row& a, const tools_report::row& b) {
    auto at = [&](const std::string& s) { return std::find(order.begin(), order.end(), s) - order.begin(); };
    return at(a.subject) < at(b.subject);
  });
}

// Each tool's picture of zib's structure, the files and the terminal's table; the exit status.
int write_tools_results(tools_report::report& r, const fs::path& out,
                        const std::vector<std::string>& incomplete) {
  // Starts at 1 when something could not be judged; a picture that fails to be written below sets
  // it to 1 as well, without stopping the other files.
  int status = incomplete.empty() ? 0 : 1;
  for (const tools_report::tool& t : r.tools) {
    if (t.structure.verdict.calls.empty()) continue;
    fs::path directory = out / t.name;
    std::error_code failed;
    fs::create_directories(directory, failed);
    const tool_runs::tool* known = tool_runs::tool_named(t.name);
    if (step::status drawn = structure_svg::write(t.structure, (directory / "structure.svg").string(),
                                                     !(known && known->caller_graph));
        !drawn) {
      std::fprintf(stderr, "callgraph_report: %s: %s\n", t.name.c_str(), drawn.why().c_str());
      status = 1;
    }
  }
  // Has to come before the writers are called, as they take their content from `r`.
  r.notes.insert(r.notes.end(), incomplete.begin(), incomplete.end());
  if (step::status written = audit::write_results(out, {{"tools.tsv", tools_writer::write_tsv(r)},
                                                          {"tools_edges.tsv", tools_writer::write_edges(r)},
                                                          {"index.html", tools_writer::write_html(r)}});
      !written)
    return fail(written.why());
  std::printf("%s\ntools: %s\nevery edge: %s\npage: %s\n", tools_writer::write_table(r).c_str(),
              (out / "tools.tsv").c_str(), (out / "tools_edges.tsv").c_str(),
              (out / "index.html").c_str());
  return status;
}

}  // namespace

// Returns 0 when everything was judged and written, and 1 when units did not compile or a picture
// failed; errors that stop the run go through fail.
int tools(const options::options& o, session& s) {
  fs::path out = out_path(o);
  if (step::status prepared = audit::prepare_out(out, s.earlier_results_removed); !prepared)
    return fail(prepared.why());
  int jobs = jobs_for(o);
  std::vector<std::string> wanted;
  if (step::status read = tools_wanted(o, wanted); !read) return fail(read.why());
  audit::progress shown;
  subjects_of_runs all;
  // Projects come before the suite, which sets the order of the groups and so of the report.
  if (step::status read = add_projects(o, out, jobs, shown, all); !read) return fail(read.why());
  if (step::status read = add_suite(o, out, jobs, shown, all); !read) return fail(read.why());

  // Every tool on every subject at once.
  std::vector<tool_runs::subject> runs;
  // Copies the runs, so it must follow add_suite, which fills in the built programs last. Copied
  // earlier, the cases would look as if they had no program to run.
  for (const subject& s : all.subjects) runs.push_back(s.run);
  std::vector<std::vector<tool_runs::result>> results = tool_runs::run(
      runs, wanted, jobs, [&](std::size_t n, std::size_t total) { shown.say("tool runs", n, total); });
  shown.clear();

  tools_report::report r;
  r.subjects = all.groups;
  for (std::size_t t = 0; t < wanted.size(); ++t) {
    // judge_tool adds its rows to `r` while it works, and its returned entry joins r.tools once it
    // is done. `t` must be the index in `wanted`, as the results are laid out by it.
    r.tools.push_back(judge_tool(*tool_runs::tool_named(wanted[t]), t, all, results, r));
  }
  // Comes after the loop because it also sorts the rows; rows added later would stay at the end,
  // away from their subject.
  add_generator_rows(o, all, r);
  return write_tools_results(r, out, all.incomplete);
}

}  // namespace modes
