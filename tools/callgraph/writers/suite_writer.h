// The case suite's report: suite.tsv, a row per case, configuration and kind of graph; for the
// terminal and the page, a row per category with precision and recall per configuration, and
// the cases whose graphs differ from the compiler's calls.
#pragma once

#include <string>
#include <vector>

#include "model/suite.h"

namespace suite_writer {

std::string write_tsv(const std::vector<suite::case_result>& results);

// 100 columns wide: the per-category table, its legend, and the differing cases.
std::string write_table(const std::vector<suite::case_result>& results,
                        const std::vector<std::string>& configurations);

// The same as a page; links are relative to the out folder.
std::string write_html(const std::vector<suite::case_result>& results,
                       const std::vector<std::string>& configurations,
                       const std::string& generator);

}  // namespace suite_writer
