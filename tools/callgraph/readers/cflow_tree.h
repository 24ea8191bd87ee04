// Reader of GNU cflow's call tree in its default format: a function at the left margin, what it
// calls indented below it, four blanks a level ("name() <declaration at file:line>:"). Every
// parent and child is an edge; a function defined in the sources carries where.
#pragma once

#include <string>
#include <vector>

#include "base/named_graph.h"

namespace cflow_tree {

std::vector<named_graph::edge> read(const std::string& text);

}  // namespace cflow_tree
