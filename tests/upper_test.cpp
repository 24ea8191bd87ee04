/*
 * Runs ZIB in a child on a packet-mode pipe, where each write is read back separately, so merged
 * or split records would show.
 */
#include "upper.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using namespace test_support;

TEST(Upper, ZibWritesTheTenRecordsOneWriteEach) {
  pipe_ends out = make_pipe(/*packets=*/true);
  outcome result = run_in_child(ZIB, out.write_fd);
  close(out.write_fd);
  EXPECT_EQ(read_packets(out.read_fd), expected_records());
  close(out.read_fd);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.standard_error, "");
}

}  // namespace
