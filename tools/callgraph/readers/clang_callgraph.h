// Reader of clang's static-analyzer call graph (the debug.DumpCallGraph checker): one line
// "  Function: NAME calls: NAME NAME ..." per function of the unit, the names qualified, without
// parameters, blanks inside them ("(anonymous namespace)::f", "operator new", "A<int, 2>::f").
#pragma once

#include <string>
#include <vector>

#include "base/named_graph.h"

namespace clang_callgraph {

// The edges of one unit's dump; the analyzer's own "< root >" is no function and is left out.
std::vector<named_graph::edge> read(const std::string& text);

// The names of a blank-separated list, each put back together where blanks split it.
std::vector<std::string> split_names(const std::string& list);

}  // namespace clang_callgraph
