/*
 * Turns each request into a folder with its own Doxyfile and a command that runs the generator on
 * it, then reads back how the run ended. Commands and outcomes are matched to requests by
 * position, so their order must be kept between preparing and collecting. The Doxyfile also
 * carries state: a marker on its first line records a run folder other than its own, which is read
 * back later.
 */
#include "runs/doxygen_run.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "base/atomic_file.h"
#include "base/removal.h"
#include "readers/file_text.h"
#include "runs/processes.h"

namespace doxygen_run {

namespace {

namespace fs = std::filesystem;

// The first line of a Doxyfile the generator runs elsewhere than its folder: where it runs.
constexpr char ran_in[] = "# callgraph_report runs the generator in ";

std::string last_line(const std::string& text) {
  std::istringstream in(text);
  std::string last;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) last = line;
  return last;
}

}  // namespace

std::string version_of(const std::string& doxygen) {
  std::string version = processes::output_of({doxygen, "--version"});
  while (!version.empty() && (version.back() == '\n' || version.back() == ' ')) version.pop_back();
  return "doxygen " + (version.empty() ? std::string("of unknown version") : version);
}

std::string log_of(const std::string& directory) {
  return file_text((fs::path(directory) / "doxygen.log").string());
}

// Relies on the marker being the very first text in the Doxyfile, as `prepare` writes it; a
// missing or unmarked file gives `directory`.
std::string working_directory_of(const std::string& directory) {
  std::string text = file_text((fs::path(directory) / "Doxyfile").string());
  if (text.rfind(ran_in, 0) != 0) return directory;
  return text.substr(std::strlen(ran_in), text.find('\n') - std::strlen(ran_in));
}

std::vector<processes::command> prepare(const std::vector<request>& requests,
                                        const std::string& doxygen) {
  std::vector<processes::command> commands;
  for (const request& r : requests) {
    fs::path directory(r.directory);
    std::error_code failed;
    removal::remove_later(directory);
    fs::create_directories(directory, failed);
    configuration::setting_map settings = r.settings;
    fs::path absolute = fs::absolute(directory, failed);
    // Absolute, as the generator may run in another folder, where a relative path would lead
    // elsewhere.
    settings["OUTPUT_DIRECTORY"] = absolute.string();
    if (r.dot_threads > 0) settings["DOT_NUM_THREADS"] = std::to_string(r.dot_threads);
    std::string text = r.working_directory.empty() ? "" : std::string(ran_in) + r.working_directory + "\n";
    // The user's text goes before the settings, since doxygen lets a later assignment with =
    // replace an earlier one.
    text += r.text;
    if (!r.text.empty()) text += "\n# Set by callgraph_report for the audit:\n";
    std::string run_in = r.working_directory.empty() ? directory.string() : r.working_directory;
    std::string log = (directory / "doxygen.log").string();
    // A failed write still adds a command, so that the commands stay in step with the requests.
    // The reason is passed as an argument, not pasted into the script, so the shell does not
    // interpret it.
    if (step::status written = atomic_file::write(directory / "Doxyfile", text + configuration::doxyfile_text(settings));
        !written) {
      // The run fails as a run does, its log saying why.
      commands.push_back({{"sh", "-c", "printf '%s\\n' \"$1\"; exit 1", "sh", written.why()}, run_in, log, "", {}});
      continue;
    }
    commands.push_back({{doxygen, (absolute / "Doxyfile").string()}, run_in, log, "", {}});
    commands.back().slots = std::max(r.dot_threads, 1);
  }
  return commands;
}

// With 8 jobs and 3 runs, 3 go at once and each gets 8 / 3 = 2; with 20 runs, 8 go at once and
// each gets 1. Where `others` takes up all the jobs, the result is still 1.
int dot_threads_for(int jobs, std::size_t runs, int others) {
  if (runs == 0) return 1;
  int at_once = static_cast<int>(std::min<std::size_t>(runs, static_cast<std::size_t>(std::max(jobs - others, 1))));
  return std::max(1, (jobs - others) / at_once);
}

std::vector<outcome> outcomes_of(const std::vector<request>& requests,
                                 const std::vector<processes::finished>& finished) {
  std::vector<outcome> outcomes(requests.size());
  // Requests without a finished entry keep the default outcome: not run, with no reason given.
  for (std::size_t i = 0; i < requests.size() && i < finished.size(); ++i) {
    outcomes[i].ran = finished[i].ran;
    outcomes[i].peak_memory_kib = finished[i].peak_memory_kib;
    if (!finished[i].ran)
      outcomes[i].not_run = "the generator " + finished[i].why + ": " +
                            last_line(log_of(requests[i].directory));
  }
  return outcomes;
}

std::vector<outcome> run_all(const std::vector<request>& requests, const std::string& doxygen,
                             int jobs, const std::function<void(std::size_t)>& progress) {
  // A copy, so that only requests with no thread count of their own get an even share.
  std::vector<request> bounded = requests;
  for (request& r : bounded)
    if (r.dot_threads == 0) r.dot_threads = dot_threads_for(jobs, requests.size());
  return outcomes_of(requests, processes::run_all(prepare(bounded, doxygen), jobs, progress));
}

}  // namespace doxygen_run
