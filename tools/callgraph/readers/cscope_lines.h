// Reader of cscope's line-oriented answers (-L): "file function line text" for each match. To
// -2 NAME ("functions called by this function") the function is the callee and the place the
// call's; to -3 NAME ("functions calling this function") it is the caller.
#pragma once

#include <string>
#include <vector>

#include "base/named_graph.h"

namespace cscope_lines {

// The edges from `name` to each function cscope says it calls.
std::vector<named_graph::edge> read_called(const std::string& name, const std::string& text);

// The edges to `name` from each function cscope says calls it.
std::vector<named_graph::edge> read_calling(const std::string& name, const std::string& text);

}  // namespace cscope_lines
