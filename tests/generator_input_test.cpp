#include "model/generator_input.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// A tree the generator is pointed at: a folder read recursively with patterns, one excluded by
// path and one by pattern, and a file named in INPUT itself, which no pattern needs to match.
TEST(GeneratorInput, TheFilesGivenAreThoseTheGeneratorReads) {
  std::string top = test_support::temporary_path("generator_input");
  fs::remove_all(top);
  for (const char* f : {"src/a.cpp", "src/a.h", "src/notes.txt", "src/deep/b.cpp",
                        "src/third_party/c.cpp", "src/gen/d_test.cpp", "extra/only.cxx"}) {
    fs::create_directories(fs::path(top + "/" + f).parent_path());
    test_support::write_file(top + "/" + f, "\n");
  }
  doxyfile_settings::values s = {{"INPUT", {"src", "extra/only.cxx"}},
                                 {"RECURSIVE", {"YES"}},
                                 {"FILE_PATTERNS", {"*.cpp", "*.h"}},
                                 {"EXCLUDE", {"src/third_party"}},
                                 {"EXCLUDE_PATTERNS", {"*_test.cpp"}}};
  step::result<std::set<std::string>> in = generator_input::files_given(s, top);
  ASSERT_EQ(in.why(), "");
  std::set<std::string> expected;
  for (const char* f : {"src/a.cpp", "src/a.h", "src/deep/b.cpp", "extra/only.cxx"})
    expected.insert((fs::path(top) / f).string());
  EXPECT_EQ(*in, expected);

  s["RECURSIVE"] = {"NO"};
  in = generator_input::files_given(s, top);
  EXPECT_FALSE(in->count(top + "/src/deep/b.cpp")) << "not recursive";
  EXPECT_TRUE(in->count(top + "/src/a.cpp"));

  s["INPUT"] = {};
  EXPECT_EQ(generator_input::files_given(s, top).why(), "INPUT is empty");
  s["INPUT"] = {"gone"};
  EXPECT_EQ(generator_input::files_given(s, top).why(), "INPUT names nothing there is");
  fs::remove_all(top);
}

}  // namespace
