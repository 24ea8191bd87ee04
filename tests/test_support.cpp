/*
 * Runs programs in child processes and collects their output, exit status or signal, and offers
 * small helpers for files and text. The process helpers are layered: a child is forked with its
 * standard error on a pipe, a program is started by an exec inside such a child, and waiting
 * drains the pipe before reaping. A started child therefore has to be waited for, which also
 * closes its pipe. Failing system calls in this layer throw with the errno number.
 */
#include "test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

namespace test_support {

std::string record(const std::string& text) {
  return " " + text + "\r\n";
}

const std::vector<std::string>& expected_records() {
  // The long messages break in mid-word: 79 characters and the leading blank of a record fill 80
  // columns.
  static const std::vector<std::string> records = {
      record("This FORTRAN90 program was designed to show a bug in the creation of call and c"),
      record("aller graphs in DOXYGEN."),
      record("UPPER_ROUTINE called"),
      record("LOWER_ROUTINE called"),
      record("LEVEL2INLOWER called"),
      record("ANOTHERLEVEL2 called"),
      record("LEVEL2INLOWER called"),
      record("LEVEL2INUPPER called"),
      record("If you let DOXYGEN make a call/caller graph of the program ZIB, some calls are "),
      record("ignored."),
  };
  return records;
}

std::string join(const std::vector<std::string>& records) {
  std::string all;
  for (const std::string& r : records) all += r;
  return all;
}

static void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::to_string(errno));
}

// The body runs in the child only; the parent gets the process id and the read end of the error
// pipe, which wait_for closes.
child start_child(const std::function<void()>& body, int standard_output) {
  int error_pipe[2];
  // Close-on-exec keeps the pipe's original descriptors out of the program; the copy made by dup2
  // does not inherit the flag, so standard error stays open.
  if (pipe2(error_pipe, O_CLOEXEC) != 0) fail("pipe2");
  pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    // A blocked signal mask and ignored signals both survive fork and exec, so they are reset for
    // the program to start with the defaults.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM}) signal(s, SIG_DFL);
    dup2(error_pipe[1], STDERR_FILENO);
    // A negative descriptor means the child runs with no standard output at all.
    if (standard_output < 0) close(STDOUT_FILENO);
    else if (standard_output != STDOUT_FILENO) dup2(standard_output, STDOUT_FILENO);
    body();
    // _exit skips the exit handlers and the stdio buffers copied from the parent, which would
    // otherwise be flushed twice.
    _exit(0);
  }
  // While the parent held a write end, reading the pipe would never come to its end.
  close(error_pipe[1]);
  return {pid, error_pipe[0]};
}

outcome wait_for(child started) {
  outcome result;
  // Read before waiting: a child that writes more than the pipe holds would block, and waitpid
  // with it.
  result.standard_error = read_all(started.standard_error_fd);
  close(started.standard_error_fd);
  int status = 0;
  while (waitpid(started.pid, &status, 0) < 0)
    if (errno != EINTR) fail("waitpid");
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

outcome run_in_child(const std::function<void()>& body, int standard_output) {
  return wait_for(start_child(body, standard_output));
}

child start_program(const std::vector<std::string>& arguments, int standard_output,
                    int standard_input, const std::vector<std::string>& environment,
                    const std::function<void()>& before_exec) {
  return start_child(
      [&] {
        if (standard_input >= 0) dup2(standard_input, STDIN_FILENO);
        if (before_exec) before_exec();
        // putenv keeps the pointer, not a copy, so the strings must live until the exec. A PATH
        // set here is also the one execvp searches.
        for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
        std::vector<char*> argv;
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only if the exec failed; 127 is the shell's status for a command not found.
        _exit(127);
      },
      standard_output);
}

outcome run_program(const std::vector<std::string>& arguments, int standard_output,
                    int standard_input, const std::vector<std::string>& environment,
                    const std::function<void()>& before_exec) {
  return wait_for(
      start_program(arguments, standard_output, standard_input, environment, before_exec));
}

bool strace_usable() {
  // Tries a real trace, since strace can be installed and still be refused the right to trace. The
  // static keeps the answer, so the trial runs once.
  static const bool usable =
      on_path("strace") && std::system("strace -qq -o /dev/null true >/dev/null 2>&1") == 0;
  return usable;
}

pipe_ends make_pipe(bool packets) {
  int ends[2];
  // With O_DIRECT a Linux pipe keeps each write of up to PIPE_BUF bytes as a packet of its own, so
  // a reader can tell the writes apart.
  if (pipe2(ends, O_CLOEXEC | (packets ? O_DIRECT : 0)) != 0) fail("pipe2");
  return {ends[0], ends[1]};
}

std::vector<std::string> read_packets(int fd) {
  std::vector<std::string> packets;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // End of file and any error but an interrupted read both end the loop, with what was read so
    // far returned.
    if (n <= 0) break;
    packets.emplace_back(buffer, static_cast<std::size_t>(n));
  }
  return packets;
}

std::string read_all(int fd) {
  return join(read_packets(fd));
}

std::string temporary_path(const std::string& name) {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. The process id separates runs side by side, but the same name
  // within one process gives the same path: /tmp/zib_test_4242_suite, say, for process 4242.
  return std::string(base && *base ? base : "/tmp") + "/zib_test_" + std::to_string(getpid()) +
         "_" + name;
}

// A file that cannot be opened reads as an empty string, so a missing file shows up in the
// caller's comparison.
std::string file_contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void write_file(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

bool on_path(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The opening must include its own quote: with label=" the text label="a",label="b" gives a and b.
// A value without a closing quote ends the search.
std::vector<std::string> quoted_after(const std::string& text, const std::string& opening) {
  std::vector<std::string> values;
  for (std::size_t at = text.find(opening); at != std::string::npos; at = text.find(opening, at + 1)) {
    std::size_t start = at + opening.size(), end = text.find('"', start);
    if (end == std::string::npos) break;
    values.push_back(text.substr(start, end - start));
  }
  return values;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::vector<traceback_row> traceback_rows(const std::string& standard_error) {
  std::vector<std::string> lines = lines_of(standard_error);
  std::vector<traceback_row> rows;
  std::size_t header = 0;
  while (header < lines.size() && lines[header].rfind("Image", 0) != 0) ++header;
  // Without a header line the index starts past the end and no rows come back. After it, each line
  // must have five words; any other, even a blank one, fails the test and is skipped.
  for (std::size_t i = header + 1; i < lines.size(); ++i) {
    std::vector<std::string> w = words_of(lines[i]);
    if (w.size() != 5) {
      ADD_FAILURE() << "not a traceback row: " << lines[i];
      continue;
    }
    rows.push_back({w[0], w[1], w[2], w[3], w[4]});
  }
  return rows;
}

// Makes the k-th write call, counted from 1, fail with EIO, so k names a record as long as each
// record is one write. strace's own output goes to /dev/null, leaving the program's messages alone
// in standard_error.
outcome fail_at_record(const std::string& program, std::size_t k) {
  int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
  outcome result = run_program({"strace", "-qq", "-o", "/dev/null", "-e",
                                "inject=write:error=EIO:when=" + std::to_string(k), program},
                               sink);
  close(sink);
  return result;
}

captured run_capturing(const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment) {
  pipe_ends out = make_pipe();
  child started = start_program(arguments, out.write_fd, -1, environment);
  // The child has its own copy; with this one open the read below would never see the end.
  close(out.write_fd);
  captured c;
  c.standard_output = read_all(out.read_fd);
  close(out.read_fd);
  c.result = wait_for(started);
  return c;
}

}  // namespace test_support
