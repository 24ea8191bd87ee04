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

}  // namespace
