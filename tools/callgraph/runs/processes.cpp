#include "runs/processes.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <thread>

namespace processes {

namespace {

// The pointers lead into the strings of `arguments`, which must outlive the result and stay
// unchanged. The null at the end is what the exec family takes as the end of the list.
std::vector<char*> argv_of(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// The one type the language lets a handler write, beside lock-free atomics; volatile so that the
// polling loops read it afresh. Nothing here sets it back to 0, so a stop once asked for stays
// asked for.
volatile std::sig_atomic_t stop_signal = 0;

// Async-signal-safe: it only records the signal; the runs see it between their waits.
extern "C" void on_stop_signal(int signal) { stop_signal = signal; }

// The running children, by process: each leads a process group of its own, so the generator's
// dot processes and a compiler's cc1plus end with it.
struct child {
  pid_t pid;
  std::string what;  // "doxygen (OUT/full)"
};

// Starts `c` in a process group of its own, its descriptors and folder as asked, without copying
// this process's memory (posix_spawn), however large it is. Where the program cannot be
// started, says why in its output and gives -1.
pid_t spawn(const command& c, int output_fd = -1, bool errors_dropped = false) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO,
                                   c.input.empty() ? "/dev/null" : c.input.c_str(), O_RDONLY, 0);
  if (output_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, output_fd, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                     c.output.empty() ? "/dev/null" : c.output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  if (errors_dropped)
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  else if (output_fd < 0 && !c.error_output.empty())
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, c.error_output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  else
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  if (!c.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, c.directory.c_str());
  // A process group of its own; the signals this process handles back at their defaults, and
  // none blocked.
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, s);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  // The environment: this process's, with the command's own settings over it.
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    std::string setting = *e;
    std::string name = setting.substr(0, setting.find('='));
    if (std::none_of(c.environment.begin(), c.environment.end(), [&](const std::string& own) {
          return own.substr(0, own.find('=')) == name;
        }))
      environment.push_back(setting);
  }
  environment.insert(environment.end(), c.environment.begin(), c.environment.end());
  std::vector<char*> envp = argv_of(environment);
  std::vector<char*> argv = argv_of(c.arguments);
  pid_t pid = -1;
  int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // Before it has started a child of its own, so its children are as nice.
  if (error == 0 && c.niceness > 0) setpriority(PRIO_PROCESS, static_cast<id_t>(pid), c.niceness);
  if (error == 0) return pid;
  if (output_fd < 0 && !c.output.empty()) {
    int out = open(c.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out >= 0) {
      std::string line = c.arguments.front() + ": " + std::strerror(error) + "\n";
      (void)!write(out, line.data(), line.size());
      close(out);
    }
  }
  errno = error;
  return -1;
}

// The program a command runs first, as a command of its own.
command first_of(const command& c) {
  command first = c;
  first.arguments = c.first;
  first.output = c.first_output.empty() ? c.output : c.first_output;
  first.error_output.clear();
  first.first.clear();
  return first;
}

// Ends every running child's process group: asked to end, then, after a grace, made to; and
// waits for each. Then says what was cut short by throwing `stopped`.
[[noreturn]] void stop_all(std::map<pid_t, std::size_t>& running, const std::vector<command>& commands) {
  int signal = stop_signal;
  std::vector<std::string> cut_short;
  for (const auto& [pid, index] : running) {
    kill(-pid, SIGTERM);
    const command& c = commands[index];
    cut_short.push_back(c.arguments.empty() ? "?" : c.arguments.front() + " in " + c.directory);
  }
  // Its own children alone: another batch's are that batch's to wait for.
  auto reap = [&](int options) {
    for (auto at = running.begin(); at != running.end();) {
      pid_t pid = waitpid(at->first, nullptr, options);
      at = pid == at->first || (pid < 0 && errno != EINTR) ? running.erase(at) : std::next(at);
    }
  };
  for (int tick = 0; tick < 100 && !running.empty(); ++tick) {
    reap(WNOHANG);
    if (!running.empty()) usleep(50000);
  }
  for (const auto& [pid, index] : running) kill(-pid, SIGKILL);
  while (!running.empty()) reap(0);
  throw stopped(signal, cut_short);
}

}  // namespace

stopped::stopped(int signal, std::vector<std::string> cut_short)
    : signal(signal), cut_short(std::move(cut_short)) {}

const char* stopped::what() const noexcept { return "stopped by a signal"; }

void handle_stop_signals() {
  for (int s : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action {}, before {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a wait ends at once
    // A signal the parent had ignored (nohup) stays ignored.
    if (sigaction(s, &action, &before) == 0 && before.sa_handler == SIG_IGN)
      sigaction(s, &before, nullptr);
  }
}

int stop_requested() { return stop_signal; }

void stop_if_asked() {
  std::map<pid_t, std::size_t> none;
  // With nothing running there is nothing to wait for, so this throws at once with an empty
  // `cut_short`.
  if (stop_signal) stop_all(none, {});
}

std::vector<finished> run_all(const std::vector<command>& commands, int jobs,
                              const std::function<void(std::size_t)>& progress) {
  // The type of `progress` picks the overload that is told a count, not the one that takes a
  // `batch_state`.
  return run_all(commands, jobs, progress, {});
}

long memory_available_kib() {
  std::ifstream in("/proc/meminfo");
  for (std::string name; in >> name;) {
    long value = 0;
    in >> value;
    if (name == "MemAvailable:") return value;
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return 0;
}

namespace {

using ended_batch = std::function<bool(std::size_t, const finished&)>;
using clock = std::chrono::steady_clock;

// A command past its time limit is asked to end; its end is then read as any other.
void end_overdue(const std::map<pid_t, std::size_t>& running, const std::vector<command>& commands,
                 const std::vector<clock::time_point>& started, std::vector<finished>& results) {
  for (const auto& [pid, index] : running)
    if (commands[index].time_limit > 0 && !results[index].timed_out &&
        std::chrono::duration<double>(clock::now() - started[index]).count() > commands[index].time_limit) {
      results[index].timed_out = true;
      kill(-pid, SIGTERM);
    }
}

// Whether it ran, and otherwise why not, from its wait status; a reason already given stays.
void said_how_it_ended(int status, finished& f) {
  if (!f.why.empty()) f.ran = false;
  else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) f.ran = true;
  else if (WIFEXITED(status)) f.why = "exited with status " + std::to_string(WEXITSTATUS(status));
  else f.why = "killed by signal " + std::to_string(WTERMSIG(status));
}

// A batch's children, each end seen as it comes (a descriptor of each child, polled), and only
// its own: a batch run inside another's (a probe while the generator runs) takes none of the
// other's ends.
class own_children {
 public:
  own_children() = default;
  own_children(const own_children&) = delete;
  own_children& operator=(const own_children&) = delete;
  ~own_children() {
    for (const auto& [pid, fd] : fds_)
      if (fd >= 0) close(fd);
  }

  // A child with no descriptor (-1: a kernel without them) is looked at every 10 ms instead. By
  // the system call: the C library's wrapper is not declared for C++ in every version.
  void add(pid_t pid) { fds_[pid] = static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

  void remove(pid_t pid) {
    auto at = fds_.find(pid);
    if (at == fds_.end()) return;
    if (at->second >= 0) close(at->second);
    fds_.erase(at);
  }

  // A child that has ended, waited for, within `ms`; 0 where none has, -1 where a signal came.
  pid_t next_ended(int ms, int& status, rusage& usage) {
    std::vector<pollfd> polled;
    for (const auto& [pid, fd] : fds_)
      if (fd >= 0) polled.push_back({fd, POLLIN, 0});
    if (polled.size() < fds_.size()) ms = std::min(ms, 10);
    if (poll(polled.data(), polled.size(), ms) < 0 && errno == EINTR) return -1;
    for (const auto& [pid, fd] : fds_)
      if (pid_t ended = wait4(pid, &status, WNOHANG, &usage); ended == pid) return pid;
    return 0;
  }

 private:
  std::map<pid_t, int> fds_;
};

std::vector<finished> run_batch(const std::vector<command>& firsts, const std::function<std::vector<command>(int)>& more,
                                int jobs, const std::function<void(const batch_state&)>& watch,
                                const ended_batch& ended) {
  std::vector<command> commands = firsts;
  std::vector<finished> results(commands.size());
  std::map<pid_t, std::size_t> running;
  own_children children;
  std::vector<clock::time_point> started(commands.size());
  std::vector<bool> in_first(commands.size(), false);  // its first program runs
  // What `more` runs itself takes the slots the first commands leave free, or, where they leave
  // none, all of them before the first start.
  int first_slots = 0;
  for (const command& c : firsts) first_slots += std::max(c.slots, 1);
  auto add_more = [&](int free) {
    std::vector<command> later = more(free);
    commands.insert(commands.end(), later.begin(), later.end());
    results.resize(commands.size());
    started.resize(commands.size());
    in_first.resize(commands.size(), false);
  };
  bool more_owed = static_cast<bool>(more);
  if (more_owed && first_slots >= std::max(jobs, 1)) {
    add_more(std::max(jobs, 1));
    more_owed = false;
  }
  clock::time_point begun = clock::now();
  auto since_begun = [&] { return std::chrono::duration<double>(clock::now() - begun).count(); };
  std::size_t next = 0, done = 0;
  int busy = 0;  // the slots the running commands take
  long available = memory_available_kib(), reserved = 0;  // the memory they are expected to take
  auto fits = [&](const command& c) {
    return running.empty() || (busy + std::max(c.slots, 1) <= std::max(jobs, 1) &&
                               (c.memory_kib <= 0 || available <= 0 || reserved + c.memory_kib <= available));
  };
  bool ending = false;
  auto tell = [&] {
    if (!watch) return;
    batch_state state{done, {}, since_begun()};
    for (const auto& [pid, index] : running) state.running.push_back(index);
    std::sort(state.running.begin(), state.running.end());
    watch(state);
  };
  while (next < commands.size() || !running.empty() || more_owed) {
    if (stop_signal) stop_all(running, commands);
    while (next < commands.size() && fits(commands[next])) {
      if (ending) {
        results[next].why = "not started: the batch was ended";
        ++done;
        ++next;
        continue;
      }
      const command& c = commands[next];
      in_first[next] = !c.first.empty();
      pid_t pid = c.arguments.empty() ? -1 : in_first[next] ? spawn(first_of(c)) : spawn(c);
      if (pid < 0) {
        results[next].why = std::string("cannot start: ") + std::strerror(errno);
        ++done;
      } else {
        running[pid] = next;
        children.add(pid);
        busy += std::max(commands[next].slots, 1);
        reserved += std::max(commands[next].memory_kib, 0L);
        started[next] = clock::now();
      }
      ++next;
    }
    if (more_owed) {
      more_owed = false;
      try {
        add_more(std::max(jobs, 1) - first_slots);
      } catch (const stopped& inside) {
        // What the batch inside cut short, and every command of this one.
        try {
          stop_all(running, commands);
        } catch (stopped& all) {
          all.cut_short.insert(all.cut_short.end(), inside.cut_short.begin(), inside.cut_short.end());
          throw all;
        }
      } catch (...) {
        for (const auto& [pid, index] : running) kill(-pid, SIGTERM);
        for (const auto& [pid, index] : running)
          while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
          }
        throw;
      }
      continue;
    }
    if (running.empty()) continue;
    int status = 0;
    rusage usage{};
    // Waits a second at most, so the progress line's clock goes on during a long run.
    pid_t pid = 0;
    for (int tick = 0; tick < 20 && pid == 0 && !stop_signal; ++tick) pid = children.next_ended(50, status, usage);
    if (pid <= 0) {
      if (pid == 0) end_overdue(running, commands, started, results);
      tell();
      continue;
    }
    children.remove(pid);
    auto found = running.find(pid);
    if (found == running.end()) continue;
    std::size_t index = found->second;
    running.erase(found);
    finished& f = results[index];
    f.peak_memory_kib = std::max(f.peak_memory_kib, static_cast<long>(usage.ru_maxrss));
    if (in_first[index]) {
      in_first[index] = false;
      bool well = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      // The command itself, in the slot its first program held.
      if (pid_t then = well && !stop_signal ? spawn(commands[index]) : -1; then > 0) {
        running[then] = index;
        children.add(then);
        continue;
      }
      // Else its first program's end is the command's.
      if (well) f.why = std::string("cannot start: ") + std::strerror(errno);
    }
    busy -= std::max(commands[index].slots, 1);
    reserved -= std::max(commands[index].memory_kib, 0L);
    f.seconds = std::chrono::duration<double>(clock::now() - started[index]).count();
    f.ended_at = since_begun();
    said_how_it_ended(status, f);
    if (ended && !ending && ended(index, f)) {
      ending = true;
      for (const auto& [running_pid, other] : running) kill(-running_pid, SIGTERM);
    }
    ++done;
    tell();
  }
  return results;
}

}  // namespace

std::vector<finished> run_all(const std::vector<command>& commands, int jobs,
                              const std::function<void(std::size_t)>& progress,
                              const std::function<void(std::size_t, const finished&)>& ended) {
  auto count = [&](const batch_state& state) {
    if (progress) progress(state.done);
  };
  return run_batch(commands, {}, jobs, count, [&](std::size_t index, const finished& f) {
    if (ended) ended(index, f);
    return false;
  });
}

std::vector<finished> run_all(const std::vector<command>& commands, int jobs,
                              const std::function<void(const batch_state&)>& watch,
                              const std::function<void(std::size_t, const finished&)>& ended) {
  return run_all(commands, {}, jobs, watch, ended);
}

std::vector<finished> run_all(const std::vector<command>& commands,
                              const std::function<std::vector<command>(int)>& more, int jobs,
                              const std::function<void(const batch_state&)>& watch,
                              const std::function<void(std::size_t, const finished&)>& ended) {
  return run_batch(commands, more, jobs, watch, [&](std::size_t index, const finished& f) {
    if (ended) ended(index, f);
    return false;
  });
}

std::vector<finished> run_all_until(const std::vector<command>& commands, int jobs,
                                    const std::function<bool(std::size_t, const finished&)>& ended) {
  return run_batch(commands, {}, jobs, {}, ended);
}

namespace {

printed capture(const std::vector<std::string>& arguments, const std::string& directory,
                bool errors_dropped) {
  printed result;
  int output[2];
  // Close-on-exec keeps both ends of the pipe out of programs started meanwhile; one holding the
  // writing end would keep the reading below from ending.
  if (arguments.empty() || pipe2(output, O_CLOEXEC) != 0) return result;
  pid_t pid = spawn({arguments, directory, "", "", {}}, output[1], errors_dropped);
  // This process's copy of the writing end has to go before the reading starts, or the read would
  // never see the end of the output.
  close(output[1]);
  char buffer[4096];
  // Reads to the end before waiting: a child that fills the pipe blocks until it is read, so
  // waiting first could hang. An interrupted read is tried again and adds nothing.
  for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);)
    if (n > 0) result.text.append(buffer, static_cast<std::size_t>(n));
  close(output[0]);
  int status = 0;
  // Retried where a signal interrupts it, so the child is reaped and `status` is its own. A failed
  // start has no child to wait for and comes out as not run.
  while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.ran = pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

}  // namespace

printed run_for_output(const std::vector<std::string>& arguments, const std::string& directory) {
  return capture(arguments, directory, false);
}

std::string output_of(const std::vector<std::string>& arguments) {
  printed p = capture(arguments, "", true);
  // What a failing program printed is dropped, so an empty result can mean a failure or no output.
  return p.ran ? p.text : "";
}

std::string found_on_path(const std::string& program) {
  // A name with a slash is a path already and is checked as it stands, without a search.
  if (program.find('/') != std::string::npos)
    return access(program.c_str(), X_OK) == 0 ? program : "";
  const char* path = std::getenv("PATH");
  std::istringstream directories(path ? path : "");
  for (std::string directory; std::getline(directories, directory, ':');) {
    // An empty entry in PATH means the current folder: the middle one of "/bin::/usr/bin" gives
    // "./" and the name.
    std::string candidate = (directory.empty() ? std::string(".") : directory) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

int processors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  // The fallback where the affinity cannot be read; the library may answer 0 for unknown, which
  // becomes 1.
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace processes
