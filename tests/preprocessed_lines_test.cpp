#include "readers/preprocessed_lines.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// GCC's source after its directives alone, of a file with an indented #if group it leaves out,
// long enough that GCC marks the line after it rather than keeping blank lines: that marker is
// indented as the #if was, and the lines after it are the lines they were.
TEST(PreprocessedLines, EachLineKeptIsTheLineItWasAfterAnIndentedGroupLeftOut) {
  std::string top = test_support::temporary_path("preprocessed_lines");
  fs::remove_all(top);
  fs::create_directories(top);
  test_support::write_file(top + "/a.cpp",
                           "int f() {\n"                     // 1
                           "\t#if defined(NEVER_DEFINED)\n"  // 2
                           "\t\tone();\n\t\ttwo();\n\t\tthree();\n\t\tfour();\n"
                           "\t\tfive();\n\t\tsix();\n\t\tseven();\n\t\teight();\n"  // 3-10
                           "\t#endif\n"                      // 11
                           "\n"                              // 12
                           "  if (true) {\n"                 // 13
                           "  }\n"                           // 14
                           "  return 1;\n"                   // 15
                           "}\n");                           // 16
  test_support::captured compiled = test_support::run_capturing(
      {"g++", "-O0", "-save-temps", "-fdirectives-only", "-w", "-S", top + "/a.cpp", "-o", "/dev/null",
       "-dumpdir", top + "/", "-dumpbase", "unit.cpp"});
  ASSERT_EQ(compiled.result.exit_status, 0) << compiled.result.standard_error;
  std::string text = test_support::file_contents(top + "/unit.cpp.ii");
  ASSERT_NE(text.find("\t# 12 "), std::string::npos) << "GCC marks the line after the group, indented";
  preprocessed_lines::kept_lines kept =
      preprocessed_lines::read(text, top, [](const std::string&) { return true; });
  const std::vector<bool>& lines = kept[top + "/a.cpp"];
  ASSERT_GE(lines.size(), 16u);
  for (int line : {1, 13, 14, 15, 16}) EXPECT_TRUE(lines[static_cast<std::size_t>(line)]) << line;
  for (int line : {3, 10, 12}) EXPECT_FALSE(lines[static_cast<std::size_t>(line)]) << line;
  fs::remove_all(top);
}

}  // namespace
