// The compiler's call graph of a project: each entry of its compile database compiled again by
// GCC at -O0, so that nothing is inlined and every call stays as written, with its call-graph
// file (-fcallgraph-info) and call-graph dump (-fdump-ipa-cgraph), many at once.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "readers/compile_database.h"

namespace truth_compile {

struct unit {
  std::string file;       // the entry's source file
  std::string directory;  // where the compiler ran
  bool compiled = false;
  std::string errors;     // where not: the compiler's first error lines
  std::string callgraph;  // its .ci file
  std::string dump;       // its call-graph dump
  long peak_memory_kib = 0;
};

// The entry's options that decide what its source means: include folders, definitions, the
// language and its standard.
std::vector<std::string> source_arguments(const compile_database::entry& e);

// The entry compiles C, not C++.
bool is_c_unit(const compile_database::entry& e);

// The command that compiles `e` for the truth into `output_directory`: GCC (g++ for C++, gcc for
// C, unless the entry's own compiler is GCC), the entry's include folders, definitions and
// language standard, and none of its optimisation, output or dependency flags.
std::vector<std::string> arguments_for(const compile_database::entry& e,
                                       const std::string& output_directory);

// Compiles every entry, at most `jobs` at once, each into a folder of its own under
// `truth_directory`; `progress` is told how many have ended. An entry that does not compile is
// given with its errors; the others go on.
std::vector<unit> compile(const std::vector<compile_database::entry>& entries,
                          const std::string& truth_directory, int jobs,
                          const std::function<void(std::size_t)>& progress = {});

}  // namespace truth_compile
