// The program's own call graph, as the compiler saw it: every function defined under the source
// root, each direct call between them with its source line, the calls that leave the root or go
// through a pointer, and the addresses one function takes of another. Built from the readers of
// GCC's call-graph files and dumps; names are the documentation generator's, so the two can be
// held against each other.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "readers/gcc_callgraph.h"
#include "readers/gcc_ipa_dump.h"
#include "readers/preprocessed_lines.h"
#include "base/paths.h"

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
  bool is_virtual = false;  // declared virtual, or overriding a virtual member
  // Where a unit that calls it but does not define it has its declaration, shown: the header
  // that declares it; empty where no such unit names it.
  std::string declared_in = "";
  // Where a macro writes it under a name it pastes from a counter (INTERNAL_TEST_103) and the
  // macro's first argument is a string literal, that literal: the test's name.
  std::string label = "";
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
  std::string file;         // the call's position, shown as a function's file is; empty, with
                            // line 0, where the compiler gives none
  int line = 0;
  int column = 0;
};

struct reference {
  std::size_t from, to;  // indices into `functions`
};

struct program {
  std::vector<function> functions;
  std::vector<call> calls;
  std::vector<reference> references;
  // Per file under the root, by shown path: the lines that hold code after preprocessing in
  // any unit (element n for line n). A file missing here was not seen preprocessed.
  std::map<std::string, std::vector<bool>> kept_lines;
};

// The part of `p` whose functions `judged` keeps (by their shown file): the calls between them,
// and those from them to the others as calls out of it, as to a library. With `with_callees`,
// the others they call directly or that a kept file declares are kept too, without calls of their
// own: a generator given a header documents the functions it declares, wherever their bodies are.
program restricted(const program& p, const std::function<bool(const std::string& file)>& judged,
                   bool with_callees = false);

// Line `line` of `file` is code the preprocessor left out of every unit that read the file.
bool left_out(const program& p, const std::string& file, int line);

// A virtual call the compiler names the member of: the nth indirect call of the function of
// symbol `caller` (in its body's order) calls `member` ("Shape::area"), the member of the static
// type's slot, or one that overrides it.
struct virtual_call {
  std::string caller;
  std::size_t nth = 0;
  std::string member;
  bool operator==(const virtual_call&) const = default;
};

// The virtual calls of a unit, from its call-graph dump's indirect calls and its class layout.
std::vector<virtual_call> virtual_calls_of(const std::map<std::string, std::vector<gcc_ipa_dump::indirect_call>>& calls,
                                           const std::map<std::string, std::vector<std::string>>& tables);

struct unit_files {
  gcc_callgraph::unit callgraph;
  std::vector<gcc_ipa_dump::reference> references;
  std::vector<std::string> artificial;  // the symbols of the functions the compiler made, sorted
  std::vector<virtual_call> virtual_calls;
  std::string directory;  // where the compiler ran: the paths the unit names are relative to it
  preprocessed_lines::kept_lines kept;  // the lines of its files that hold code, where known
};

// What a unit's files were read into, but its call graph, as text to keep, and read back: its
// references, the functions the compiler made and the lines that hold code. False where the
// text is no such thing.
std::string summary_of(const unit_files& u);
bool read_summary(const std::string& text, unit_files& into);

// Puts the units together. Functions defined under `source_root` are the program's, but for those
// the compiler made itself, which no source defines. A call to a function that two units define
// differently (one per platform) is a call of each.
program build(const std::vector<unit_files>& units, const std::string& source_root);

// Each function's name as the tables show it: its name alone where no other function has it,
// with its parameters where another has other ones, and with its place where another has the
// same ones too (static functions of two files). By index into `p.functions`.
std::vector<std::string> shown_names(const program& p);

}  // namespace truth
