// Many child processes, at most so many at a time: the generator's runs and the compiler's. Each
// child's output goes to a file of its own; what it cost is read back from the system.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace processes {

struct command {
  std::vector<std::string> arguments;  // the program, found on PATH, then its arguments
  std::string directory;               // where it runs
  std::string output;                  // standard output and standard error go here
  std::string input;                   // standard input comes from here; empty: nothing
  std::vector<std::string> environment;  // NAME=VALUE set on top of this process's own
};

struct finished {
  bool ran = false;         // started and exited with status 0
  std::string why;          // otherwise: "exited with status 1", "killed by signal 9", ...
  long peak_memory_kib = 0;  // its resident high-water mark
  double seconds = 0;        // from its start to its end, on the wall clock
  double ended_at = 0;       // its end, in seconds since the batch began
};

// Runs every command, at most `jobs` at once; `done` (may be empty) is told after each one ends
// how many have. Never throws; a command that cannot start says so in its `why`.
std::vector<finished> run_all(const std::vector<command>& commands, int jobs,
                              const std::function<void(std::size_t done)>& progress = {});

// What a program prints on standard output, run with no input and its errors dropped; empty
// where it cannot run.
std::string output_of(const std::vector<std::string>& arguments);

// The full path of `program` on PATH; empty where it is not there.
std::string found_on_path(const std::string& program);

}  // namespace processes
