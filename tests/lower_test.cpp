/*
 * Runs two LOWER routines through one helper, each in a child process whose output goes to a pipe,
 * and compares the records read back, in order, with the expected calls.
 */
#include "lower.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using namespace test_support;

std::vector<std::string> records_written_by(void (*routine)()) {
  pipe_ends out = make_pipe(/*packets=*/true);
  outcome result = run_in_child(routine, out.write_fd);
  // A pipe reads as ended only when no write end is open, so the parent's copy is closed before
  // the records are read.
  close(out.write_fd);
  std::vector<std::string> records = read_packets(out.read_fd);
  close(out.read_fd);
  EXPECT_EQ(result.exit_status, 0);
  return records;
}

TEST(Lower, LowerRoutineWritesFourRecordsReachingLevel2InLowerTwice) {
  EXPECT_EQ(records_written_by(LOWER::LOWER_ROUTINE),
            (std::vector<std::string>{record("LOWER_ROUTINE called"),
                                      record("LEVEL2INLOWER called"),
                                      record("ANOTHERLEVEL2 called"),
                                      record("LEVEL2INLOWER called")}));
}

TEST(Lower, AnotherLevel2AnnouncesItselfBeforeCallingLevel2InLower) {
  EXPECT_EQ(records_written_by(LOWER::ANOTHERLEVEL2),
            (std::vector<std::string>{record("ANOTHERLEVEL2 called"),
                                      record("LEVEL2INLOWER called")}));
}

}  // namespace
