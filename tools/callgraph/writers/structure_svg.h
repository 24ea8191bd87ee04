// A picture of zib's call structure as one run of the generator shows it, with its legend: a call
// drawn in both of its graphs solid, one left out of a graph dashed and red, one with a graph
// missing grey. The graph is written as graphviz source and laid out by graphviz's dot in a
// process of its own, so the same run gives the same bytes.
#pragma once

#include <string>

#include "base/step.h"
#include "model/report.h"

namespace structure_svg {

// The picture's graphviz source. `call_graph_only`: a tool with no caller graph, whose calls are
// judged by its call graph alone.
std::string dot_text(const report::row& row, bool call_graph_only = false);

// Writes the picture of `row` to `path`; why not, where graphviz cannot.
step::status write(const report::row& row, const std::string& path, bool call_graph_only = false);

}  // namespace structure_svg
