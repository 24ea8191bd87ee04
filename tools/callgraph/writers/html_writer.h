// The report as a page beside the runs: the summary first, then zib's six-call matrix where the
// program has it, each verdict linking the generator's page that holds that graph, then per
// configuration the calls its graphs get wrong, grouped by cause.
#pragma once

#include <string>

#include "model/report.h"
#include "model/summary.h"

namespace html_writer {

// Links are relative: the page is meant to be written to the runs' common folder.
std::string write(const report::report& r, const std::vector<summary::row>& rows);

}  // namespace html_writer
