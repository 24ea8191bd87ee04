// summary.json: what summary.tsv and the terminal say, for machines: per configuration and kind
// of graph, precision, recall and every count; with --doxyfile, the user's configuration, what
// the audit changed to judge it, the advice and the gate. Its fields are the manual's.
#pragma once

#include <string>
#include <vector>

#include "model/advice.h"
#include "model/coverage.h"
#include "model/report.h"
#include "model/summary.h"

namespace json_writer {

// Raised where a field changes its meaning or goes; fields added leave it.
inline constexpr int schema_version = 1;

// The user's own configuration, where a Doxyfile was judged.
struct users {
  std::string configuration;                // its row's name: "doxyfile"
  std::vector<std::string> changed;         // what the audit changed to judge it, and why
  coverage::finding judged_part;            // how much could be judged
  const advice::measured* own = nullptr;    // with --advise: its own measure
  std::vector<advice::measured> tried;      // and each change tried, as measured
  double fail_under = -1;                   // the gate's figure; below 0: none
  std::vector<std::string> fell_short;      // what fell below it: "call graphs' recall 0.719"
};

// The whole of summary.json, ending in a line break; `user` may be null.
std::string write_summary(const report::report& r, const std::vector<summary::row>& rows, const users* user = nullptr);

}  // namespace json_writer
