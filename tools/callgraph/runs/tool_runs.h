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

struct tool {
  std::string name;     // as tools.tsv names it
  std::string program;  // what is looked up on PATH
  std::string package;  // Debian's package that has it
  bool dynamic;         // it observes a run rather than reading the sources
};

// cflow, cscope, global, clang, callgrind, gprof.
const std::vector<tool>& tools();

// The tool's version as it prints it ("cflow (GNU cflow) 1.7"); empty where it is not installed.
std::string version_of(const tool& t);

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
  std::vector<std::string> messages;  // its own first complaints about the code
  named_graph::graph graph;
  std::string directory;              // what its relative paths are relative to
  bool dynamic = false;
  std::set<std::pair<std::string, int>> executed;  // for a dynamic tool: the lines that ran
};

// Runs the tools named in `wanted` on every subject, at most `jobs` processes at once; the result
// of subject s and tool t is [s][t], in the order of `wanted`.
std::vector<std::vector<result>> run(const std::vector<subject>& subjects,
                                     const std::vector<std::string>& wanted, int jobs,
                                     const std::function<void(std::size_t, std::size_t)>& progress = {});

}  // namespace tool_runs
