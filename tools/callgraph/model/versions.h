// The same audit under several generators: each one's summary side by side, and every edge whose
// verdict one generator gives differently from another ("drawn in 1.9.4, invented in 1.17.0"),
// grouped by the change and its cause.
#pragma once

#include <string>
#include <vector>

#include "model/report.h"
#include "model/summary.h"

namespace versions {

// One generator's run of the audit.
struct run {
  std::string version;  // as the generator reports it: "1.9.4"
  std::vector<summary::row> rows;
  std::vector<report::row> configurations;  // with every judged edge
};

// "doxygen 1.17.0" and "doxygen 1.17.0 (a1b2c3)" -> "1.17.0"; a name that is no version stays
// as it is.
std::string version_in(const std::string& generator);

struct change {
  std::string configuration, graph, caller, callee;
  std::vector<std::string> verdicts;  // per run, in the runs' order; "not drawn" where it has none
  std::string cause;                  // what the judge tells of the cause, where it does
};

struct group {
  std::string described;  // "drawn in 1.9.4, invented in 1.17.0"
  std::string cause;
  std::vector<change> edges;
};

// Rows of many small audits (the suite's cases) summed per configuration and kind of graph.
std::vector<summary::row> summed(const std::vector<std::vector<summary::row>>& parts);

// Every edge of a configuration that all runs ran whose verdicts differ, grouped by the change
// and the cause; groups by size, largest first.
std::vector<group> compare(const std::vector<run>& runs);

}  // namespace versions
