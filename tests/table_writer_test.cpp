/*
 * Checks the two plain-text tables made from the sample report, the detailed one and the summary.
 * Both are split into lines, held to 100 columns and compared word by word, so the padding between
 * columns is free to change. Text below the detailed table is searched for as a whole instead.
 */
#include "writers/table_writer.h"

#include <gtest/gtest.h>

#include "callgraph_sample.h"
#include "test_support.h"

namespace {

using test_support::words_of;

TEST(TableWriter, ReadsIn100ColumnsWithALegendAndTheNotes) {
  std::string text = table_writer::write(sample_report());
  std::vector<std::string> lines = test_support::lines_of(text);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 100u) << line;
  // Guards the indexing that follows; ASSERT ends the test where EXPECT would go on to read past
  // the end.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(words_of(lines[0]), (std::vector<std::string>{"configuration", "c1", "c2", "c3", "c4",
                                                          "c5", "c6", "ignored?"}));
  EXPECT_EQ(words_of(lines[1]), (std::vector<std::string>{"full+SHOW_FILES=NO", "-I", "dd", "dd",
                                                          "dd", "dd", "I-", "yes"}));
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(lines[2].rfind("broken", 0), 0u);
  EXPECT_NE(lines[2].find("not run: the generator does not know NO_SUCH_SETTING"),
            std::string::npos);
  EXPECT_TRUE(lines[2].ends_with("...")) << "the reason is cut to the width, and given in full below";

  EXPECT_NE(text.find("c1 ZIB -> UPPER_ROUTINE"), std::string::npos);
  EXPECT_NE(text.find("c6 ANOTHERLEVEL2 -> LEVEL2INLOWER"), std::string::npos);
  EXPECT_NE(text.find("\nleast: found\n"), std::string::npos);
  EXPECT_NE(text.find("full+SHOW_FILES=NO: ZIB -> UPPER_ROUTINE: the XML lists it <here>"),
            std::string::npos);
  // The long reason, wrapped onto an indented second line.
  EXPECT_NE(text.find("broken: not run: the generator does not know NO_SUCH_SETTING (it says:"),
            std::string::npos);
  // Four blanks after a line break mark a wrapped line.
  EXPECT_NE(text.find("\n    "), std::string::npos);
}

TEST(TableWriter, TheSummaryIsTheSameRowsInColumns) {
  report::report r = sample_report();
  std::string text = table_writer::write_summary(r, summary::rows_of(r));
  std::vector<std::string> lines = test_support::lines_of(text);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 100u) << line;
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(words_of(lines[1]), (std::vector<std::string>{"full+SHOW_FILES=NO", "call", "1", "1",
                                                          "1", "0", "1", "1", "0", "0.333",
                                                          "0.500"}));
  // A configuration that did not run keeps its line, with the words "not run" in place of figures.
  EXPECT_EQ(words_of(lines[3]), (std::vector<std::string>{"broken", "call", "not", "run"}));
}

}  // namespace
