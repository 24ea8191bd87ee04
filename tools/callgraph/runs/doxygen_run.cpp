#include "runs/doxygen_run.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "base/atomic_file.h"
#include "readers/file_text.h"
#include "runs/processes.h"

namespace doxygen_run {

namespace {

namespace fs = std::filesystem;

// The first line of a Doxyfile the generator runs elsewhere than its folder: where it runs.
constexpr char ran_in[] = "# callgraph_report runs the generator in ";

bool mentions_word(const std::string& line, const std::string& word) {
  for (std::size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1)) {
    auto part_of_name = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    bool starts = at == 0 || !part_of_name(line[at - 1]);
    bool ends = at + word.size() == line.size() || !part_of_name(line[at + word.size()]);
    if (starts && ends) return true;
  }
  return false;
}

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

std::string working_directory_of(const std::string& directory) {
  std::string text = file_text((fs::path(directory) / "Doxyfile").string());
  if (text.rfind(ran_in, 0) != 0) return directory;
  return text.substr(std::strlen(ran_in), text.find('\n') - std::strlen(ran_in));
}

int error_lines(const std::string& log) {
  int errors = 0;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("error:", 0) == 0 || line.find(": error:") != std::string::npos) ++errors;
  return errors;
}

namespace {

bool says(const std::string& line, const char* what) {
  std::string word = std::string(what) + ":";
  return line.rfind(word, 0) == 0 || line.find(": " + word) != std::string::npos;
}

}  // namespace

int warning_lines(const std::string& log) {
  int warnings = 0;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) warnings += says(line, "warning");
  return warnings;
}

std::vector<std::string> first_complaints(const std::string& log, std::size_t most) {
  std::vector<std::string> errors, warnings;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (says(line, "error") && errors.size() < most) errors.push_back(line);
    else if (says(line, "warning") && warnings.size() < most) warnings.push_back(line);
  }
  return errors.empty() ? warnings : errors;
}

std::vector<std::string> lines_mentioning(const std::string& log, const std::string& setting) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    if (mentions_word(line, setting)) lines.push_back(line);
  return lines;
}

std::vector<skipped_graph> skipped_graphs(const std::string& log) {
  // warning: Call graph for 'UPPER_ROUTINE' not generated, too many nodes (4), threshold is 3. ...
  std::vector<skipped_graph> graphs;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    for (bool caller : {false, true}) {
      std::string opening = caller ? "Caller graph for '" : "Call graph for '";
      std::size_t start = line.find(opening);
      if (start == std::string::npos || (start > 0 && line[start - 1] != ' ')) continue;
      start += opening.size();
      std::size_t end = line.find("' not generated", start);
      if (end != std::string::npos) graphs.push_back({caller, line.substr(start, end - start), line});
    }
  }
  return graphs;
}

std::vector<processes::command> prepare(const std::vector<request>& requests,
                                        const std::string& doxygen) {
  std::vector<processes::command> commands;
  for (const request& r : requests) {
    fs::path directory(r.directory);
    std::error_code failed;
    fs::remove_all(directory, failed);
    fs::create_directories(directory, failed);
    configuration::setting_map settings = r.settings;
    fs::path absolute = fs::absolute(directory, failed);
    settings["OUTPUT_DIRECTORY"] = absolute.string();
    std::string text = r.working_directory.empty() ? "" : std::string(ran_in) + r.working_directory + "\n";
    text += r.text;
    if (!r.text.empty()) text += "\n# Set by callgraph_report for the audit:\n";
    std::string run_in = r.working_directory.empty() ? directory.string() : r.working_directory;
    std::string log = (directory / "doxygen.log").string();
    if (step::status written = atomic_file::write(directory / "Doxyfile", text + configuration::doxyfile_text(settings));
        !written) {
      // The run fails as a run does, its log saying why.
      commands.push_back({{"sh", "-c", "printf '%s\\n' \"$1\"; exit 1", "sh", written.why()}, run_in, log, "", {}});
      continue;
    }
    commands.push_back({{doxygen, (absolute / "Doxyfile").string()}, run_in, log, "", {}});
  }
  return commands;
}

std::vector<outcome> outcomes_of(const std::vector<request>& requests,
                                 const std::vector<processes::finished>& finished) {
  std::vector<outcome> outcomes(requests.size());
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
  return outcomes_of(requests, processes::run_all(prepare(requests, doxygen), jobs, progress));
}

}  // namespace doxygen_run
