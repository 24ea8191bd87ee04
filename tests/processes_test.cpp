#include "runs/processes.h"

#include <gtest/gtest.h>

namespace {

// A command due later is started no sooner; one that ends the batch has those still running
// asked to end and those not yet started left out.
TEST(Processes, ABatchStartsACommandWhenDueAndEndsWhereAnEndSaysSo) {
  processes::command late = {{"true"}, "", "", "", {}};
  late.start_after = 0.3;
  std::vector<processes::finished> waited =
      processes::run_all_until({{{"true"}, "", "", "", {}}, late}, 2, [](std::size_t, const processes::finished&) {
        return false;
      });
  ASSERT_TRUE(waited[1].ran) << waited[1].why;
  EXPECT_GE(waited[1].ended_at - waited[1].seconds, 0.3) << "started before it was due";

  std::vector<processes::finished> ended = processes::run_all_until(
      {{{"false"}, "", "", "", {}}, {{"sleep", "30"}, "", "", "", {}}, late}, 2,
      [](std::size_t index, const processes::finished& f) { return index == 0 && !f.ran; });
  EXPECT_FALSE(ended[0].ran);
  EXPECT_EQ(ended[1].why, "killed by signal 15");
  EXPECT_LT(ended[1].seconds, 30);
  EXPECT_EQ(ended[2].why, "not started: the batch was ended");
}

}  // namespace
