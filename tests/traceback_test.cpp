// The traceback after a failed write names the true call chain at each of the ten records.
#include <fcntl.h>
#include <unistd.h>

#include <map>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using namespace test_support;

// Who is running when record k is written, innermost first.
const std::vector<std::vector<std::string>> chain_at_record = {
    {"write_list_directed", "ZIB"},
    {"write_list_directed", "ZIB"},
    {"write_list_directed", "UPPER_ROUTINE", "ZIB"},
    {"write_list_directed", "LOWER_ROUTINE", "UPPER_ROUTINE", "ZIB"},
    {"write_list_directed", "LEVEL2INLOWER", "LOWER_ROUTINE", "UPPER_ROUTINE", "ZIB"},
    {"write_list_directed", "ANOTHERLEVEL2", "LOWER_ROUTINE", "UPPER_ROUTINE", "ZIB"},
    {"write_list_directed", "LEVEL2INLOWER", "ANOTHERLEVEL2", "LOWER_ROUTINE", "UPPER_ROUTINE",
     "ZIB"},
    {"write_list_directed", "LEVEL2INUPPER", "UPPER_ROUTINE", "ZIB"},
    {"write_list_directed", "UPPER_ROUTINE", "ZIB"},
    {"write_list_directed", "UPPER_ROUTINE", "ZIB"},
};

// Looked up with at(), which throws for a missing name, so a routine added to chain_at_record
// needs an entry here too.
const std::map<std::string, std::string> source_of = {
    {"write_list_directed", "trace_output.cpp"}, {"LEVEL2INLOWER", "lower.cpp"},
    {"ANOTHERLEVEL2", "lower.cpp"},             {"LOWER_ROUTINE", "lower.cpp"},
    {"UPPER_ROUTINE", "upper.cpp"},             {"LEVEL2INUPPER", "upper.cpp"},
    {"ZIB", "upper.cpp"},                        {"main", "main.cpp"},
};

TEST(Traceback, NamesTheTrueCallChainAtEveryRecord) {
  if (!strace_usable()) GTEST_SKIP() << "strace is not installed or may not trace here";
  // k counts from 1, as fail_at_record does, hence the k - 1 below. For k = 7 the six names of the
  // chain plus main make seven expected rows; record 5 has the same innermost routines but no
  // ANOTHERLEVEL2 between them.
  for (std::size_t k = 1; k <= chain_at_record.size(); ++k) {
    SCOPED_TRACE("failure at record " + std::to_string(k));
    outcome result = fail_at_record(ZIB_PATH, k);
    EXPECT_EQ(result.exit_status, 38);
    std::vector<traceback_row> rows = traceback_rows(result.standard_error);

    std::vector<std::string> expected = chain_at_record[k - 1];
    expected.push_back("main");
    std::vector<std::string> routines;
    for (const traceback_row& r : rows) routines.push_back(r.routine);
    // Rows after main are allowed and not compared. Fewer rows must stop the test here, because
    // the range built below would run past the end of routines.
    ASSERT_GE(routines.size(), expected.size()) << result.standard_error;
    EXPECT_EQ(std::vector<std::string>(routines.begin(), routines.begin() + expected.size()),
              expected)
        << result.standard_error;

    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(rows[i].image, "zib");
      EXPECT_EQ(rows[i].source, source_of.at(rows[i].routine));
      EXPECT_EQ(rows[i].line.find_first_not_of("0123456789"), std::string::npos) << rows[i].line;
      EXPECT_NE(rows[i].line.substr(0, 1), "0") << rows[i].line;
      EXPECT_EQ(rows[i].pc.size(), 16u);
      EXPECT_EQ(rows[i].pc.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
  }
}

// The traceback reads the executable's symbols and debug information only after a failure: a
// run that succeeds never opens its own executable.
TEST(Traceback, CostsNothingUntilAWriteFails) {
  if (!strace_usable()) GTEST_SKIP() << "strace is not installed or may not trace here";
  std::string log = temporary_path("opens.log");
  int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
  // strace exits with the status of the program it runs, so the status checked is zib's own. Leak
  // detection is switched off because LeakSanitizer does not work under a tracer and would spoil
  // the status of a sanitized build.
  outcome result = run_program({"strace", "-qq", "-o", log, "-e", "trace=open,openat,openat2",
                                ZIB_PATH},
                               sink, -1, {"ASAN_OPTIONS=detect_leaks=0"});
  close(sink);
  EXPECT_EQ(result.exit_status, 0);
  std::string opens = file_contents(log);
  // The executable could be opened under either name, so both are looked for. Starting it is an
  // execve, which is not among the traced calls and so leaves no entry in the log.
  EXPECT_EQ(opens.find("/proc/self/exe"), std::string::npos) << opens;
  EXPECT_EQ(opens.find(ZIB_PATH), std::string::npos) << opens;

  // ...and the same check sees the traceback open it when a write does fail.
  int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  // strace overwrites the log, so nothing from the successful run is left in it when it is read
  // again.
  result = run_program({"strace", "-qq", "-o", log, "-e", "trace=open,openat,openat2", ZIB_PATH},
                       full);
  close(full);
  EXPECT_EQ(result.exit_status, 38);
  opens = file_contents(log);
  unlink(log.c_str());
  EXPECT_TRUE(opens.find("/proc/self/exe") != std::string::npos ||
              opens.find(ZIB_PATH) != std::string::npos)
      << opens;
}

TEST(Traceback, ColumnsAreAlignedUnderTheirHeadings) {
  int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  outcome result = run_program({ZIB_PATH}, full);
  close(full);
  std::vector<std::string> lines = lines_of(result.standard_error);
  ASSERT_GE(lines.size(), 4u);
  // Two message lines come before the header, and the rows start at index 3.
  const std::string& header = lines[2];
  for (std::size_t i = 3; i < lines.size(); ++i) {
    std::vector<std::string> w = words_of(lines[i]);
    ASSERT_EQ(w.size(), 5u) << lines[i];
    EXPECT_EQ(lines[i].find(w[1]), header.find("PC")) << lines[i];
    // The search starts at the PC column so that the same text in the image name is not taken for
    // the routine.
    EXPECT_EQ(lines[i].find(w[2], header.find("PC")), header.find("Routine")) << lines[i];
    // Line is right-aligned: numbers end where the heading ends
    std::size_t line_end = header.find("Line") + 4;
    // The search starts behind the routine, whose name may hold digits: line "2" would otherwise
    // match inside LEVEL2INLOWER. A two-digit number must start two columns after the heading
    // does.
    EXPECT_EQ(lines[i].find(w[3], header.find("Routine") + w[2].size()) + w[3].size(), line_end)
        << lines[i];
    // The last occurrence is taken because the same word, such as "Unknown", can also stand in an
    // earlier column.
    EXPECT_EQ(lines[i].rfind(w[4]), header.find("Source")) << lines[i];
  }
}

TEST(Traceback, WithoutDebugInformationStillNamesTheRoutines) {
  int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  outcome result = run_program({ZIB_NODEBUG_PATH}, full);
  close(full);
  EXPECT_EQ(result.exit_status, 38);
  std::vector<traceback_row> rows = traceback_rows(result.standard_error);
  ASSERT_GE(rows.size(), 3u) << result.standard_error;
  EXPECT_EQ(rows[0].routine, "write_list_directed");
  EXPECT_EQ(rows[1].routine, "ZIB");
  EXPECT_EQ(rows[2].routine, "main");
  for (const traceback_row& r : rows) {
    if (r.image != "zib_nodebug") continue;  // a system library may have debug information
    EXPECT_EQ(r.line, "Unknown");
    EXPECT_EQ(r.source, "Unknown");
  }
  // The loop skips rows of other images, so this makes sure that at least one row had its line and
  // source checked.
  EXPECT_EQ(rows[0].image, "zib_nodebug");
}

// A debugger sees the structure as written: LEVEL2INLOWER is a function of its own, entered
// once from each of its two callers.
TEST(Traceback, ABreakpointOnLevel2InLowerStopsOncePerCaller) {
  if (!on_path("gdb")) GTEST_SKIP() << "gdb is not installed";
  int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
  pipe_ends log = make_pipe();
  // The body points descriptor 1 at the log pipe before gdb replaces the child. gdb then runs its
  // commands in order: at each of two stops "frame 1" prints the caller, and the last "continue"
  // would bring a third stop into the log if there were one.
  child started = start_child(
      [&] {
        dup2(log.write_fd, STDOUT_FILENO);
        execlp("gdb", "gdb", "-nx", "-batch", "-ex", "set pagination off", "-ex",
               "set startup-with-shell off", "-ex", "break LOWER::LEVEL2INLOWER", "-ex",
               "run > /dev/null", "-ex", "frame 1", "-ex", "continue", "-ex", "frame 1", "-ex",
               "continue", ZIB_PATH, static_cast<char*>(nullptr));
        // Reached only when gdb could not be started; returning from the body instead would end
        // the child with status 0.
        _exit(127);
      },
      sink);
  // While the parent holds this end open, the read below would never see the end of the log. The
  // log is read before waiting because a child that had filled the pipe would block and never
  // exit.
  close(log.write_fd);
  std::string seen = read_all(log.read_fd);
  close(log.read_fd);
  outcome result = wait_for(started);
  close(sink);
  EXPECT_EQ(result.exit_status, 0) << result.standard_error;

  std::vector<std::string> callers;
  std::size_t hits = 0;
  for (const std::string& line : lines_of(seen)) {
    // rfind with position 0 matches only at the start of the line, so the same text further along
    // does not count.
    if (line.rfind("Breakpoint 1, ", 0) == 0) ++hits;
    if (line.rfind("#1 ", 0) == 0) {
      for (const char* caller : {"LOWER_ROUTINE", "ANOTHERLEVEL2"})
        if (line.find(caller) != std::string::npos) callers.push_back(caller);
    }
  }
  EXPECT_EQ(hits, 2u) << seen;
  // The order matters too: LOWER_ROUTINE makes its own call first, then the one through
  // ANOTHERLEVEL2 follows, as in records 5 and 7 of chain_at_record.
  EXPECT_EQ(callers, (std::vector<std::string>{"LOWER_ROUTINE", "ANOTHERLEVEL2"})) << seen;
}

}  // namespace
