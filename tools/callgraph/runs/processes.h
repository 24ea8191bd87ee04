// Many child processes, at most so many at a time: the generator's runs and the compiler's. Each
// child's output goes to a file of its own; what it cost is read back from the system.
#pragma once

#include <exception>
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
  double time_limit = 0;  // above 0: the seconds after which it is asked to end (SIGTERM)
  int niceness = 0;       // above 0: it yields the processors to the others by so much
  // The processes it keeps busy at once, of a batch's `jobs`: a generator with its graphviz runs.
  int slots = 1;
  // Above 0: the memory it is expected to take at its peak. It starts only where those running
  // leave that much of what the machine had available when the batch began, or runs alone.
  long memory_kib = 0;
  // A program run first in the same folder and slot, its output and errors to `first_output`:
  // the command runs only where it ended well.
  std::vector<std::string> first = {};
  std::string first_output = "";
  std::string error_output = "";  // standard error apart from the output, here; empty: with it
};

// The memory the machine has available now (MemAvailable); 0 where it does not say.
long memory_available_kib();

struct finished {
  bool ran = false;         // started and exited with status 0
  std::string why;          // otherwise: "exited with status 1", "killed by signal 9", ...
  long peak_memory_kib = 0;  // its resident high-water mark
  double seconds = 0;        // from its start to its end, on the wall clock
  double ended_at = 0;       // its end, in seconds since the batch began
  bool timed_out = false;    // it was asked to end at its time limit
};

// Runs every command, in order, at most `jobs` slots of them at once (a command wider than
// `jobs` runs alone); `done` (may be empty) is told after each one ends
// how many have. Never throws; a command that cannot start says so in its `why`.
std::vector<finished> run_all(const std::vector<command>& commands, int jobs,
                              const std::function<void(std::size_t done)>& progress = {});

// The same, and `ended` told of each command (by its index) as soon as it has ended, while the
// others still run; it is called on this thread, between waits, so it should be quick.
std::vector<finished> run_all(const std::vector<command>& commands, int jobs,
                              const std::function<void(std::size_t done)>& progress,
                              const std::function<void(std::size_t index, const finished&)>& ended);

// How far a batch is, told about once a second and after each command ends: how many have ended,
// and which run now (by index).
struct batch_state {
  std::size_t done = 0;
  std::vector<std::size_t> running;
  double seconds = 0;  // since the batch began
};

// The same, `watch` told how far the batch is, for a line that names what runs.
std::vector<finished> run_all(const std::vector<command>& commands, int jobs,
                              const std::function<void(const batch_state&)>& watch,
                              const std::function<void(std::size_t index, const finished&)>& ended);

// The same, where `more` gives the commands that follow `commands`. It is called once, on this
// thread: as soon as those have started, given the slots they leave free for what it runs itself,
// or, where they leave none, before them and given all. So what takes long to prepare is
// prepared while the first run.
std::vector<finished> run_all(const std::vector<command>& commands,
                              const std::function<std::vector<command>(int free)>& more, int jobs,
                              const std::function<void(const batch_state&)>& watch,
                              const std::function<void(std::size_t index, const finished&)>& ended);

// The same, where `ended` may end the batch: told of each command as it ends, it says true to
// have those still running asked to end (SIGTERM) and those not yet started left out.
std::vector<finished> run_all_until(const std::vector<command>& commands, int jobs,
                                    const std::function<bool(std::size_t index, const finished&)>& ended);

// What a program prints on standard output, run with no input and its errors dropped; empty
// where it cannot run.
std::string output_of(const std::vector<std::string>& arguments);

// What a program prints on standard output and standard error together, run in `directory`
// with no input, and whether it exited with status 0.
struct printed {
  bool ran = false;
  std::string text;
};
printed run_for_output(const std::vector<std::string>& arguments, const std::string& directory);

// What is thrown where SIGINT, SIGTERM or SIGHUP asked the tool to stop, once every process
// it had started has ended: the signal and what it cut short.
struct stopped : std::exception {
  stopped(int signal, std::vector<std::string> cut_short);
  const char* what() const noexcept override;
  int signal;
  std::vector<std::string> cut_short;  // "doxygen in OUT/full", ...
};

// Makes SIGINT, SIGTERM and SIGHUP ask the runs to stop (but where they were ignored): every
// child's process group is then ended, waited for, and `stopped` thrown.
void handle_stop_signals();

// The signal that asked the tool to stop, or 0.
int stop_requested();

// Throws `stopped` where a signal asked the tool to stop; for the stages between runs.
void stop_if_asked();

// The full path of `program` on PATH; empty where it is not there.
std::string found_on_path(const std::string& program);

// The processors this process may run on: fewer than the machine's where a parent (taskset, a
// container's limit) narrowed them.
int processors();

}  // namespace processes
