// Reader of gprof's call graph (gprof -b -q): blocks between dashed lines, each the callers of one
// function, its own line ("[index] ..."), then the functions it called; names as demangled, with
// their parameters, each followed by its index in brackets.
#pragma once

#include <string>
#include <vector>

#include "base/named_graph.h"

namespace gprof_graph {

std::vector<named_graph::edge> read(const std::string& text);

}  // namespace gprof_graph
