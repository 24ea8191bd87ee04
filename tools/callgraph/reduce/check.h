// Whether a cut still shows its fault: the unit compiled for its truth and the generator run on
// it, the edge judged as the audit judged it. C-Vise's test script and the reduction's own cuts
// ask this, the one through `--reduce-check`.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "model/report.h"
#include "model/truth.h"
#include "readers/configuration.h"

namespace reduction {

// A function's name as it stays through a cut: without its parameters and the place that tells
// two of one name apart, which change as the code around it goes.
std::string base_name(const std::string& name);

// What a cut must keep: the unit, how it compiles, the configuration, and the edge with its
// verdict and cause.
struct check_case {
  std::string file;                   // the unit's name, in the folder the check runs in
  // Where the unit's files stay apart, as the project has them: each one's name in the folder
  // (C-Vise cuts files in one folder) and its path under the project's root. Empty where the
  // unit is one file.
  std::map<std::string, std::string> tree;
  std::vector<std::string> compiler;  // the compiler and the entry's options
  configuration::setting_map settings;
  std::string doxygen;
  dot_graph::graph_kind graph = dot_graph::graph_kind::call;
  std::string caller, callee;
  call_judge::edge_verdict verdict = call_judge::edge_verdict::drawn;
  call_judge::edge_cause cause = call_judge::edge_cause::none;
  std::string dot_stand_in;  // a folder whose `dot` draws nothing; empty for graphviz's own
  // GCC's front end alone says first whether it compiles; else the truth's compile and the
  // generator start at once, and a failed compile ends the generator's run.
  bool front_end_first = true;
};

// The case as check.json holds it, and back; false where the text is none, or names a path that
// leads out of the folder the check runs in.
std::string json_text_of(const check_case& s);
bool check_of(const std::string& text, check_case& s);

// The unit in `dir` compiled for its truth and the generator run on it, judged: the run, its
// truth, and whether the edge still has its verdict and cause (else why not).
struct check_result {
  bool shows = false;
  std::string why;
  report::row row;
  truth::program truth;
  double front_end_seconds = 0;  // GCC's front end alone, where it ran first
  double generator_seconds = 0;
};

check_result check(const check_case& s, const std::filesystem::path& dir);

}  // namespace reduction
