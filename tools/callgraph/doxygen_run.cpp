/*
 * Runs the generator in child processes and reads back what it wrote. run_all gives each request a
 * fresh directory with a Doxyfile, has start fork a child there, and maps each pid to its
 * request's index, so outcomes keep the order of the requests whichever child ends first. A
 * child's output goes to doxygen.log in its directory; log_of returns that text for the functions
 * that pick lines out of it. run_all waits for any child of the process, so a child started
 * elsewhere during a run would be reaped here and its status dropped.
 */
#include "doxygen_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "file_text.h"

namespace doxygen_run {

namespace {

namespace fs = std::filesystem;

// A hit counts only when no letter, digit or underscore touches it: DOT is not found in HAVE_DOT,
// because an underscore comes before it. After a rejected hit the search resumes one character on,
// so a later whole word in the same line is still found.
bool mentions_word(const std::string& line, const std::string& word) {
  for (std::size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1)) {
    auto part_of_name = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    bool starts = at == 0 || !part_of_name(line[at - 1]);
    bool ends = at + word.size() == line.size() || !part_of_name(line[at + word.size()]);
    if (starts && ends) return true;
  }
  return false;
}

// Starts the generator in `directory` with its output in doxygen.log. -1 when it cannot start.
pid_t start(const std::string& doxygen, const fs::path& directory) {
  pid_t pid = fork();
  // The parent, or a failed fork with -1, leaves here; everything below runs in the child and must
  // end in exec or _exit, or a second copy of the caller would carry on.
  if (pid != 0) return pid;
  int log = open((directory / "doxygen.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int nothing = open("/dev/null", O_RDONLY);
  if (log < 0 || nothing < 0 || chdir(directory.c_str()) != 0) _exit(126);
  // With /dev/null as its input, a generator that reads gets end of file instead of waiting on the
  // terminal.
  dup2(nothing, STDIN_FILENO);
  dup2(log, STDOUT_FILENO);
  dup2(log, STDERR_FILENO);
  execlp(doxygen.c_str(), doxygen.c_str(), "Doxyfile", static_cast<char*>(nullptr));
  // Reached only when exec failed. The reason goes to the log, where run_all finds it as the last
  // line and adds it to the message with status 127.
  const char* why = std::strerror(errno);
  (void)!write(STDERR_FILENO, why, std::strlen(why));
  _exit(127);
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
  std::string version;
  int output[2];
  if (pipe(output) == 0) {
    pid_t pid = fork();
    if (pid == 0) {
      int nothing = open("/dev/null", O_RDWR);
      dup2(nothing, STDIN_FILENO);
      dup2(output[1], STDOUT_FILENO);
      dup2(nothing, STDERR_FILENO);
      execlp(doxygen.c_str(), doxygen.c_str(), "--version", static_cast<char*>(nullptr));
      _exit(127);
    }
    // The parent's write end has to be closed before reading: read reports end of file only once
    // no write end is open, so the loop below would otherwise never finish.
    close(output[1]);
    char buffer[128];
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;)
      version.append(buffer, static_cast<std::size_t>(n));
    close(output[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
  while (!version.empty() && (version.back() == '\n' || version.back() == ' ')) version.pop_back();
  // A failed pipe, fork or exec leaves the text empty, since the child's error output is
  // discarded, and so ends as the unknown version.
  return "doxygen " + (version.empty() ? std::string("of unknown version") : version);
}

std::string log_of(const std::string& directory) {
  return file_text((fs::path(directory) / "doxygen.log").string());
}

int error_lines(const std::string& log) {
  int errors = 0;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("error:", 0) == 0 || line.find(": error:") != std::string::npos) ++errors;
  return errors;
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
    // Both kinds are tried on each line. The sample line above gives caller false, the name
    // UPPER_ROUTINE and the whole line as its text.
    for (bool caller : {false, true}) {
      std::string opening = caller ? "Caller graph for '" : "Call graph for '";
      std::size_t start = line.find(opening);
      if (start == std::string::npos || (start > 0 && line[start - 1] != ' ')) continue;
      start += opening.size();
      // The name ends at the quote followed by "not generated", not at the first quote, so a name
      // that contains a quote stays whole.
      std::size_t end = line.find("' not generated", start);
      if (end != std::string::npos) graphs.push_back({caller, line.substr(start, end - start), line});
    }
  }
  return graphs;
}

std::vector<outcome> run_all(const std::vector<request>& requests, const std::string& doxygen,
                             int jobs) {
  std::vector<outcome> outcomes(requests.size());
  std::map<pid_t, std::size_t> running;
  std::size_t next = 0;
  while (next < requests.size() || !running.empty()) {
    // A jobs value of zero or less counts as one; otherwise nothing would start and the outer loop
    // would spin.
    while (next < requests.size() && static_cast<int>(running.size()) < std::max(jobs, 1)) {
      const request& r = requests[next];
      fs::path directory(r.directory);
      std::error_code ignored;
      // Clearing the directory keeps a log or page of an earlier run from being taken for this
      // one's.
      fs::remove_all(directory, ignored);
      fs::create_directories(directory);
      configuration::setting_map settings = r.settings;
      // The path is made absolute because the child changes into the directory before the
      // generator reads it; a relative path would be resolved from there.
      settings["OUTPUT_DIRECTORY"] = fs::absolute(directory).string();
      // The temporary stream closes at the end of this statement, so the file is complete before
      // the child starts.
      std::ofstream(directory / "Doxyfile") << configuration::doxyfile_text(settings);
      pid_t pid = start(doxygen, directory);
      if (pid < 0) outcomes[next].not_run = std::string("cannot start: ") + std::strerror(errno);
      else running[pid] = next;
      ++next;
    }
    // Empty here means that no requests are left and no child is running, so there is nothing to
    // wait for and the outer loop ends.
    if (running.empty()) continue;
    int status = 0;
    pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) {
      if (errno == EINTR) continue;
      break;
    }
    auto found = running.find(pid);
    if (found == running.end()) continue;
    std::size_t index = found->second;
    running.erase(found);
    // Only a normal exit with status 0 counts as having run; another status or a signal is
    // reported with the last non-empty line of that request's log.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      outcomes[index].ran = true;
    } else {
      std::string log = log_of(requests[index].directory);
      outcomes[index].not_run =
          (WIFEXITED(status) ? "the generator exited with status " +
                                   std::to_string(WEXITSTATUS(status))
                             : "the generator was killed by signal " +
                                   std::to_string(WTERMSIG(status))) +
          ": " + last_line(log);
    }
  }
  return outcomes;
}

}  // namespace doxygen_run
