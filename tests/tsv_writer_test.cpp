#include "writers/tsv_writer.h"

#include "model/result_rows.h"

#include <gtest/gtest.h>

#include "callgraph_sample.h"
#include "test_support.h"
#include "printers.h"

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

// Overloads are told apart by their parameters; a call GCC gives no place has no source and
// line, never a folder.
TEST(TsvWriter, TheTruthNamesOverloadsApartAndLeavesAnUnplacedCallsPlaceEmpty) {
  truth::program t;
  t.functions = {{"_Z1av", "a", "()", "src/a.cpp", 1, 1},
                 {"_Z7Compareii", "Compare", "(int, int)", "src/a.cpp", 5, 1},
                 {"_Z7Comparedd", "Compare", "(double, double)", "src/a.cpp", 6, 1}};
  t.calls = {{truth::call_kind::direct, 0, 1, "Compare", "src/a.cpp", 2, 3},
             {truth::call_kind::direct, 0, 2, "Compare", "src/a.cpp", 3, 3},
             {truth::call_kind::direct, 0, 1, "Compare", "", 0, 0},
             {truth::call_kind::outside, 0, 0, "_Unwind_Resume", "", 0, 0}};
  EXPECT_EQ(tsv_writer::write_truth(t),
            "caller\tcallee\tsource\tline\n"
            "a\tCompare(int, int)\tsrc/a.cpp\t2\n"
            "a\tCompare(double, double)\tsrc/a.cpp\t3\n"
            "a\tCompare(int, int)\t\t\n");
  EXPECT_EQ(tsv_writer::write_truth_apart(t),
            "caller\tcallee\tkind\tsource\tline\na\t_Unwind_Resume\toutside\t\t\n");
}

// edges.tsv read back gives the rows written, their kinds, verdicts and causes as they were; a
// line no table writes is none, and a cause no table gives reads as none.
TEST(ResultRows, EdgeRowsReadBackAsTheyWereWritten) {
  using call_judge::edge_cause;
  using call_judge::edge_verdict;
  using dot_graph::graph_kind;
  std::vector<result_rows::edge_row> rows;
  for (edge_verdict v : call_judge::verdicts)
    for (edge_cause c : {edge_cause::none, edge_cause::overload, edge_cause::unmatched_node})
      rows.push_back({"full", v == edge_verdict::missed ? graph_kind::caller : graph_kind::call, "a(int)",
                      "ns::b", v, v == edge_verdict::drawn ? "" : "x.cpp:12", c});
  std::string text = result_rows::edges_header;
  for (const result_rows::edge_row& e : rows) text += result_rows::line_of(e);
  EXPECT_EQ(result_rows::edge_rows_of(text), rows);

  // A tab inside a name would move every column after it: it is written as a blank.
  result_rows::edge_row tabbed{"full", graph_kind::call, "a\tb", "c", edge_verdict::invented, "", edge_cause::none};
  std::vector<result_rows::edge_row> back =
      result_rows::edge_rows_of(std::string(result_rows::edges_header) + result_rows::line_of(tabbed));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].caller, "a b");
  EXPECT_EQ(back[0].verdict, edge_verdict::invented);

  std::string odd = std::string(result_rows::edges_header) +
                    "full\tcall\ta\tb\tdrawn\t\n"                         // too few fields
                    "full\tcallers\ta\tb\tdrawn\t\t\n"                   // no such kind
                    "full\tcall\ta\tb\tguessed\t\t\n"                    // no such verdict
                    "full\tcall\ta\tb\tmissed\tx.cpp:1\ta cause of old\n";  // kept, its cause none
  back = result_rows::edge_rows_of(odd);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].verdict, edge_verdict::missed);
  EXPECT_EQ(back[0].cause, edge_cause::none);
}

}  // namespace
