#include "base/line_map.h"

#include <gtest/gtest.h>

namespace {

// Each line of a filter's output read back to its input's line: what it changes stays where it
// was, what it adds is placed by the lines around it.
TEST(LineMap, EachLineOfTheOutputReadBackToTheInputs) {
  struct map_case {
    const char* name;
    std::vector<std::string> from, to;
    std::vector<int> lines;
  } cases[] = {
      {"the same text", {"a", "b", "c"}, {"a", "b", "c"}, {1, 2, 3}},
      {"a line added at the top", {"//", "a", "b"}, {"a", "b"}, {1, 1, 2}},
      {"two lines dropped from the top", {"c", "d"}, {"a", "b", "c", "d"}, {3, 4}},
      {"a line changed in the middle", {"a", "B", "c"}, {"a", "b", "c"}, {1, 2, 3}},
      {"a line added in the middle", {"a", "x", "b"}, {"a", "b"}, {1, 2, 2}},
      {"a line added before a changed one", {"a", "x", "B", "c"}, {"a", "b", "c"}, {1, 2, 3, 3}},
      {"repeated lines joined to the unique ones beside them",
       {"a", "}", "}", "b"}, {"a", "}", "}", "b"}, {1, 2, 3, 4}},
      {"nothing in common", {"x", "y"}, {"a", "b"}, {1, 2}},
  };
  for (const map_case& c : cases) EXPECT_EQ(line_map::map_lines(c.from, c.to), c.lines) << c.name;
}

}  // namespace
