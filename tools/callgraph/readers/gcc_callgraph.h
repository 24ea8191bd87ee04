// Reader of GCC's call-graph files (-fcallgraph-info, one .ci file per unit in VCG syntax): the
// functions a unit defines or calls, and each direct call with its source position.
#pragma once

#include <string>
#include <vector>

#include "base/step.h"

namespace gcc_callgraph {

struct node {
  std::string title;      // the unit's name for it: the symbol, "FILE:symbol" where it is local
  std::string signature;  // as GCC prints it, e.g. "void {anonymous}::UPPER_ROUTINE()"
  bool defined = false;   // the unit defines it (GCC draws the others as ellipses)
  std::string file;       // where it is declared or defined, as the compiler was given the path;
                          // empty for a built-in
  int line = 0;
  int column = 0;
};

struct edge {
  std::string source, target;  // node titles
  std::string file;            // the call's source position; empty where GCC gives none
  int line = 0;
  int column = 0;
};

struct unit {
  std::string source_file;  // the graph's title: the unit's main source file
  std::vector<node> nodes;
  std::vector<edge> edges;
};

// The title GCC gives a call through a pointer.
inline constexpr char indirect_call[] = "__indirect_call";

// Parses one .ci file's text; why not where it is not one.
step::status read(const std::string& text, unit& into);

// The symbol of a node's title, without the "FILE:" that marks a local one.
std::string symbol_of(const std::string& title);

}  // namespace gcc_callgraph
