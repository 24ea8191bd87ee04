// The runs: one generator process per configuration, each in a directory of its own with its own
// Doxyfile and log, as many at once as there are processors.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "readers/configuration.h"
#include "runs/processes.h"

namespace doxygen_run {

struct request {
  std::string directory;  // emptied, then holds Doxyfile, doxygen.log, html/ and xml/
  configuration::setting_map settings;
  // A configuration of the user's: its text, written as it is before `settings`, and the folder
  // the generator runs in, from which its relative paths are taken; empty: `directory`.
  std::string text = "";
  std::string working_directory = "";
  // Above 0: how many graphviz runs it starts at once (DOT_NUM_THREADS), which its command
  // counts as the processes it keeps busy.
  int dot_threads = 0;
};

// The graphviz runs each of `runs` generators at once may start within `jobs` processes, where
// `others` processes run beside them: at least one.
int dot_threads_for(int jobs, std::size_t runs, int others = 0);

struct outcome {
  bool ran = false;
  std::string not_run;       // why the generator failed
  long peak_memory_kib = 0;  // the generator's resident high-water mark
};

// "doxygen 1.9.4": the generator's name and the version it reports.
std::string version_of(const std::string& doxygen);

// The generator's run of each request, made ready (its folder emptied, its Doxyfile written)
// but not run, so that it can run beside other work.
std::vector<processes::command> prepare(const std::vector<request>& requests,
                                        const std::string& doxygen);

// What each request's run came to, once the commands `prepare` gave have run.
std::vector<outcome> outcomes_of(const std::vector<request>& requests,
                                 const std::vector<processes::finished>& finished);

// Runs every request with `doxygen`, at most `jobs` at a time; one outcome per request.
// `progress`, where given, is told how many have ended after each one does.
std::vector<outcome> run_all(const std::vector<request>& requests, const std::string& doxygen,
                             int jobs, const std::function<void(std::size_t)>& progress = {});

// Readers of a run's log.

// The generator's output of the run in `directory`, its doxygen.log.
std::string log_of(const std::string& directory);

// The folder the generator ran in for the run in `directory`, as its Doxyfile says; `directory`
// where it ran there.
std::string working_directory_of(const std::string& directory);

}  // namespace doxygen_run
