/*
 * Picks facts out of the generator's log by matching plain text, one line at a time. The free
 * functions each take the whole log as a string and keep nothing between calls. `drawing` instead
 * keeps its place in a file that grows: `read_on` fetches the new bytes and cuts them into lines,
 * and `take` turns each complete line into the progress that the accessors return.
 */
#include "readers/generator_log.h"

#include <cctype>
#include <cstdio>
#include <sstream>

#include "base/source_tokens.h"

namespace generator_log {

namespace {

// The word counts only with its colon, and either at the start of the line or after a colon and a
// space: "a.cpp:3: warning: x" says "warning", "no warning: x" does not.
bool says(const std::string& line, const char* what) {
  std::string word = std::string(what) + ":";
  return line.rfind(word, 0) == 0 || line.find(": " + word) != std::string::npos;
}

}  // namespace

int error_lines(const std::string& log) {
  int errors = 0;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("error:", 0) == 0 || line.find(": error:") != std::string::npos) ++errors;
  return errors;
}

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
    // Reading goes on to the end of the log, since an error may come after many warnings and then
    // replaces them in the result.
    if (says(line, "error") && errors.size() < most) errors.push_back(line);
    else if (says(line, "warning") && warnings.size() < most) warnings.push_back(line);
  }
  return errors.empty() ? warnings : errors;
}

std::vector<std::string> lines_mentioning(const std::string& log, const std::string& setting) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    if (source_tokens::names_word(line, setting)) lines.push_back(line);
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

void drawing::read_on() {
  // Binary mode keeps `offset_` a plain count of bytes, which the seek relies on.
  std::FILE* log = std::fopen(path_.c_str(), "rb");
  if (!log) return;
  if (std::fseek(log, static_cast<long>(offset_), SEEK_SET) == 0) {
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, log)) > 0;) {
      offset_ += got;
      partial_.append(buffer, got);
      std::size_t start = 0;
      for (std::size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1)
        take(partial_.substr(start, end - start));
      // What follows the last newline waits for more: "Running dot for gr" is held until the rest
      // of its line arrives.
      partial_.erase(0, start);
    }
  }
  std::fclose(log);
}

void drawing::take(const std::string& line) {
  if (line.rfind("Generating call graph for ", 0) == 0 || line.rfind("Generating caller graph for ", 0) == 0) {
    ++sources_;
    return;
  }
  static const std::string running = "Running dot for graph ";
  if (line == "Running dot...") begun_ = true;
  if (line.rfind(running, 0) != 0) return;
  begun_ = true;
  unsigned long long n = 0, of = 0;
  // Parsed into locals first, so that a line without both numbers leaves the earlier counts alone;
  // "3/60" gives 3 drawn of 60.
  if (std::sscanf(line.c_str() + running.size(), "%llu/%llu", &n, &of) == 2) {
    drawn_ = static_cast<std::size_t>(n);
    all_ = static_cast<std::size_t>(of);
  }
}

}  // namespace generator_log
