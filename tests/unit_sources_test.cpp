// A unit's sources laid out for a reduction: made one file, with a header kept apart; its include
// folders under the root given relative to it; the #include lines of a file that went; and its
// files named in the one folder C-Vise cuts them in.
#include "runs/unit_sources.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace test_support;

// A project: src/unit.cpp includes a.h, which includes b.h and c.h (b.h a second time too).
std::string project_in(const std::string& top) {
  fs::remove_all(top);
  fs::create_directories(top + "/include/p");
  fs::create_directories(top + "/src");
  write_file(top + "/include/p/a.h", "#pragma once\n#include \"p/b.h\"\nint a();\n#include \"p/c.h\"\n");
  write_file(top + "/include/p/b.h", "#pragma once\n#include <vector>\nint b();\n");
  write_file(top + "/include/p/c.h", "#pragma once\nint c();\n");
  write_file(top + "/src/unit.cpp", "#include \"p/a.h\"\n#include \"p/b.h\"\nint a() { return b() + c(); }\n");
  return top;
}

TEST(UnitSources, AUnitIsMadeOneFileOrKeepsAHeaderApart) {
  std::string top = project_in(temporary_path("unit_sources"));
  compile_database::entry e{top + "/src", top + "/src/unit.cpp", {"g++", "-I../include", "-c", "unit.cpp"}};
  // Each header where it is first included, once; the system's stay #includes.
  EXPECT_EQ(unit_sources::one_file(e, top),
            "#include <vector>\nint b();\nint a();\nint c();\nint a() { return b() + c(); }\n");
  // a.h apart: included by its name, with the headers it includes written before it.
  std::map<std::string, std::string> apart;
  EXPECT_EQ(unit_sources::one_file(e, top, {top + "/include/p/a.h"}, &apart),
            "#include <vector>\nint b();\nint c();\n#include \"a.h\"\nint a() { return b() + c(); }\n");
  EXPECT_EQ(apart, (std::map<std::string, std::string>{{"a.h", "int a();\n"}}));
  // The same compile, with the folders under the root relative to it, in both of GCC's ways.
  EXPECT_EQ(unit_sources::options_under({"-I../include", "-isystem", "/usr/include/x", "-iquote", ".", "-DX"},
                                        top + "/src", top),
            (std::vector<std::string>{"-Iinclude", "-isystem", "/usr/include/x", "-iquote", "src", "-DX"}));
  EXPECT_EQ(unit_sources::options_under({"-I", top}, top + "/src", top), (std::vector<std::string>{"-I", "."}));
  fs::remove_all(top);
}

// A unity unit made one file with all its sources but one left out: its own lines and the
// headers it includes stay, the source kept is written in, the others go with what they bring.
TEST(UnitSources, AUnityUnitIsMadeOneFileWithItsOtherSourcesLeftOut) {
  std::string top = project_in(temporary_path("unit_sources_unity"));
  write_file(top + "/src/first.cpp", "#include \"p/c.h\"\nint first() { return c(); }\n");
  write_file(top + "/src/second.cpp", "int second() { return SIZE + b(); }\n");
  write_file(top + "/src/all.cpp", "#define SIZE 4\n#include \"p/b.h\"\n#include \"first.cpp\"\n#include \"second.cpp\"\n");
  compile_database::entry e{top + "/src", top + "/src/all.cpp", {"g++", "-I../include", "-c", "all.cpp"}};
  EXPECT_EQ(unit_sources::one_file(e, top, {}, nullptr, {top + "/src/first.cpp"}),
            "#define SIZE 4\n#include <vector>\nint b();\nint second() { return SIZE + b(); }\n");
  fs::remove_all(top);
}

TEST(UnitSources, TheIncludesOfAFileThatWentGoAndFilesApartHaveNamesOfTheirOwn) {
  const std::string text = "#include \"p/b.h\"\n#include <b.h>\n#include \"pp/b.h\"\n  # include \"b.h\"\nint x;\n";
  EXPECT_EQ(unit_sources::without_includes_of(text, "include/p/b.h"), "#include \"pp/b.h\"\nint x;\n");
  EXPECT_EQ(unit_sources::without_includes_of(text, "b.h"), "#include \"p/b.h\"\n#include \"pp/b.h\"\nint x;\n");
  struct row {
    std::vector<std::string> paths;
    std::map<std::string, std::string> named;
  };
  for (const row& r : std::vector<row>{
           {{"src/unit.cpp", "include/a.h"}, {{"unit.cpp", "src/unit.cpp"}, {"a.h", "include/a.h"}}},
           // Only the names alike take their folders.
           {{"internal/port.h", "internal/custom/port.h", "a.h"},
            {{"internal-port.h", "internal/port.h"}, {"custom-port.h", "internal/custom/port.h"}, {"a.h", "a.h"}}},
           {{"port.h", "x/port.h"}, {{"port.h", "port.h"}, {"x-port.h", "x/port.h"}}},
           // Joined, two paths can still be alike: then a number tells them apart.
           {{"a-b/c.h", "a/b/c.h", "b/c.h"},
            {{"a-b-c.h", "a-b/c.h"}, {"1-a-b-c.h", "a/b/c.h"}, {"b-c.h", "b/c.h"}}},
       }) {
    SCOPED_TRACE(r.paths.front());
    EXPECT_EQ(unit_sources::names_in_one_folder(r.paths), r.named);
  }
}

}  // namespace
