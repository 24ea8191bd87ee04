// The program as a user runs it: its exact output on every kind of standard output, and every
// way a run can end.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using namespace test_support;

const std::string zib = ZIB_PATH;
const std::string write_error_line =
    "forrtl: severe (38): error during write, unit -1, file CONOUT$";

// Joins records 1 to count. A count of 0 gives an empty string, which the failure at record 1
// relies on; callers must not ask for more records than there are.
std::string first_records(std::size_t count) {
  const auto& all = expected_records();
  return join({all.begin(), all.begin() + static_cast<long>(count)});
}

// Checks an ordinary exit with 38, the number also in the severe line, then the system's reason,
// the fixed line and the column headings. ASSERT_GE returns only from this helper: it protects the
// indexing below, but the caller goes on.
void expect_write_error_report(const outcome& result, const std::string& system_text) {
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exit_status, 38);
  std::vector<std::string> lines = lines_of(result.standard_error);
  ASSERT_GE(lines.size(), 3u) << result.standard_error;
  EXPECT_EQ(lines[0], "forrtl: " + system_text);
  EXPECT_EQ(lines[1], write_error_line);
  EXPECT_EQ(words_of(lines[2]),
            (std::vector<std::string>{"Image", "PC", "Routine", "Line", "Source"}));
  EXPECT_EQ(result.standard_error.find('\r'), std::string::npos) << "stderr lines end in LF";
}

TEST(Zib, WritesTheTenRecordsAnd340BytesWhateverItIsGiven) {
  std::string input = temporary_path("input");
  write_file(input, "some input\n");
  struct invocation {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    bool with_input;
  } invocations[] = {
      {"no arguments", {zib}, {}, false},
      {"arguments", {zib, "--help", "-v", "two words"}, {}, false},
      {"standard input", {zib}, {}, true},
      {"environment", {zib}, {"FOR_PRINT=/tmp/elsewhere", "FORT_BUFFERED=yes", "LANG=de_DE.UTF-8"}, false},
  };
  for (const invocation& i : invocations) {
    SCOPED_TRACE(i.name);
    int in = i.with_input ? open(input.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    pipe_ends out = make_pipe();
    outcome result = run_program(i.arguments, out.write_fd, in, i.environment);
    // The parent's copy of the write end has to go first: read_all reaches the end of the data
    // only when no writer is left.
    close(out.write_fd);
    std::string written = read_all(out.read_fd);
    close(out.read_fd);
    if (in >= 0) close(in);
    EXPECT_EQ(written, join(expected_records()));
    EXPECT_EQ(written.size(), 340u);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error, "");
  }
  unlink(input.c_str());
}

TEST(Zib, SameBytesOnAPipeAFileAndATerminal) {
  // pipe
  pipe_ends out = make_pipe();
  outcome piped = run_program({zib}, out.write_fd);
  close(out.write_fd);
  EXPECT_EQ(read_all(out.read_fd), join(expected_records()));
  close(out.read_fd);
  EXPECT_EQ(piped.exit_status, 0);

  // regular file
  std::string path = temporary_path("file");
  int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(file, 0);
  outcome filed = run_program({zib}, file);
  close(file);
  EXPECT_EQ(file_contents(path), join(expected_records()));
  EXPECT_EQ(filed.exit_status, 0);
  unlink(path.c_str());

  // pseudo-terminal, raw, so the bytes read are the bytes zib wrote
  int master = -1, slave = -1;
  termios raw{};
  // Raw mode turns output processing off, so the terminal puts no further CR before the LF of a
  // record.
  cfmakeraw(&raw);
  ASSERT_EQ(openpty(&master, &slave, nullptr, &raw, nullptr), 0);
  child started = start_program({zib}, slave);
  close(slave);
  std::string seen;
  char buffer[1024];
  // With the parent's slave closed, reading the master fails once zib has exited and its output is
  // used up. A count of zero or less is therefore the normal end of the loop.
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) seen.append(buffer, n);
  outcome on_terminal = wait_for(started);
  close(master);
  EXPECT_EQ(seen, join(expected_records()));
  EXPECT_EQ(on_terminal.exit_status, 0);
}

// strace lines such as: write(1, " UPPER_ROUTINE called\r\n", 23) = 23
TEST(Zib, HandsEachRecordOverInOneWrite) {
  if (!strace_usable()) GTEST_SKIP() << "strace is not installed or may not trace here";
  std::string log = temporary_path("strace.log");
  pipe_ends out = make_pipe();
  // LeakSanitizer cannot run under a tracer; the setting is inert in other builds.
  outcome result = run_program({"strace", "-qq", "-o", log, "-e",
                                "trace=write,writev,pwrite64,pwritev,pwritev2", zib},
                               out.write_fd, -1, {"ASAN_OPTIONS=detect_leaks=0"});
  close(out.write_fd);
  EXPECT_EQ(read_all(out.read_fd), join(expected_records()));
  close(out.read_fd);
  EXPECT_EQ(result.exit_status, 0);

  std::vector<std::string> calls;
  for (const std::string& line : lines_of(file_contents(log)))
    if (line.find('(') != std::string::npos) calls.push_back(line);
  unlink(log.c_str());
  ASSERT_EQ(calls.size(), expected_records().size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const std::string& c = calls[i];
    std::string length = std::to_string(expected_records()[i].size());
    EXPECT_EQ(c.rfind("write(1, ", 0), 0u) << c;
    // For the call shown above the test, the words after the last parenthesis are = and 23, and
    // the text before it ends in 23 too: a whole record was asked for and taken. Searching from
    // the right passes over parentheses in the record's text.
    std::size_t close = c.rfind(')');
    ASSERT_NE(close, std::string::npos) << c;
    std::vector<std::string> result = words_of(c.substr(close + 1));
    EXPECT_EQ(result, (std::vector<std::string>{"=", length})) << c;
    EXPECT_TRUE(c.substr(0, close).ends_with(", " + length)) << c;
  }
}

TEST(Zib, AFileGivenAsStandardOutputEndsWithTheOutput) {
  // With 340 bytes of output the four cases end at 340, 440, 1340 and 340 bytes, so without
  // O_APPEND whatever lay behind the output has to go.
  const std::string old(1000, 'x');
  struct file_case {
    const char* name;
    int flags;
    off_t position;
    std::string expected;
  } cases[] = {
      {"a longer file opened at its start holds exactly the output", O_WRONLY, 0,
       join(expected_records())},
      {"a file positioned part-way keeps the bytes before that position", O_WRONLY, 100,
       old.substr(0, 100) + join(expected_records())},
      {"a file opened for appending keeps all it had", O_WRONLY | O_APPEND, 0,
       old + join(expected_records())},
      {"a file opened for reading and writing is cut the same way", O_RDWR, 0,
       join(expected_records())},
  };
  for (const file_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = temporary_path("existing");
    write_file(path, old);
    int file = open(path.c_str(), c.flags | O_CLOEXEC);
    ASSERT_GE(file, 0);
    // The child shares the open file and thus its offset, so zib starts to write here. O_APPEND
    // overrides this: each write goes to the end.
    ASSERT_EQ(lseek(file, c.position, SEEK_SET), c.position);
    outcome result = run_program({zib}, file);
    close(file);
    EXPECT_EQ(file_contents(path), c.expected);
    EXPECT_EQ(result.exit_status, 0);
    unlink(path.c_str());
  }
}

TEST(Zib, AnOutputThatCannotBeWrittenEndsWithTheWriteErrorReport) {
  std::string read_only = temporary_path("read_only");
  write_file(read_only, "untouched");
  struct failure_case {
    const char* name;
    std::function<int()> open_output;  // -1: no descriptor 1 at all
    const char* system_text;
  } cases[] = {
      {"a full device", [] { return open("/dev/full", O_WRONLY | O_CLOEXEC); },
       "No space left on device"},
      {"standard output closed", [] { return -1; }, "Bad file descriptor"},
      {"standard output open for reading only",
       [&] { return open(read_only.c_str(), O_RDONLY | O_CLOEXEC); }, "Bad file descriptor"},
      {"a pipe nobody reads: reported, not killed by SIGPIPE",
       [] {
         // With the read end closed, a write raises SIGPIPE and fails with EPIPE. The report check
         // wants signal 0, so death by the signal would fail the case.
         pipe_ends p = make_pipe();
         close(p.read_fd);
         return p.write_fd;
       },
       "Broken pipe"},
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.name);
    int output = c.open_output();
    outcome result = run_program({zib}, output);
    if (output >= 0) close(output);
    expect_write_error_report(result, c.system_text);
  }
  EXPECT_EQ(file_contents(read_only), "untouched");
  unlink(read_only.c_str());
}

// strace fails the k-th write(2) of the run, which is the write of record k.
outcome run_with_failure_injected(const std::string& program, const std::string& injection,
                                  const std::string& output_path) {
  int file = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // The trace goes to /dev/null, away from zib's own report, and strace exits with the status of
  // the program it ran, so the 38 that callers check is zib's.
  outcome result =
      run_program({"strace", "-qq", "-o", "/dev/null", "-e", injection, program}, file);
  close(file);
  return result;
}

TEST(Zib, AFailedWriteAtRecordKLeavesExactlyTheRecordsBeforeIt) {
  if (!strace_usable()) GTEST_SKIP() << "strace is not installed or may not trace here";
  std::string path = temporary_path("injected");
  // Only the k-th write fails; later ones would succeed. So with k = 3, a file of exactly records
  // 1 and 2 also shows that nothing was written after the failure. For k = 1 the file stays empty.
  for (std::size_t k = 1; k <= expected_records().size(); ++k) {
    SCOPED_TRACE("record " + std::to_string(k));
    outcome result =
        run_with_failure_injected(zib, "inject=write:error=EIO:when=" + std::to_string(k), path);
    EXPECT_EQ(file_contents(path), first_records(k - 1));
    expect_write_error_report(result, "Input/output error");
  }
  unlink(path.c_str());
}

// strace makes the third write(2) fail with EINTR, or return 5 without writing anything: zib
// goes on with the rest of that record and the run succeeds.
TEST(Zib, AnInterruptedOrPartialWriteIsFinishedNotReported) {
  if (!strace_usable()) GTEST_SKIP() << "strace is not installed or may not trace here";
  const std::string& third = expected_records()[2];
  struct injection_case {
    const char* name;
    const char* injection;
    // An injected return value replaces the call, so the five bytes it claims never reach the
    // pipe: what arrives is records 1 and 2, record 3 from its sixth byte, then 4 to 10, 335 bytes
    // in all. The interrupted write took nothing, so its retry has the full length.
    std::string written;  // what reaches the output
    std::string retry;    // the length the retry writes
  } cases[] = {
      {"interrupted", "inject=write:error=EINTR:when=3", join(expected_records()),
       std::to_string(third.size())},
      {"partial", "inject=write:retval=5:when=3",
       first_records(2) + third.substr(5) + join({expected_records().begin() + 3,
                                                  expected_records().end()}),
       std::to_string(third.size() - 5)},
  };
  for (const injection_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string log = temporary_path("strace_injected.log");
    pipe_ends out = make_pipe();
    outcome result = run_program({"strace", "-qq", "-o", log, "-e", "trace=write", "-e",
                                  c.injection, zib},
                                 out.write_fd, -1, {"ASAN_OPTIONS=detect_leaks=0"});
    close(out.write_fd);
    EXPECT_EQ(read_all(out.read_fd), c.written);
    close(out.read_fd);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error, "");
    std::vector<std::string> calls = lines_of(file_contents(log));
    unlink(log.c_str());
    // Ten records and one retry make 11 lines. As the third write is the one hit, calls[2] is the
    // injected call and calls[3] the retry.
    ASSERT_EQ(calls.size(), expected_records().size() + 1);
    EXPECT_NE(calls[2].find("(INJECTED)"), std::string::npos) << calls[2];
    const std::string& retry = calls[3];
    std::size_t close = retry.rfind(')');
    ASSERT_NE(close, std::string::npos) << retry;
    EXPECT_TRUE(retry.substr(0, close).ends_with(", " + c.retry)) << retry;
    EXPECT_EQ(words_of(retry.substr(close + 1)), (std::vector<std::string>{"=", c.retry}));
    std::string from = c.retry == std::to_string(third.size()) ? third : third.substr(5);
    EXPECT_EQ(retry.rfind("write(1, \"" + from.substr(0, 10), 0), 0u) << retry;
  }
}

TEST(Zib, AFailedTruncationKeepsTheFirstRecordAndReports) {
  if (!strace_usable()) GTEST_SKIP() << "strace is not installed or may not trace here";
  std::string path = temporary_path("truncation");
  outcome result = run_with_failure_injected(zib, "inject=ftruncate:error=EFBIG", path);
  // One record in the file means the truncation comes after the first write; the absence of record
  // 2 means zib stops there and does not go on with a file it could not cut.
  EXPECT_EQ(file_contents(path), first_records(1));
  expect_write_error_report(result, "File too large");
  unlink(path.c_str());
}

struct event_case {
  const char* name;
  int signal;
  const char* line;
  int exit_status;  // -1: the run ends by SIGINT itself
};

const event_case console_events[] = {
    {"SIGINT is control-C and ends by SIGINT, not success", SIGINT,
     "forrtl: error (200): program aborting due to control-C event", -1},
    {"SIGQUIT is control-BREAK", SIGQUIT,
     "forrtl: error (200): program aborting due to control-BREAK event", 1},
    {"SIGHUP is window-CLOSE", SIGHUP,
     "forrtl: error (200): program aborting due to window-CLOSE event", 2},
    {"SIGTERM is window-CLOSE", SIGTERM,
     "forrtl: error (200): program aborting due to window-CLOSE event", 2},
};

// All of standard error is compared, so an event gives this one line and no table of routines,
// unlike a failed write. A negative status asks for death by SIGINT; the other events must end in
// an ordinary exit, with signal 0.
void expect_ended_by(const outcome& result, const event_case& c) {
  EXPECT_EQ(result.standard_error, std::string(c.line) + "\n");
  if (c.exit_status < 0) {
    EXPECT_EQ(result.signal, SIGINT);
  } else {
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_status, c.exit_status);
  }
}

// zib on a one-page pipe with room for records 1 to 5 and no more, so that it waits in the
// write of record 6: blocked in write(2), or in poll(2) where the pipe is non-blocking.
struct waiting_run {
  child started;
  int read_fd;
  std::string filler;
};

waiting_run start_waiting_at_record_6(bool non_blocking,
                                      const std::function<void()>& before_exec = {}) {
  pipe_ends out = make_pipe();
  // F_SETPIPE_SZ returns the size really given, which Linux rounds up to whole pages; the
  // arithmetic below holds only for 4096.
  EXPECT_EQ(fcntl(out.write_fd, F_SETPIPE_SZ, 4096), 4096);
  // The filler leaves one byte more than records 1 to 5 need. Linux puts a write of up to 4096
  // bytes into a pipe whole or not at all, so record 6 leaves that byte unused: its write blocks,
  // or fails with EAGAIN if non-blocking, with 4095 bytes queued.
  std::size_t room = first_records(5).size() + 1;  // record 6 is 23 bytes: it cannot fit
  std::string filler(4096 - room, 'f');
  EXPECT_EQ(write(out.write_fd, filler.data(), filler.size()), (ssize_t)filler.size());
  if (non_blocking) fcntl(out.write_fd, F_SETFL, fcntl(out.write_fd, F_GETFL) | O_NONBLOCK);

  child started = start_program({zib}, out.write_fd, -1, {}, before_exec);
  // From here zib holds the only write end, so its exit is the end of the data for the reader.
  close(out.write_fd);
  std::string state;
  for (int tries = 0; tries < 1000; ++tries) {
    int queued = 0;
    ioctl(out.read_fd, FIONREAD, &queued);
    std::ifstream stat("/proc/" + std::to_string(started.pid) + "/stat");
    std::string status_line;
    std::getline(stat, status_line);
    // The command name may itself hold spaces or parentheses, so the state is found from the last
    // one: in 123 (zib) S 1 it is the S two characters on.
    state = status_line.substr(status_line.rfind(')') + 2, 1);
    // Both conditions are needed: zib can sleep before it has written five records, and can have
    // written them while still on its way to the sixth write.
    if (queued == (int)(filler.size() + first_records(5).size()) && state == "S") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(state, "S");
  return {started, out.read_fd, filler};
}

TEST(Zib, AConsoleEventEndsARunWaitingInAWrite) {
  for (bool non_blocking : {false, true}) {
    for (const event_case& c : console_events) {
      SCOPED_TRACE(std::string(c.name) + (non_blocking ? ", non-blocking pipe" : ""));
      waiting_run run = start_waiting_at_record_6(non_blocking);
      kill(run.started.pid, c.signal);
      outcome result = wait_for(run.started);
      // Nobody read while zib waited, so the pipe still holds all it wrote: no part of record 6
      // may be there.
      EXPECT_EQ(read_all(run.read_fd), run.filler + first_records(5));
      close(run.read_fd);
      expect_ended_by(result, c);
    }
  }
}

// A parent that made the pipe non-blocking (and shares it) sees zib wait for a slow reader,
// not fail: the same ten records, the descriptor's flags as they were.
TEST(Zib, ANonBlockingPipeFullFromTheStartIsWaitedOn) {
  pipe_ends out = make_pipe();
  ASSERT_EQ(fcntl(out.write_fd, F_SETPIPE_SZ, 4096), 4096);
  ASSERT_EQ(fcntl(out.write_fd, F_SETFL, fcntl(out.write_fd, F_GETFL) | O_NONBLOCK), 0);
  std::string filler;
  // Eight blocks of 512 bytes fill the 4096 exactly and the ninth write fails; EAGAIN, checked
  // next, shows that a full pipe ended the loop.
  for (char block[512]; write(out.write_fd, block, sizeof block) > 0;)
    filler.append(sizeof block, '\0');
  ASSERT_EQ(errno, EAGAIN);
  ASSERT_EQ(filler.size(), 4096u);

  child started = start_program({zib}, out.write_fd);
  std::string seen;
  // 4096 bytes of filler and 340 of records, 4436 in all. The loop has to count, because the
  // parent keeps its write end open to check the flags and so gets no end of data.
  std::size_t expected = filler.size() + join(expected_records()).size();
  char buffer[64];
  while (seen.size() < expected) {
    // At 64 bytes a round the filler alone takes 64 rounds, at least 128 ms, so zib meets a reader
    // that is slow from the start.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    pollfd ready{out.read_fd, POLLIN, 0};
    if (poll(&ready, 1, 2000) != 1) break;  // zib has stopped writing
    ssize_t n = read(out.read_fd, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  outcome result = wait_for(started);
  // O_NONBLOCK belongs to the open pipe end, which zib shares, so a change made there would show
  // on the parent's descriptor.
  EXPECT_NE(fcntl(out.write_fd, F_GETFL) & O_NONBLOCK, 0) << "zib changed the shared flags";
  close(out.write_fd);
  // With the last write end closed this reaches the end of the data, and any bytes beyond the
  // expected count join seen and fail the size check.
  seen += read_all(out.read_fd);
  close(out.read_fd);
  EXPECT_EQ(seen.substr(filler.size()), join(expected_records()));
  EXPECT_EQ(seen.size(), expected);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.standard_error, "");
}

// nohup, or a background job of a script: a console signal the parent ignored is still ignored
// while zib waits in a write, and the other three still end the run.
TEST(Zib, ASignalIgnoredOnEntryStaysIgnored) {
  // Each signal is ignored in turn: one run has to survive it, then three have to end by the
  // others, 16 runs in all.
  for (const event_case& ignored : console_events) {
    SCOPED_TRACE("ignored on entry: " + std::string(strsignal(ignored.signal)));
    // An ignored signal stays ignored across exec, where a handler would be reset, so zib finds it
    // this way on entry.
    auto ignore = [&] { signal(ignored.signal, SIG_IGN); };

    waiting_run run = start_waiting_at_record_6(false, ignore);
    kill(run.started.pid, ignored.signal);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    int status = 0;
    // With WNOHANG, 0 means the child still runs and was not reaped, so wait_for can collect it
    // later.
    EXPECT_EQ(waitpid(run.started.pid, &status, WNOHANG), 0) << "the ignored signal ended it";
    // Draining the pipe lets zib write records 6 to 10. It has to come before wait_for, as zib
    // cannot finish while nobody reads.
    std::string seen = read_all(run.read_fd);
    close(run.read_fd);
    outcome result = wait_for(run.started);
    EXPECT_EQ(seen, run.filler + join(expected_records()));
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error, "");

    for (const event_case& other : console_events) {
      if (other.signal == ignored.signal) continue;
      SCOPED_TRACE(other.name);
      run = start_waiting_at_record_6(false, ignore);
      kill(run.started.pid, other.signal);
      result = wait_for(run.started);
      EXPECT_EQ(read_all(run.read_fd), run.filler + first_records(5));
      close(run.read_fd);
      expect_ended_by(result, other);
    }
  }
}

// A file-size limit of the parent's makes the write raise SIGXFSZ instead of failing: zib reports
// it like any failed write, keeping every byte the system took.
TEST(Zib, AWriteBeyondTheParentsFileSizeLimitIsAFailedWrite) {
  struct limit_case {
    const char* name;
    rlim_t limit;
  } cases[] = {
      {"at the first record", 0},
      {"part-way through the second record", 100},
  };
  std::string path = temporary_path("limited");
  for (const limit_case& c : cases) {
    SCOPED_TRACE(c.name);
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    outcome result = run_program({zib}, file, -1, {}, [&] {
      rlimit limit{c.limit, c.limit};
      setrlimit(RLIMIT_FSIZE, &limit);
    });
    close(file);
    // With a limit of 100 the system takes the part of record 2 that still fits and refuses the
    // rest, so the first 100 bytes of the output remain; with 0 the file stays empty.
    EXPECT_EQ(file_contents(path), join(expected_records()).substr(0, c.limit));
    expect_write_error_report(result, "File too large");
  }
  unlink(path.c_str());
}

// Console events, ignored signals and the signals of a failed write cost start-up six system
// calls where the parent ignored nothing, and one more per signal it ignored.
TEST(Zib, StartUpMakesSixSystemCallsOfItsOwn) {
  if (!strace_usable()) GTEST_SKIP() << "strace is not installed or may not trace here";
  struct start_case {
    const char* name;
    std::vector<int> ignored;
    std::size_t calls;
  } cases[] = {
      {"nothing ignored", {}, 6},
      {"SIGHUP ignored", {SIGHUP}, 7},
      {"SIGINT and SIGQUIT ignored", {SIGINT, SIGQUIT}, 8},
  };
  for (const start_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string log = temporary_path("start_up.log");
    int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
    outcome result = run_program(
        {"strace", "-qq", "-o", log, "-e",
         "trace=rt_sigaction,rt_sigprocmask,fstat,newfstatat,statx", zib},
        sink, -1, {"ASAN_OPTIONS=detect_leaks=0"}, [&] {
          // Ignored signals last through both execs, that of strace and that of zib.
          for (int s : c.ignored) signal(s, SIG_IGN);
        });
    close(sink);
    EXPECT_EQ(result.exit_status, 0);
    // Only zib's own: a sanitizer's run-time support, say, installs handlers of its own.
    std::vector<std::string> calls;
    // A line counts if it blocks SIGPIPE and SIGXFSZ, asks about descriptor 1, or concerns the
    // action of a console signal. Three stat names are accepted because the C library and the
    // platform decide which call is made.
    for (const std::string& line : lines_of(file_contents(log))) {
      bool own = line.starts_with("rt_sigprocmask(SIG_BLOCK, [PIPE XFSZ]") ||
                 line.starts_with("fstat(1,") || line.starts_with("newfstatat(1,") ||
                 line.starts_with("statx(1,");
      for (const char* name : {"SIGINT", "SIGQUIT", "SIGHUP", "SIGTERM"})
        own |= line.starts_with(std::string("rt_sigaction(") + name + ",");
      if (own) calls.push_back(line);
    }
    EXPECT_EQ(calls.size(), c.calls) << file_contents(log);
    unlink(log.c_str());
  }
}

}  // namespace
