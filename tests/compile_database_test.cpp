/*
 * Parses compile databases given as text and checks the folder, file and argument list of each
 * entry. The second argument of parse is the database's own path: it supplies the folder that
 * relative ones start from, and it prefixes each error. Input that cannot be used yields a reason
 * and no entries.
 */
#include "readers/compile_database.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

TEST(CompileDatabase, ReadsArgumentsAndCommandsWithPathsMadeAbsolute) {
  step::result<compile_database::database> d = compile_database::parse(
      R"([{"directory": "/b", "file": "../src/a.cpp", "arguments": ["g++", "-DX=\"a b\"", "-c", "../src/a.cpp"]},
          {"directory": "/b/", "file": "/src/b.cpp", "command": "c++ -I'/my inc' -DY=\"1 2\" a\\ b -c /src/b.cpp"}])",
      "db.json");
  ASSERT_EQ(d.why(), "");
  ASSERT_EQ(d->entries.size(), 2u);
  EXPECT_EQ(d->entries[0].directory, "/b");
  // The file is joined to its folder and then normalised: /b plus ../src/a.cpp gives /src/a.cpp.
  EXPECT_EQ(d->entries[0].file, "/src/a.cpp");
  // Arguments given as a list keep their quotes and relative paths; only the file field is made
  // absolute.
  EXPECT_EQ(d->entries[0].arguments,
            (std::vector<std::string>{"g++", "-DX=\"a b\"", "-c", "../src/a.cpp"}));
  EXPECT_EQ(d->entries[1].file, "/src/b.cpp");
  EXPECT_EQ(d->entries[1].arguments,
            (std::vector<std::string>{"c++", "-I/my inc", "-DY=1 2", "a b", "-c", "/src/b.cpp"}));
}

// A relative folder is taken from the database's own folder, wherever the tool runs.
TEST(CompileDatabase, ARelativeFolderIsTheDatabasesOwn) {
  step::result<compile_database::database> d = compile_database::parse(
      R"([{"directory": "build/..", "file": "src/a.cpp", "command": "g++ -c src/a.cpp"}])",
      "/work/project/build/compile_commands.json");
  ASSERT_EQ(d.why(), "");
  // build/.. is added to /work/project/build and its two parts cancel out, which leaves the
  // database's folder.
  EXPECT_EQ(d->entries[0].directory, "/work/project/build");
  EXPECT_EQ(d->entries[0].file, "/work/project/build/src/a.cpp");
  d = compile_database::parse(R"([{"directory": ".", "file": "a.c", "command": "cc -c a.c"}])",
                              "/p/compile_commands.json");
  EXPECT_EQ(d->entries[0].directory, "/p");
  EXPECT_EQ(d->entries[0].file, "/p/a.c");
}

TEST(CompileDatabase, WhatIsNoDatabaseSaysWhy) {
  struct bad_case {
    const char* text;
    const char* error;
  } cases[] = {
      {"not json", "db.json: not JSON"},
      {"{\"directory\": \"/b\"}", "db.json: not a compile database (a JSON array of entries)"},
      {"[]", "db.json: the compile database holds no entry"},
      {"[{\"directory\": \"/b\", \"file\": \"a.cpp\"}]",
       "db.json: entry 1 lacks its directory, its file or its command"},
  };
  for (const bad_case& c : cases) {
    step::result<compile_database::database> d = compile_database::parse(c.text, "db.json");
    EXPECT_FALSE(d);
    // Entries are counted from 1 in messages, so the fault in the first array element is reported
    // as entry 1.
    EXPECT_EQ(d.why(), c.error) << c.text;
    EXPECT_TRUE(d->entries.empty());
  }
  std::string missing = test_support::temporary_path("no_such_database.json");
  EXPECT_EQ(compile_database::read(missing).why(), missing + ": no such file");
}

}  // namespace
