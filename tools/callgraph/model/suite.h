// The case suite's results: every case judged under every configuration, and per category and
// configuration the counts, precision and recall, made once for every writer.
#pragma once

#include <string>
#include <vector>

#include "model/report.h"
#include "model/truth.h"
#include "readers/suite_cases.h"

namespace suite {

struct case_result {
  const suite_cases::case_folder* folder;
  truth::program truth;
  std::vector<std::string> not_compiled;
  std::vector<report::row> rows;  // one per configuration, in the configurations' order
};

// Whether a row's graphs differ from the compiler's calls: a call missed or in no graph, an
// address or an invention drawn.
bool differs(const report::row& row);

struct category_row {
  std::string category, configuration;
  std::size_t cases = 0, differing = 0;
  std::size_t drawn = 0, missed = 0, no_graph = 0, reference = 0, invented = 0;
  std::string precision, recall;  // over call and caller graphs together
};

std::vector<category_row> categories_of(const std::vector<case_result>& results,
                                        const std::vector<std::string>& configurations);

}  // namespace suite
