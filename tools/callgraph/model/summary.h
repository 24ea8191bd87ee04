// The summary of a report: per configuration and kind of graph, how many functions got a graph,
// the count of each verdict, precision and recall. The terminal table, summary.tsv and the page
// are all made from these rows.
#pragma once

#include <string>
#include <vector>

#include "model/report.h"

namespace summary {

struct row {
  std::string configuration;
  std::string graph;  // "call", "caller"
  bool ran = false;
  std::size_t functions = 0, graphs = 0;
  std::size_t drawn = 0, missed = 0, no_graph = 0, reference = 0, invented = 0, not_judged = 0;
  std::string precision, recall;  // three decimals; empty where the divisor is 0
};

// drawn / (drawn + reference + invented) and drawn / (drawn + missed), to three decimals.
std::string ratio(std::size_t part, std::size_t whole);

std::vector<row> rows_of(const report::report& r);

// The rows of one configuration's run; where it counted no functions, `truth_functions`.
std::vector<row> rows_of(const report::row& configuration, std::size_t truth_functions);

}  // namespace summary
