// The compiler's call graph of a project: each entry of its compile database compiled again by
// GCC at -O0 with every option that decides what the code means, so that nothing is inlined and
// every call stays as written, with its call-graph file (-fcallgraph-info), call-graph dump
// (-fdump-ipa-cgraph, or what the truth reads of it, written by the audit's plugin) and its source
// after the directives, many at once.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "readers/compile_database.h"
#include "runs/processes.h"

namespace truth_compile {

struct unit {
  std::string file;       // the entry's source file
  std::string directory;  // where the compiler ran
  bool compiled = false;
  std::string errors;     // where not: the compiler's first error lines
  std::string callgraph;  // its .ci file
  std::string dump;       // its call-graph dump
  std::string preprocessed;  // its source after the directives alone (.ii or .i)
  long peak_memory_kib = 0;
  std::string class_dump = "";  // its classes' layout (C++ units); empty where there is none
};

// The entry's options that decide what its source means: include folders, definitions, the
// language and its standard. The other tools, which are not GCC, are given these.
std::vector<std::string> source_arguments(const compile_database::entry& e);

// Every option of the entry but those that only choose optimisation, debug information, output
// and dependency files, diagnostics and warnings, profiling, sanitizers and LTO, and its input
// files: what the truth is compiled with besides its own. `optimisers` are the -f options GCC
// lists as optimisations (`gcc --help=optimizers`), by name without "-f" or "-fno-".
std::vector<std::string> kept_options(const compile_database::entry& e,
                                      const std::set<std::string>& optimisers = {});

// The entry compiles C, not C++.
bool is_c_unit(const compile_database::entry& e);

// The entry is compiled by its own compiler, which is GCC; otherwise by g++ or gcc.
bool own_compiler_is_gcc(const compile_database::entry& e);

// The command that compiles `e` for the truth into `output_directory`: GCC (g++ for C++, gcc for
// C, unless the entry's own compiler is GCC), the entry's kept options without those in
// `unknown` (which GCC does not know), at -O0, with the call-graph file, the call-graph dump and
// the source after its directives.
// With `plugin` (callgraph_truth.so), the plugin writes the call-graph file and ends the compile
// before any code is generated; else GCC's -fcallgraph-info does, after it.
std::vector<std::string> arguments_for(const compile_database::entry& e,
                                       const std::string& output_directory,
                                       const std::set<std::string>& unknown = {},
                                       const std::set<std::string>& optimisers = {},
                                       const std::string& plugin = "");

// The truth's plugin where `compiler` can load it: the one installed beside the program, or
// built beside it, built for that compiler's version and target; empty where there is none, or
// where CALLGRAPH_TRUTH_PLUGIN is "off".
std::string plugin_for(const std::string& compiler);

// The words each unit's compile is started with, as a build's compiler launcher (`distcc`,
// `ssh farm`): the unit is preprocessed here, then compiled as `LAUNCHER callgraph-truth-g++ ...`,
// the plugin writing its call graph to standard output and its reading of the call graph to
// standard error after GCC's class layout, which is all a farm sends back. A unit whose GCC has
// no plugin is compiled here. Set before any plan.
void set_launcher(std::vector<std::string> words);

// The program a farm's machines compile the truth with: g++ with that machine's own installed
// plugin, which writes to standard output. Installed beside the tool, or built beside it.
std::string launched_compiler();

// The command that writes the macros `e` defines, as GCC has them once its source is read
// (-E -dM), into `output_file`; run where the entry's compiler ran.
processes::command macro_definitions(const compile_database::entry& e, const std::string& output_file);

struct compiled {
  std::vector<unit> units;  // one per entry, in order
  // The options of entries compiled by another compiler that GCC does not know, left out of
  // the truth, once each, sorted.
  std::vector<std::string> left_out;
};

// The compilers to run for every entry, each into a folder of its own under `truth_directory`
// (emptied first): made ready, but not run, so that they can run beside other work. The options
// GCC does not know are asked of it here, at most `jobs` at once.
struct plan {
  std::vector<processes::command> commands;  // one per entry, in order
  compiled result;                           // the units still to be compiled
  // The entries, the longest to compile first as far as their sources tell (a unity unit
  // counts the sources it includes): run in this order, a long one does not start last.
  std::vector<std::size_t> order;
  std::vector<std::uintmax_t> sizes;  // each entry's, as `order` counts them
  // Where an entry's compile is launched: its command's first words are the launcher's, and
  // its `first` program preprocesses it here.
  std::vector<bool> launched;
  std::size_t launcher_words = 0;
};
plan prepare(const std::vector<compile_database::entry>& entries,
             const std::string& truth_directory, int jobs);

// What the compiler of entry `i` of `p` left, once it has run: the unit compiled, or its errors.
unit finish_one(const plan& p, std::size_t i, const processes::finished& finished);

// What the compilers of `p` left, once they have run: each unit compiled, or its errors.
compiled finish(plan p, const std::vector<processes::finished>& finished);

// Prepares, runs and finishes: every entry compiled, at most `jobs` at once; `progress` is told
// how many have ended. An entry that does not compile is given with its errors; the others go on.
compiled compile(const std::vector<compile_database::entry>& entries,
                 const std::string& truth_directory, int jobs,
                 const std::function<void(std::size_t)>& progress = {});

}  // namespace truth_compile
