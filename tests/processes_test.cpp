#include "runs/processes.h"

#include <gtest/gtest.h>

namespace {

// A command that ends the batch has those still running asked to end and those not yet started
// left out; where none does, every command runs.
TEST(Processes, ABatchEndsWhereAnEndSaysSo) {
  std::vector<processes::finished> all = processes::run_all_until(
      {{{"true"}, "", "", "", {}}, {{"false"}, "", "", "", {}}, {{"true"}, "", "", "", {}}}, 2,
      [](std::size_t, const processes::finished&) { return false; });
  EXPECT_TRUE(all[0].ran);
  EXPECT_EQ(all[1].why, "exited with status 1");
  EXPECT_TRUE(all[2].ran) << all[2].why;

  std::vector<processes::finished> ended = processes::run_all_until(
      {{{"false"}, "", "", "", {}}, {{"sleep", "30"}, "", "", "", {}}, {{"true"}, "", "", "", {}}}, 2,
      [](std::size_t index, const processes::finished& f) { return index == 0 && !f.ran; });
  EXPECT_FALSE(ended[0].ran);
  EXPECT_EQ(ended[1].why, "killed by signal 15");
  EXPECT_LT(ended[1].seconds, 30);
  EXPECT_EQ(ended[2].why, "not started: the batch was ended");
}

}  // namespace
