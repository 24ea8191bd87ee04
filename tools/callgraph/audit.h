// The stages one audit is made of, shared by a project's audit and the case suite's: the base
// settings of every run, the compiler's call graph of a set of units, and one finished run of
// the generator read back and judged.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "model/call_judge.h"
#include "model/report.h"
#include "model/truth.h"
#include "readers/configuration.h"
#include "runs/doxygen_run.h"
#include "runs/truth_compile.h"

namespace audit {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start);

// The resident high-water mark of this process so far.
long own_peak_memory_kib();

// A C or C++ source file, by its name.
bool is_source(const std::filesystem::path& p);

// `path` lies inside `root` (not `root` itself).
bool under(const std::filesystem::path& path, const std::filesystem::path& root);

// The settings under every configuration: `root` as the generator's input (recursive, the C and
// C++ file patterns, `excluded` left out), the graphs on, HTML and XML out, graph sources kept.
configuration::setting_map common_base(const std::filesystem::path& root,
                                       const std::vector<std::filesystem::path>& excluded);

// What every run's edges are judged by: the compiler's call graph and the sources.
struct judging {
  truth::program truth;
  call_judge::context context;
};

// The compiled units read into `by`: each that compiled into the truth, each that did not into
// `not_compiled` ("FILE: the first error lines") and the files the judge leaves alone. Also reads
// the sources the truth names. False where no unit compiled.
bool read_truth(const std::vector<truth_compile::unit>& units, const std::filesystem::path& root,
                judging& by, std::vector<std::string>& not_compiled);

// The time and memory reading and judging took, over all runs.
struct stage_clock {
  double reading = 0, judging = 0;
  long reading_memory = 0, judging_memory = 0;
};

// Reads one finished run in `directory` back into a row. A run counts only where the generator
// took every setting asked of it; otherwise it ran some other configuration. `has_structure`:
// judge zib's six calls too.
report::row read_run(const std::string& name, const std::filesystem::path& directory,
                     const configuration::setting_map& asked, const doxygen_run::outcome& run,
                     const judging& by, bool has_structure, stage_clock& clock);

}  // namespace audit
