// The truth cache's reading of GCC's dependency rules, and the writes every result file goes
// through: whole or not at all.
#include <filesystem>

#include <gtest/gtest.h>

#include "base/atomic_file.h"
#include "runs/truth_cache.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// A -MD rule as GCC writes it: continued lines, a blank or a # in a name escaped, $ doubled, and
// names relative to the folder the compiler ran in.
TEST(TruthCache, AUnitsDependenciesAreTheFilesItsRuleNamesMadeAbsolute) {
  std::string rule =
      "unit.o: ../src/a.cpp /usr/include/stdio.h \\\n"
      " include/my\\ header.h include/odd\\#name.h \\\n"
      "  gen/$$price.h\n";
  EXPECT_EQ(truth_cache::dependencies(rule, "/work/build"),
            (std::vector<std::string>{"/work/src/a.cpp", "/usr/include/stdio.h", "/work/build/include/my header.h",
                                      "/work/build/include/odd#name.h", "/work/build/gen/$price.h"}));
  EXPECT_TRUE(truth_cache::dependencies("no rule here", "/work").empty());
  EXPECT_TRUE(truth_cache::dependencies("", "/work").empty());
}

// A file is replaced whole; where it cannot be written, what was there stays and nothing is
// left beside it.
TEST(AtomicFile, AFileIsWrittenWholeOrNotAtAll) {
  fs::path folder = test_support::temporary_path("atomic-file");
  fs::remove_all(folder);
  fs::create_directories(folder / "a-folder");
  EXPECT_TRUE(atomic_file::write(folder / "table.tsv", "first\n").ok());
  EXPECT_TRUE(atomic_file::write(folder / "table.tsv", "second\n").ok());
  EXPECT_EQ(test_support::file_contents((folder / "table.tsv").string()), "second\n");
  EXPECT_TRUE(atomic_file::append(folder / "table.tsv", "third\n").ok());
  EXPECT_EQ(test_support::file_contents((folder / "table.tsv").string()), "second\nthird\n");

  step::status over_a_folder = atomic_file::write(folder / "a-folder", "text\n");
  EXPECT_FALSE(over_a_folder.ok());
  EXPECT_NE(over_a_folder.why().find("a-folder"), std::string::npos) << over_a_folder.why();
  EXPECT_TRUE(fs::is_directory(folder / "a-folder"));
  EXPECT_FALSE(atomic_file::write(folder / "no-such-folder" / "table.tsv", "text\n").ok());
  EXPECT_FALSE(atomic_file::write_streamed(folder / "table.tsv/inside", [](const atomic_file::sink& out) { out("x"); }).ok());
  EXPECT_EQ(test_support::file_contents((folder / "table.tsv").string()), "second\nthird\n");

  // Of several files, those up to the first that fails.
  EXPECT_FALSE(atomic_file::write_all(folder, {{"one", "1\n"}, {"a-folder", "2\n"}, {"three", "3\n"}}).ok());
  EXPECT_TRUE(fs::exists(folder / "one"));
  EXPECT_FALSE(fs::exists(folder / "three"));
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++files;
  EXPECT_EQ(files, 3u) << "table.tsv, one and a-folder, no file half-written beside them";
  fs::remove_all(folder);
}

}  // namespace
