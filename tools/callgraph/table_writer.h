// The report for the terminal, 100 columns wide: a row per configuration, a column per call of
// the structure, and whether the program's closing message holds, with a legend and notes; then
// the judgement of every edge the configurations drew.
#pragma once

#include <string>

#include "report.h"

namespace table_writer {

std::string write(const report::report& r);

// Per configuration, every edge its graphs drew against the compiler's call graph: the count of
// each verdict, then each call missed, drawn for a reference or invented, by name, with the line
// of the source it comes from.
std::string write_edges(const report::report& r);

}  // namespace table_writer
