// The other call-graph tools, each run on a subject as a user runs it: GNU cflow, cscope, GNU
// Global, clang's analyzer call graph, callgrind and gprof. What each prints is kept in the
// subject's work folder and read into named graphs; a tool that is not installed costs nothing.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/named_graph.h"
#include "readers/compile_database.h"

namespace tool_runs {

struct subject {
  std::string name;
  std::string root;                              // absolute
  std::vector<compile_database::entry> entries;  // its units
  std::vector<std::string> sources;              // every C and C++ file under the root, absolute
  std::vector<std::string> function_names;       // the names cscope is asked about
  std::string program;           // run once under callgrind, its output on /dev/null; or empty
  std::string profiled_program;  // built with -pg, run once for gprof; or empty
  std::string work;              // a folder of this tool's for the subject
};

struct result {
  std::string tool;
  std::string not_run;                // why it gave nothing: not installed, no program, ...
  bool nothing_to_run = false;        // a dynamic tool given no program: no fault of the tool's
  std::vector<std::string> messages;  // its own first complaints about the code
  named_graph::graph graph;
  std::string directory;              // what its relative paths are relative to
  bool dynamic = false;
  std::set<std::pair<std::string, int>> executed;  // for a dynamic tool: the lines that ran
};

struct job;  // one tool's commands on one subject, and what they printed

// One row per tool: all that the audit knows of it. A tool is added here alone; the command
// line's help and --only take their list from these rows.
struct tool {
  const char* name;     // as tools.tsv names it
  const char* program;  // what is looked up on PATH
  const char* package;  // Debian's package that has it
  const char* version_argument;  // printed on standard output, or (cscope) on standard error
  bool dynamic;         // it observes a run rather than reading the sources
  bool resolves_names;  // every name it gives is some real function's, as a compiler's are
  bool caller_graph;    // it answers who calls a function as well as whom a function calls
  bool failures_apart;  // a command that fails costs only its own unit (clang's, one per unit)
  // Its commands, in two rounds (the second reads what the first made); where it cannot run,
  // `result::not_run` says why.
  void (*plan)(job&, const subject&, result&);
  // What they printed, read into the graph; false where they gave none (not_run says why).
  bool (*read)(const job&, const subject&, named_graph::graph&, result&);
  // Why its first round's command `i` failed, in the tool's own words, where they say more
  // than its status; null: its status and its output's last line.
  void (*failed)(const job&, std::size_t i, result&) = nullptr;
};

// cflow, cscope, global, clang, callgrind, gprof.
const std::vector<tool>& tools();

// The tool of that name; null where there is none.
const tool* tool_named(const std::string& name);

// Their names, "cflow, cscope, ...".
std::string names();

// The tool's version as it prints it ("cflow (GNU cflow) 1.7"); empty where it is not installed.
std::string version_of(const tool& t);

// Runs the tools named in `wanted` on every subject, at most `jobs` processes at once; the result
// of subject s and tool t is [s][t], in the order of `wanted`.
std::vector<std::vector<result>> run(const std::vector<subject>& subjects,
                                     const std::vector<std::string>& wanted, int jobs,
                                     const std::function<void(std::size_t, std::size_t)>& progress = {});

}  // namespace tool_runs
