// The report as a page beside the runs: the same table, each verdict linking the generator's page
// that holds that graph, and each configuration's picture of the structure.
#pragma once

#include <string>

#include "report.h"

namespace html_writer {

// Links are relative: the page is meant to be written to the runs' common directory.
std::string write(const report::report& r);

}  // namespace html_writer
