// Wall time of whole programs, run in turn round after round so that whatever else the machine
// does falls on all of them alike. Usage: interleaved ROUNDS PROGRAM...
// Prints one line per program: its path and its median wall time in microseconds.
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s ROUNDS PROGRAM...\n", argv[0]);
    return 2;
  }
  int rounds = std::atoi(argv[1]);
  std::vector<std::string> programs(argv + 2, argv + argc);
  std::vector<std::vector<double>> times(programs.size());

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

  for (int round = 0; round < rounds; ++round) {
    for (std::size_t turn = 0; turn < programs.size(); ++turn) {
      // Alternate the order too, so that no program always runs right after the same one.
      std::size_t i = round % 2 ? programs.size() - 1 - turn : turn;
      char* child_argv[] = {programs[i].data(), nullptr};
      auto start = std::chrono::steady_clock::now();
      pid_t pid;
      if (posix_spawn(&pid, child_argv[0], &actions, nullptr, child_argv, environ) != 0) {
        std::perror(child_argv[0]);
        return 1;
      }
      int status;
      waitpid(pid, &status, 0);
      auto end = std::chrono::steady_clock::now();
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", child_argv[0]);
        return 1;
      }
      times[i].push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
  }
  for (std::size_t i = 0; i < programs.size(); ++i) {
    std::vector<double>& t = times[i];
    std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
    std::printf("%s\t%.1f\n", programs[i].c_str(), t[t.size() / 2]);
  }
  return 0;
}
