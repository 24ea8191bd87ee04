// A picture of zib's call structure as one run of the generator shows it, laid out and drawn by
// graphviz: a call drawn in both of its graphs solid, one left out of a graph dashed and red, one
// with a graph missing grey.
#pragma once

#include <string>

#include "model/report.h"

namespace structure_svg {

// Writes the picture of `row` to `path`. False, with `error`, when graphviz cannot.
bool write(const report::row& row, const std::string& path, std::string& error);

}  // namespace structure_svg
