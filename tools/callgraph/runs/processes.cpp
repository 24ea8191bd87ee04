#include "runs/processes.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace processes {

namespace {

std::vector<char*> argv_of(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// In the child: its descriptors and directory set, then the program. Never returns.
[[noreturn]] void become(const command& c) {
  int out = open(c.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int nothing = open(c.input.empty() ? "/dev/null" : c.input.c_str(), O_RDONLY | O_CLOEXEC);
  if (out < 0 || nothing < 0 || (!c.directory.empty() && chdir(c.directory.c_str()) != 0))
    _exit(126);
  for (const std::string& setting : c.environment) putenv(const_cast<char*>(setting.c_str()));
  dup2(nothing, STDIN_FILENO);
  dup2(out, STDOUT_FILENO);
  dup2(out, STDERR_FILENO);
  std::vector<char*> argv = argv_of(c.arguments);
  execvp(argv[0], argv.data());
  const char* why = std::strerror(errno);
  (void)!write(STDERR_FILENO, argv[0], std::strlen(argv[0]));
  (void)!write(STDERR_FILENO, ": ", 2);
  (void)!write(STDERR_FILENO, why, std::strlen(why));
  (void)!write(STDERR_FILENO, "\n", 1);
  _exit(127);
}

}  // namespace

std::vector<finished> run_all(const std::vector<command>& commands, int jobs,
                              const std::function<void(std::size_t)>& progress) {
  std::vector<finished> results(commands.size());
  std::map<pid_t, std::size_t> running;
  using clock = std::chrono::steady_clock;
  std::vector<clock::time_point> started(commands.size());
  clock::time_point begun = clock::now();
  std::size_t next = 0, done = 0;
  while (next < commands.size() || !running.empty()) {
    while (next < commands.size() && static_cast<int>(running.size()) < std::max(jobs, 1)) {
      pid_t pid = commands[next].arguments.empty() ? -1 : fork();
      if (pid == 0) become(commands[next]);
      if (pid < 0) {
        results[next].why = std::string("cannot start: ") + std::strerror(errno);
        ++done;
      } else {
        running[pid] = next;
        started[next] = clock::now();
      }
      ++next;
    }
    if (running.empty()) continue;
    int status = 0;
    rusage usage{};
    // Waits a second at a time, so the progress line's clock goes on during a long run.
    pid_t pid = wait4(-1, &status, progress ? WNOHANG : 0, &usage);
    if (pid == 0) {
      for (int tick = 0; tick < 20 && pid == 0; ++tick) {
        usleep(50000);
        pid = wait4(-1, &status, WNOHANG, &usage);
      }
      if (pid == 0) {
        progress(done);
        continue;
      }
    }
    if (pid < 0) {
      if (errno == EINTR) continue;
      break;
    }
    auto found = running.find(pid);
    if (found == running.end()) continue;
    std::size_t index = found->second;
    running.erase(found);
    finished& f = results[index];
    f.peak_memory_kib = usage.ru_maxrss;
    f.seconds = std::chrono::duration<double>(clock::now() - started[index]).count();
    f.ended_at = std::chrono::duration<double>(clock::now() - begun).count();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) f.ran = true;
    else if (WIFEXITED(status)) f.why = "exited with status " + std::to_string(WEXITSTATUS(status));
    else f.why = "killed by signal " + std::to_string(WTERMSIG(status));
    if (progress) progress(++done);
  }
  return results;
}

std::string output_of(const std::vector<std::string>& arguments) {
  std::string text;
  int output[2];
  if (arguments.empty() || pipe(output) != 0) return text;
  pid_t pid = fork();
  if (pid == 0) {
    int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    dup2(nothing, STDERR_FILENO);
    std::vector<char*> argv = argv_of(arguments);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(output[1]);
  char buffer[4096];
  for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  close(output[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) text.clear();
  return text;
}

std::string found_on_path(const std::string& program) {
  if (program.find('/') != std::string::npos)
    return access(program.c_str(), X_OK) == 0 ? program : "";
  const char* path = std::getenv("PATH");
  std::istringstream directories(path ? path : "");
  for (std::string directory; std::getline(directories, directory, ':');) {
    std::string candidate = (directory.empty() ? std::string(".") : directory) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

}  // namespace processes
