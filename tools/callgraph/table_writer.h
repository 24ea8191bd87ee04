// The report as a table for the terminal, 100 columns wide: a row per configuration, a column per
// call of the structure, and whether the program's closing message holds; legend and notes below.
#pragma once

#include <string>

#include "report.h"

namespace table_writer {

std::string write(const report::report& r);

}  // namespace table_writer
