#include "base/removal.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// A folder removed later is gone at once, and once the removals end nothing of it is left
// beside it, nor what a stopped run had moved aside; a new folder of its name can be made at
// once.
TEST(Removal, AFolderIsGoneAtOnceAndRemovedBesideTheWork) {
  fs::path folder = test_support::temporary_path("removal");
  fs::remove_all(folder);
  fs::create_directories(folder / "html" / "deep");
  for (int i = 0; i < 100; ++i) std::ofstream(folder / "html" / "deep" / std::to_string(i)) << i;
  fs::create_directories(folder / "html.removing-1-0" / "left");  // a stopped run's
  fs::create_directories(folder / "htmlx");                        // another folder's

  removal::remove_later(folder / "html");
  EXPECT_FALSE(fs::exists(folder / "html"));
  fs::create_directories(folder / "html");
  removal::wait();
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"html", "htmlx"}));

  removal::remove_later(folder / "nothing-there");  // nothing to do
  removal::wait();
  EXPECT_TRUE(fs::exists(folder / "htmlx"));
}

}  // namespace
