/*
 * Runs call graph tools over subjects and turns what each prints into a named graph, or into the
 * reason there is none. A table ties each tool to a function that plans its commands and one that
 * reads their output. run() plans a job in a cleared work folder, runs the first round of all
 * jobs, then the second, and reads the results back. The two halves meet through files: a reader
 * opens the paths its planner chose and relies on the order in which the commands were added. A
 * planner that sets not_run takes its job out of both rounds.
 */
#include "runs/tool_runs.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "readers/callgrind_profile.h"
#include "readers/cflow_tree.h"
#include "readers/clang_callgraph.h"
#include "readers/cscope_lines.h"
#include "readers/file_text.h"
#include "readers/global_tags.h"
#include "readers/gprof_graph.h"
#include "runs/processes.h"
#include "runs/truth_compile.h"

namespace tool_runs {

namespace fs = std::filesystem;

// The commands a tool needs on one subject, in two rounds, and what they printed.
struct job {
  // Positions in run()'s `subjects` and `wanted`, which lead back to the result this job fills.
  std::size_t subject, tool;
  fs::path work;
  std::vector<processes::command> first, second;
  // One entry for each command of `first` and `second`, at the same position, set by run() after
  // each round.
  std::vector<processes::finished> first_done, second_done;
  std::vector<std::string> asked;  // cscope: the name of each query of the second round
};

namespace {

// The first lines of `text` that `complaint` picks, at most three.
template <typename Pick>
std::vector<std::string> first_lines(const std::string& text, Pick complaint) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line) && lines.size() < 3;)
    if (complaint(line)) lines.push_back(line);
  return lines;
}

// One path to a line, the form that cscope's -i and gtags' -f read.
bool write_lines(const fs::path& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const std::string& l : lines) out << l << '\n';
  return static_cast<bool>(out);
}

// The empty input gives the command nothing to read. No separate error file is named, so a tool's
// complaints land in `output` among its results, and the readers pick them apart.
processes::command in(const fs::path& directory, std::vector<std::string> arguments,
                      const fs::path& output) {
  return {std::move(arguments), directory.string(), output.string(), "", {}};
}

// The folders a compiler searches for <headers>, as its -v says; cached per compiler.
std::vector<std::string> include_folders_of(const std::string& compiler, const fs::path& work) {
  // Keyed by the compiler as the entry writes it. An empty list is kept as well, so a compiler
  // that cannot run is asked only once.
  static std::map<std::string, std::vector<std::string>> known;
  if (auto it = known.find(compiler); it != known.end()) return it->second;
  fs::path output = work / "include-folders.txt";
  // Waited for here, during planning, because the folders go into the arguments of commands still
  // being built. The compiler prints its list on standard error, which shares the output file.
  // Where the run fails before the list's heading, the answer is an empty list.
  processes::run_all({in(work, {compiler, "-E", "-x", "c++", "-v", "/dev/null"}, output)}, 1);
  std::vector<std::string> folders;
  std::istringstream lines(file_text(output.string()));
  // Only lines between the two headings count; each folder there is indented by one space, which
  // substr(1) takes off.
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("#include <...> search starts here:", 0) == 0) inside = true;
    else if (line.rfind("End of search list.", 0) == 0) inside = false;
    else if (inside && !line.empty() && line[0] == ' ') {
      // GCC's own intrinsics headers are written for GCC; clang brings its own.
      std::string folder = line.substr(1);
      // Both tests must hold. A folder ending in /lib/gcc/TARGET/N/include is left out, but one
      // ending in /lib/gcc/TARGET/N/include/c++ has the last name "c++" and stays, since the C++
      // library's headers are still needed.
      std::string name = fs::path(folder).filename().string();
      if (folder.find("/lib/gcc/") != std::string::npos && (name == "include" || name == "include-fixed"))
        continue;
      folders.push_back(folder);
    }
  }
  return known[compiler] = folders;
}

void plan_cflow(job& j, const subject& s, result&) {
  fs::path w = j.work;
  std::vector<std::string> arguments = {"cflow", "--all", "--all"};
  arguments.insert(arguments.end(), s.sources.begin(), s.sources.end());
  // One run over all the sources, so that calls from one file into another can be followed in the
  // same tree.
  j.first.push_back(in(w, arguments, w / "cflow.txt"));
}

void plan_cscope(job& j, const subject& s, result& r) {
  fs::path w = j.work;
  if (!write_lines(w / "cscope.files", s.sources)) {
    // With a reason set, run() drops the job, so cscope is never started on a missing list.
    r.not_run = "its list of files cannot be written: " + (w / "cscope.files").string();
    return;
  }
  // The database has a round of its own because every query needs it complete. -b builds it
  // without opening the screen, -q adds an index for quicker lookups, and -k leaves the system's
  // include folder out.
  j.first.push_back(in(w, {"cscope", "-b", "-q", "-k", "-i", (w / "cscope.files").string(),
                           "-f", (w / "cscope.out").string()},
                       w / "build.txt"));
  fs::create_directories(w / "queries");
  for (const std::string& f : s.function_names) {
    // Output files are numbered, not named after the function: a name such as "operator/" would
    // break the path, and a name given twice would share a file.
    std::string n = std::to_string(j.asked.size());
    // Two commands for each name, in this fixed order: read_cscope finds the answers for name i at
    // 2*i and 2*i+1, so those for the third name are second[4] and second[5]. -d keeps the
    // queries, which may run side by side, from rebuilding the database they share.
    for (const char* query : {"2", "3"})
      j.second.push_back(in(w, {"cscope", "-d", "-f", (w / "cscope.out").string(), "-L",
                                std::string("-") + query, f},
                            w / "queries" / (n + "-" + query + ".txt")));
    j.asked.push_back(f);
  }
}

void plan_global(job& j, const subject& s, result& r) {
  fs::path w = j.work;
  if (!write_lines(w / "gtags.files", s.sources)) {
    r.not_run = "its list of files cannot be written: " + (w / "gtags.files").string();
    return;
  }
  // Started in the source root, which gtags takes as the project's root. The last argument puts
  // the tag files into the work folder, so none are written among the sources.
  j.first.push_back(in(s.root, {"gtags", "-f", (w / "gtags.files").string(), w.string()},
                       w / "gtags.txt"));
  for (const char* what : {"-d", "-r"}) {
    // `what + 1` skips the dash, giving d.txt for the definitions and r.txt for the references,
    // the names read_global opens. -a prints absolute paths, so the source files can be opened
    // later from whatever folder this process is in.
    processes::command c =
        in(w, {"global", "-x", "-a", what, ".*"}, w / (std::string(what + 1) + ".txt"));
    // global runs in the work folder, away from the sources, and has to be told where both the
    // root and the tag files are.
    c.environment = {"GTAGSROOT=" + s.root, "GTAGSDBPATH=" + w.string()};
    j.second.push_back(c);
  }
}

void plan_clang(job& j, const subject& s, result&) {
  fs::path w = j.work;
  // One command for each entry, with none skipped: read_clang takes command i to belong to entry
  // i.
  for (std::size_t i = 0; i < s.entries.size(); ++i) {
    const compile_database::entry& e = s.entries[i];
    std::vector<std::string> arguments = {truth_compile::is_c_unit(e) ? "clang" : "clang++"};
    // A cross compiler's entry ("x86_64-w64-mingw32-g++") is read for its target.
    std::string compiler = fs::path(e.arguments.front()).filename().string();
    // In "x86_64-w64-mingw32-g++" the last "-g" is at 18 with two dashes before it, so the target
    // is "x86_64-w64-mingw32". Plain "g++" has no "-g", and "ccache-g++" has no dash before it;
    // both are read for clang's default target.
    std::size_t tail = compiler.rfind("-g");
    if (tail != std::string::npos &&
        std::count(compiler.begin(), compiler.begin() + static_cast<long>(tail), '-') >= 2) {
      arguments.push_back("--target=" + compiler.substr(0, tail));
      // clang does not find a cross GCC's own headers: the folders it searches, as it says.
      for (const std::string& folder : include_folders_of(e.arguments.front(), w)) {
        arguments.push_back("-isystem");
        arguments.push_back(folder);
      }
    }
    for (std::string& a : truth_compile::source_arguments(e)) arguments.push_back(std::move(a));
    // The checker prints the call graph while nothing is compiled to a file. -w silences warnings,
    // which would otherwise mix with the graph in the same output.
    for (const char* a : {"-fsyntax-only", "-w", "-Xclang", "-analyze", "-Xclang",
                          "-analyzer-checker=debug.DumpCallGraph"})
      arguments.push_back(a);
    arguments.push_back(e.file);
    // Run in the entry's own folder, so that its relative paths hold. The output is named by
    // position because one source may be compiled by several entries.
    j.first.push_back(in(e.directory, arguments, w / (std::to_string(i) + ".txt")));
  }
}

void plan_callgrind(job& j, const subject& s, result& r) {
  fs::path w = j.work;
  if (s.program.empty()) {
    r.not_run = "no program to run";
    // Set beside the reason, so that a subject with nothing to run can be told from a run that
    // failed.
    r.nothing_to_run = true;
    return;
  }
  // What the program prints is dropped. The profile and valgrind's own words go to files of their
  // own, which read_callgrind and failed_callgrind open.
  j.first.push_back(in(w, {"valgrind", "--tool=callgrind",
                           "--callgrind-out-file=" + (w / "callgrind.out").string(),
                           "--log-file=" + (w / "valgrind.txt").string(), s.program},
                       "/dev/null"));
}

void plan_gprof(job& j, const subject& s, result& r) {
  fs::path w = j.work;
  if (s.profiled_program.empty()) {
    r.not_run = "no build made with -pg";
    r.nothing_to_run = true;
    return;
  }
  // What the run made, line by line, is read from a run of the program's own build under
  // callgrind: gprof's graph cannot say it.
  // (The profiled build itself cannot run under valgrind: its profiling timer's signal ends it.)
  if (processes::found_on_path("valgrind").empty() || s.program.empty()) {
    r.not_run = "needs valgrind and the program's own build to tell the calls the run made";
    return;
  }
  fs::create_directories(w / "lines");
  // The profiled program leaves gmon.out in the folder it runs in, where gprof looks for it in the
  // second round. Both programs of this round may run at once, so the callgrind run gets the
  // folder "lines" and the files of the two stay apart.
  j.first.push_back(in(w, {s.profiled_program}, "/dev/null"));
  j.first.push_back(in(w / "lines", {"valgrind", "--tool=callgrind",
                                     "--callgrind-out-file=" + (w / "lines" / "callgrind.out").string(),
                                     "--log-file=" + (w / "lines" / "valgrind.txt").string(),
                                     s.program},
                       "/dev/null"));
  j.second.push_back(in(w, {"gprof", "-b", "-q", s.profiled_program, "gmon.out"},
                        w / "gprof.txt"));
}

// What valgrind says after its banner (which ends with its first empty "==PID== " line) and its
// note on callgrind_control, without the process numbers.
std::vector<std::string> valgrind_complaints(const std::string& log) {
  std::vector<std::string> lines;
  bool banner = true;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line) && lines.size() < 3;) {
    // In "==4242== Invalid read" the closing "== " is found at 6, and the text from 9 on is kept.
    // A line without such a prefix is taken whole.
    std::size_t text = line.rfind("== ", 0) == std::string::npos && line.rfind("==", 0) == 0
                           ? line.find("== ", 2)
                           : std::string::npos;
    std::string said = text == std::string::npos ? line : line.substr(text + 3);
    if (said.find_first_not_of(' ') == std::string::npos) {
      // Until the first empty line nothing is kept, so a log that holds only a banner gives no
      // complaints.
      banner = false;
      continue;
    }
    if (!banner && said.rfind("###", 0) != 0 && said.rfind("For interactive control", 0) != 0)
      lines.push_back(said);
  }
  return lines;
}

// Joins the program, how it ended and the last nonempty line of its output, where programs tend to
// say why they gave up: "gtags exited with status 1: ...". Where the output was dropped, the first
// two stand alone.
std::string failure(const processes::finished& f, const processes::command& c) {
  std::string text = file_text(c.output);
  std::string last;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) last = line;
  return c.arguments.front() + " " + f.why + (last.empty() ? "" : ": " + last);
}

void failed_callgrind(const job& j, std::size_t i, result& r) {
  r.messages = valgrind_complaints(file_text((j.work / "valgrind.txt").string()));
  // read_back has already set a general reason, but the command's output went to /dev/null and so
  // added no words. It is replaced only where the log has something to say.
  if (!r.messages.empty())
    r.not_run = j.first[i].arguments.front() + " " + j.first_done[i].why + ": " + r.messages.front();
}

bool read_cflow(const job& j, const subject&, named_graph::graph& g, result& r) {
  fs::path w = j.work;
  std::string text = file_text((w / "cflow.txt").string());
  r.messages = first_lines(text, [](const std::string& l) { return l.rfind("cflow:", 0) == 0; });
  std::string tree;
  std::istringstream lines(text);
  // The complaints share the file with the tree and must be taken out before the tree is read, or
  // they would stand among its lines.
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("cflow:", 0) != 0) tree += line + "\n";
  g.call = cflow_tree::read(tree);
  return true;
}

bool read_cscope(const job& j, const subject&, named_graph::graph& g, result& r) {
  fs::path w = j.work;
  r.messages = first_lines(file_text((w / "build.txt").string()),
                           [](const std::string& l) { return !l.empty(); });
  g.has_caller_graph = true;
  // Goes by name, since each name owns two neighbouring commands: the even one lists what it
  // calls, the odd one what calls it. The two directions are kept as separate graphs.
  for (std::size_t i = 0; i < j.asked.size(); ++i) {
    std::vector<named_graph::edge> called =
        cscope_lines::read_called(j.asked[i], file_text(j.second[2 * i].output));
    std::vector<named_graph::edge> calling =
        cscope_lines::read_calling(j.asked[i], file_text(j.second[2 * i + 1].output));
    g.call.insert(g.call.end(), called.begin(), called.end());
    g.caller.insert(g.caller.end(), calling.begin(), calling.end());
  }
  return true;
}

bool read_global(const job& j, const subject&, named_graph::graph& g, result& r) {
  fs::path w = j.work;
  r.messages = first_lines(file_text((w / "gtags.txt").string()),
                           [](const std::string& l) { return !l.empty(); });
  g.call = global_tags::edges(
      global_tags::read(file_text((w / "d.txt").string())),
      global_tags::read(file_text((w / "r.txt").string())), [](const std::string& file) {
        // The file's lines in order, the first at index 0.
        std::vector<std::string> lines;
        std::istringstream in(file_text(file));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
      });
  return true;
}

bool read_clang(const job& j, const subject& s, named_graph::graph& g, result& r) {

  for (std::size_t i = 0; i < j.first.size(); ++i) {
    std::string text = file_text(j.first[i].output);
    // A unit with errors does not end the reading: whatever edges its output holds are still
    // taken, and its errors become messages, at most three over all units together.
    for (const std::string& m : first_lines(text, [](const std::string& l) {
           return l.find(": error:") != std::string::npos ||
                  l.find(": fatal error:") != std::string::npos;
         }))
      if (r.messages.size() < 3) r.messages.push_back(m);
    for (named_graph::edge& e : clang_callgraph::read(text)) {
      // The printed graph does not go through the entry, so the unit is filled in here from the
      // shared position.
      e.unit = s.entries[i].file;
      g.call.push_back(std::move(e));
    }
  }
  return true;
}

bool read_callgrind(const job& j, const subject& s, named_graph::graph& g, result& r) {
  fs::path w = j.work;
  callgrind_profile::profile p = callgrind_profile::read(file_text((w / "callgrind.out").string()));
  // Placed in the project's own sources: the C library's debug information, where the program
  // links it, places its functions and says nothing of the program's.
  std::set<std::string> own;
  // Compared by file name alone, because the profile and the list of sources may write the folders
  // differently: "/build/src/main.c" matches "src/main.c".
  for (const std::string& source : s.sources) own.insert(fs::path(source).filename().string());
  auto placed = [&](const named_graph::end& e) {
    return !e.file.empty() && e.file != "???" && own.count(fs::path(e.file).filename().string());
  };
  // One call with either end placed is enough to accept the profile. A profile with no calls at
  // all is accepted too and gives an empty graph.
  if (!p.calls.empty() && std::none_of(p.calls.begin(), p.calls.end(), [&](const named_graph::edge& e) {
        return placed(e.caller) || placed(e.callee);
      })) {
    // Without debug information callgrind names functions but no file or line: the calls
    // cannot be held against the compiler's, and none counts as missed.
    r.not_run = "its profile names no source file or line: the program was built without debug "
                "information (-g)";
    return false;
  }
  g.call = p.calls;
  r.executed = p.executed;
  return true;
}

bool read_gprof(const job& j, const subject&, named_graph::graph& g, result& r) {
  fs::path w = j.work;
  // read_back checks only the first round, so the end of the gprof command itself is checked here.
  if (!j.second_done.empty() && !j.second_done[0].ran) {
    r.not_run = failure(j.second_done[0], j.second[0]);
    return false;
  }
  std::string text = file_text((w / "gprof.txt").string());
  if (text.find("has no symbols") != std::string::npos) {
    r.not_run = "gprof finds no symbols in the program: it was stripped";
    return false;
  }
  g.call = gprof_graph::read(text);
  // The calls come from gprof, the executed lines from the callgrind run made beside it.
  r.executed = callgrind_profile::read(file_text((w / "lines" / "callgrind.out").string())).executed;
  return true;
}

void read_back(const job& j, const subject& s, const tool& t, result& r) {
  r.directory = j.work.string();
  // The first failed command, in planned order, gives the reason, and nothing is read. Where
  // failures_apart is set, as for clang with a command for each unit, one failure must not discard
  // the other units, so the reader is called regardless.
  for (std::size_t i = 0; i < j.first.size(); ++i)
    if (!j.first_done[i].ran && !t.failures_apart) {
      r.not_run = failure(j.first_done[i], j.first[i]);
      if (t.failed) t.failed(j, i, r);
      return;
    }
  named_graph::graph g;
  // Where the reader says false, the graph is not set and the reader's own not_run stands.
  if (t.read(j, s, g, r)) r.graph = std::move(g);
}

}  // namespace

// The table's order is the order in which names() lists the tools. It is built once and lives as
// long as the program, so the pointers tool_named gives stay valid.
const std::vector<tool>& tools() {
  // name, program, package, version argument; dynamic, resolves names, caller graph, failures
  // apart; plan, read and, where its own words say why it failed, failed.
  static const std::vector<tool> all = {
      {"cflow", "cflow", "cflow", "--version", false, false, false, false, plan_cflow, read_cflow},
      {"cscope", "cscope", "cscope", "-V", false, false, true, false, plan_cscope, read_cscope},
      {"global", "global", "global", "--version", false, false, false, false, plan_global, read_global},
      {"clang", "clang", "clang", "--version", false, true, false, true, plan_clang, read_clang},
      {"callgrind", "valgrind", "valgrind", "--version", true, true, false, false, plan_callgrind,
       read_callgrind, failed_callgrind},
      {"gprof", "gprof", "binutils", "--version", true, true, false, false, plan_gprof, read_gprof}};
  return all;
}

const tool* tool_named(const std::string& name) {
  for (const tool& t : tools())
    if (name == t.name) return &t;
  return nullptr;
}

std::string names() {
  std::string list;
  for (const tool& t : tools()) list += (list.empty() ? "" : ", ") + std::string(t.name);
  return list;
}

std::string version_of(const tool& t) {
  if (processes::found_on_path(t.program).empty()) return "";
  // By its name, as a user runs it: cscope's version names the program as it was started.
  std::string text = processes::output_of({t.program, t.version_argument});
  // output_of drops standard error, so a second try joins the two streams inside a shell. The
  // program and its argument are passed as $0 and $1, not pasted into the script, so the shell
  // does not parse them.
  if (text.empty()) {
    // cscope prints its version on standard error.
    text = processes::output_of({"sh", "-c", "exec \"$0\" \"$1\" 2>&1", t.program, t.version_argument});
  }
  std::string line = text.substr(0, text.find('\n'));
  // A tool that is installed but prints nothing is given by its program's name, which leaves the
  // empty string to mean not installed.
  return line.empty() ? t.program : line;
}

std::vector<std::vector<result>> run(const std::vector<subject>& subjects,
                                     const std::vector<std::string>& wanted, int jobs,
                                     const std::function<void(std::size_t, std::size_t)>& progress) {
  // Every result has its place from the start, so a tool that is left out still shows its reason,
  // and positions match `subjects` and `wanted`.
  std::vector<std::vector<result>> results(subjects.size(), std::vector<result>(wanted.size()));
  std::map<std::string, bool> installed;
  std::vector<job> planned;
  for (std::size_t s = 0; s < subjects.size(); ++s)
    for (std::size_t t = 0; t < wanted.size(); ++t) {
      result& r = results[s][t];
      r.tool = wanted[t];
      const tool* known = tool_named(wanted[t]);
      if (!known) {
        r.not_run = "no such tool";
        continue;
      }
      r.dynamic = known->dynamic;
      // PATH is searched once for each tool, however many subjects there are.
      if (!installed.count(known->name))
        installed[known->name] = !processes::found_on_path(known->program).empty();
      if (!installed[known->name]) {
        r.not_run = std::string("not installed (apt-get install ") + known->package + ")";
        continue;
      }
      job j{s, t, fs::path(subjects[s].work) / known->name, {}, {}, {}, {}, {}};
      std::error_code failed;
      // Cleared first because the readers find their files by name: output left by an earlier run
      // would be read as this one's.
      fs::remove_all(j.work, failed);
      fs::create_directories(j.work, failed);
      known->plan(j, subjects[s], r);
      if (r.not_run.empty()) planned.push_back(std::move(j));
    }

  // Both rounds of every job at once.
  for (int round = 0; round < 2; ++round) {
    std::vector<processes::command> commands;
    for (const job& j : planned) {
      const auto& list = round == 0 ? j.first : j.second;
      commands.insert(commands.end(), list.begin(), list.end());
    }
    // `progress` is given the count and total of the current round, so both start afresh in the
    // second.
    std::vector<processes::finished> done = processes::run_all(
        commands, jobs, [&](std::size_t n) { if (progress) progress(n, commands.size()); });
    // Results come in the order of the commands, so walking the jobs again cuts out each one's
    // share: lists of 1, 3 and 2 commands take positions 0, 1 to 3, and 4 to 5.
    std::size_t k = 0;
    for (job& j : planned) {
      auto& list = round == 0 ? j.first : j.second;
      auto& into = round == 0 ? j.first_done : j.second_done;
      into.assign(done.begin() + static_cast<long>(k),
                  done.begin() + static_cast<long>(k + list.size()));
      k += list.size();
    }
  }
  // Only tools found in the table were planned, so the lookup cannot give null here.
  for (const job& j : planned)
    read_back(j, subjects[j.subject], *tool_named(wanted[j.tool]), results[j.subject][j.tool]);
  return results;
}

}  // namespace tool_runs
