#include "writers/tsv_writer.h"

#include <gtest/gtest.h>

#include "callgraph_sample.h"
#include "test_support.h"

namespace {

TEST(TsvWriter, AFixedHeaderThenARowPerConfigurationAndCall) {
  std::vector<std::string> lines = test_support::lines_of(tsv_writer::write(sample_report()));
  ASSERT_EQ(lines.size(), 1u + 2 * 6);
  EXPECT_EQ(lines[0], "configuration\tcaller\tcallee\tcall_graph\tcaller_graph");
  EXPECT_EQ(lines[1], "full+SHOW_FILES=NO\tZIB\tUPPER_ROUTINE\tno-graph\tignored");
  EXPECT_EQ(lines[6], "full+SHOW_FILES=NO\tANOTHERLEVEL2\tLEVEL2INLOWER\tignored\tno-graph");
  // A configuration that did not run has no graphs.
  EXPECT_EQ(lines[7], "broken\tZIB\tUPPER_ROUTINE\tno-graph\tno-graph");
}

TEST(TsvWriter, TheSummaryARowPerConfigurationAndKindOfGraph) {
  report::report r = sample_report();
  std::vector<std::string> lines =
      test_support::lines_of(tsv_writer::write_summary(summary::rows_of(r)));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0],
            "configuration\tgraph\tfunctions\tgraphs\tdrawn\tmissed\tno_graph\treference\t"
            "invented\tnot_judged\tprecision\trecall");
  // precision = 1 / (1 + 1 + 1), recall = 1 / (1 + 1); the no-graph call counts in neither.
  EXPECT_EQ(lines[1], "full+SHOW_FILES=NO\tcall\t3\t1\t1\t1\t0\t1\t1\t0\t0.333\t0.500");
  EXPECT_EQ(lines[2], "full+SHOW_FILES=NO\tcaller\t3\t2\t1\t0\t1\t0\t0\t0\t1.000\t1.000");
  // A configuration that did not run judged nothing: its counts are empty, not 0.
  EXPECT_EQ(lines[3], "broken\tcall\t3\t\t\t\t\t\t\t\t\t");
}

TEST(TsvWriter, ARatioWithNothingToDivideByIsEmpty) {
  EXPECT_EQ(summary::ratio(0, 0), "");
  EXPECT_EQ(summary::ratio(2, 3), "0.667");
}

}  // namespace
