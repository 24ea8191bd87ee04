#include "base/step.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

step::result<std::vector<int>> read_numbers(bool well) {
  if (!well) return step::status::failed("numbers.txt: cannot be read");
  return std::vector<int>{1, 2};
}

// A result holds a value or why there is none; a status that is no failure makes no value.
TEST(Step, AResultHoldsAValueOrWhyNot) {
  step::result<std::vector<int>> read = read_numbers(true);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->size(), 2u);
  EXPECT_EQ(read.why(), "");
  step::result<std::vector<int>> failed = read_numbers(false);
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.why(), "numbers.txt: cannot be read");
  EXPECT_TRUE(failed->empty());
  step::result<std::vector<int>> lost = step::done();
  EXPECT_FALSE(lost);
  EXPECT_EQ(lost.why(), "no value");
}

}  // namespace
