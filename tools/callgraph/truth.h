// The program's own call graph, as the compiler saw it: every function defined in src/, each
// direct call between them with its source line, the calls that leave src/ or go through a
// pointer, and the addresses one function takes of another. Built from the readers of GCC's
// call-graph files and dumps; names are the documentation generator's, so the two can be held
// against each other.
#pragma once

#include <string>
#include <vector>

#include "gcc_callgraph.h"
#include "gcc_ipa_dump.h"

namespace truth {

struct function {
  std::string symbol;  // the unit's title for it: unique across the program
  std::string name;    // as the generator names it: "anonymous_namespace{upper.cpp}::UPPER_ROUTINE"
  std::string file;    // where it is defined, relative to the source directory: "src/upper.cpp"
  int line = 0;
};

enum class call_kind {
  direct,    // to a function defined in src/
  outside,   // to a function defined elsewhere: the C library, libbacktrace, the C++ library
  indirect,  // through a pointer
};

struct call {
  call_kind kind;
  std::size_t caller;  // index into `functions`
  std::size_t callee;  // index into `functions`, for a direct call
  std::string callee_name;  // for every kind: the callee as named in the report
  std::string file;         // the call's position, relative to the source directory
  int line = 0;
};

struct reference {
  std::size_t from, to;  // indices into `functions`
};

struct program {
  std::vector<function> functions;
  std::vector<call> calls;
  std::vector<reference> references;
};

struct unit_files {
  gcc_callgraph::unit callgraph;
  std::vector<gcc_ipa_dump::reference> references;
};

// Puts the units together. `source_directory` is the project's top directory: functions defined
// under its src/ are the program's, positions are made relative to it. A call to a function
// that two platforms' units define (the platform layer) is a call of each.
program build(const std::vector<unit_files>& units, const std::string& source_directory);

// Reads every unit's call-graph file (NAME.ci) and dump (NAME.cpp.000i.cgraph) under
// `truth_directory`, one subdirectory per compiler, and builds the program from them. The .cpp
// files of src/ that no unit compiled go to `not_compiled`. False, with `error`, where a file
// cannot be read or there are none.
bool read_directory(const std::string& truth_directory, const std::string& source_directory,
                    program& into, std::vector<std::string>& not_compiled, std::string& error);

// The generator's name for a function: demangled, without its parameters, template arguments and
// return type, with GCC's anonymous namespace named after the file that holds it.
std::string generator_name(const std::string& symbol, const std::string& signature,
                           const std::string& file);

}  // namespace truth
