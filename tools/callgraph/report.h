// The report's rows: one per configuration, its run and the verdict on it. Every writer (the
// terminal table, TSV, HTML, the structure pictures) draws on these same rows.
#pragma once

#include <string>
#include <vector>

#include "call_judge.h"
#include "truth.h"
#include "verdict.h"

namespace report {

struct row {
  std::string configuration;  // its name, and its directory under the output directory
  std::string description;    // what it is, e.g. "full, then -EXTRACT_ALL"
  bool ran = false;
  std::string not_run;        // why its graphs do not count, when !ran
  int generator_errors = 0;   // error lines in its doxygen.log
  verdict::configuration_verdict verdict;
  call_judge::judgement calls;  // every edge it drew, against the truth
};

struct report {
  std::string generator;  // the generator and its version, e.g. "doxygen 1.9.4"
  std::vector<row> rows;
  std::vector<std::string> notes;  // said once under the table, such as how `least` was found
  bool has_truth = false;           // the compiler's call graph was there to judge by
  truth::program truth;
  std::vector<std::string> not_compiled;  // files of src/ the truth has no unit for
};

}  // namespace report
