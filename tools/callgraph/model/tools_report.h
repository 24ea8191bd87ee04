// The tools audit's rows: per tool, subject and kind of graph, the verdicts on its edges; beside
// them the generator's own, read from its runs. Every writer of the tools audit draws on these.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/name_judge.h"
#include "model/report.h"

namespace tools_report {

struct row {
  std::string tool;     // "cflow", ..., "doxygen/full"
  std::string subject;  // "zib-structure", "zib", "suite", "googletest"
  name_judge::graph_kind graph = name_judge::graph_kind::call;
  bool judged = false;
  std::string not_run;  // why not, where not judged
  name_judge::counts counts;
};

// "" where the divisor is 0, else three decimals.
std::string precision(const name_judge::counts& c);
std::string recall(const name_judge::counts& c);

struct tool {
  std::string name;
  std::string version;  // as it prints it; empty where not installed
  bool dynamic = false;
  // Its own first complaints, per subject ("zib: cflow:upper.cpp:8: namespace redefined").
  std::vector<std::string> messages;
  std::string not_run;              // on the subject with zib's structure
  report::row structure;            // zib's six calls as it shows them, for the picture
  // Every edge judged, by subject ("zib", "suite"; a suite edge's place names its case).
  std::vector<std::pair<std::string, name_judge::edge>> edges;
};

struct report {
  std::vector<row> rows;
  std::vector<tool> tools;
  std::string generator;            // "doxygen 1.9.4", where its results were read
  std::vector<std::string> subjects;
  std::vector<std::string> notes;   // what could not be read or run
};

}  // namespace tools_report
