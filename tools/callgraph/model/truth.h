// The program's own call graph, as the compiler saw it: every function defined under the source
// root, each direct call between them with its source line, the calls that leave the root or go
// through a pointer, and the addresses one function takes of another. Built from the readers of
// GCC's call-graph files and dumps; names are the documentation generator's, so the two can be
// held against each other.
#pragma once

#include <string>
#include <vector>

#include "readers/gcc_callgraph.h"
#include "readers/gcc_ipa_dump.h"

namespace truth {

// One function of the source, whatever the units that emitted it: a function defined in a
// header and compiled into many units, and every instantiation of a template, are one function,
// named by where it is defined.
struct function {
  std::string symbol;      // one of its symbols
  std::string name;        // as the generator names it: "anonymous_namespace{upper.cpp}::UPPER_ROUTINE"
  std::string parameters;  // as demangled, "(int const&) const"; tells overloads apart
  std::string file;        // where it is defined, as shown: relative to the root's parent folder
  int line = 0;
  int column = 0;
};

enum class call_kind {
  direct,    // to a function defined under the root
  outside,   // to a function defined elsewhere: the C library, the C++ library
  indirect,  // through a pointer
  implicit,  // to a function the compiler made itself (an implicit destructor, say)
};

struct call {
  call_kind kind;
  std::size_t caller;       // index into `functions`
  std::size_t callee;       // index into `functions`, for a direct call
  std::string callee_name;  // for every kind: the callee as named in the report
  std::string file;         // the call's position, shown as a function's file is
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
  std::vector<std::string> artificial;  // the symbols of the functions the compiler made, sorted
  std::string directory;  // where the compiler ran: the paths the unit names are relative to it
};

// Puts the units together. Functions defined under `source_root` are the program's, but for those
// the compiler made itself, which no source defines. A call to a function that two units define
// differently (one per platform) is a call of each.
program build(const std::vector<unit_files>& units, const std::string& source_root);

// A path as the program's positions show it: relative to the source root's parent folder.
std::string shown_path(const std::string& absolute_path, const std::string& source_root);

}  // namespace truth
