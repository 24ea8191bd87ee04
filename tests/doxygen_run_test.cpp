/*
 * Checks what generator_log gets out of a Doxygen log, both from a finished text and from a file
 * still being written. The first three tests share one constant log and ask it for error counts,
 * skipped call graphs and lines naming a setting. The last keeps a single reader over a growing
 * file, so its steps depend on order: each append is flushed before the next read_on, and the
 * counts carry over.
 */
#include "runs/doxygen_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "readers/generator_log.h"

namespace {

// Adjacent literals join, so a warning spread over two source lines is still one log line; only \n
// ends one.
const std::string log =
    "/src/platform.h:15: warning: Compound platform::standard_output is not documented.\n"
    "warning: Member error_text (function) of namespace platform is not documented.\n"
    "error: /src/trace_output.h:11:26: error: use of undeclared identifier 'std' [clang]\n"
    "error: /src/lower.cpp:10:3: error: no matching function for call to 'write_list_directed'\n"
    "warning: Include graph for 'platform.h' not generated, too many nodes (3), threshold is 3. "
    "Consider increasing DOT_GRAPH_MAX_NODES.\n"
    "warning: Call graph for 'LOWER::LOWER_ROUTINE' not generated, too many nodes (3), threshold "
    "is 3. Consider increasing DOT_GRAPH_MAX_NODES.\n"
    "warning: Caller graph for 'write_list_directed' not generated, too many nodes (6), threshold "
    "is 3. Consider increasing DOT_GRAPH_MAX_NODES.\n"
    "warning: ignoring unsupported tag 'NO_SUCH_SETTING' at line 9, file Doxyfile\n";

TEST(DoxygenRunLog, CountsErrorLinesButNotWarningsThatNameAnError) {
  // The clang line holds "error:" twice but counts once, and "error_text" in a warning adds
  // nothing.
  EXPECT_EQ(generator_log::error_lines(log), 2);
}

TEST(DoxygenRunLog, FindsTheCallAndCallerGraphsTheGeneratorLeftOut) {
  std::vector<generator_log::skipped_graph> skipped = generator_log::skipped_graphs(log);
  ASSERT_EQ(skipped.size(), 2u);  // the include graph is no call graph
  EXPECT_FALSE(skipped[0].caller_graph);
  EXPECT_EQ(skipped[0].routine, "LOWER::LOWER_ROUTINE");
  EXPECT_TRUE(skipped[1].caller_graph);
  EXPECT_EQ(skipped[1].routine, "write_list_directed");
  EXPECT_EQ(skipped[1].line.rfind("warning: Caller graph for", 0), 0u);
}

TEST(DoxygenRunLog, FindsWhatItSaysOfASettingByItsWholeName) {
  EXPECT_EQ(generator_log::lines_mentioning(log, "NO_SUCH_SETTING"),
            (std::vector<std::string>{
                "warning: ignoring unsupported tag 'NO_SUCH_SETTING' at line 9, file Doxyfile"}));
  // An underscore belongs to a name, so SUCH inside NO_SUCH_SETTING is no match.
  EXPECT_TRUE(generator_log::lines_mentioning(log, "SUCH").empty());
  EXPECT_EQ(generator_log::lines_mentioning(log, "DOT_GRAPH_MAX_NODES").size(), 3u);
}

// The progress line reads a run's log as it grows, a line cut in two by a write included; the
// drawing has begun at graphviz's first line.
TEST(DoxygenRunLog, TellsTheGraphsWrittenThenDrawnAsTheLogGrows) {
  std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "growing-doxygen.log";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  generator_log::drawing d(path.string());
  out << "Parsing file /src/a.cpp...\nGenerating call graph for function f\nGenerating caller graph for f"
      << std::flush;
  d.read_on();
  EXPECT_EQ(d.sources(), 1u);  // the second line is not yet ended
  out << "unction g\nRunning dot" << std::flush;
  d.read_on();
  EXPECT_EQ(d.sources(), 2u);
  // "Running dot" has no newline yet, so it does not count as begun.
  EXPECT_FALSE(d.drawing_begun());
  out << "...\nRunning dot for graph 2/" << std::flush;
  d.read_on();
  EXPECT_TRUE(d.drawing_begun());
  // The line stops before its total, so no number is taken from it.
  EXPECT_EQ(d.all(), 0u);
  out << "60\nRunning dot for graph 17/60\n" << std::flush;
  d.read_on();
  // One read takes in 2/60 and 17/60; the later replaces the earlier, giving 17, not 19.
  EXPECT_EQ(d.drawn(), 17u);
  EXPECT_EQ(d.all(), 60u);
  // A log that does not exist leaves the counts at zero.
  generator_log::drawing none((path.string() + ".missing"));
  none.read_on();
  EXPECT_EQ(none.sources() + none.all(), 0u);
}

}  // namespace
