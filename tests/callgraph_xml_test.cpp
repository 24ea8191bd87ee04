#include "callgraph_xml.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using namespace test_support;
using callgraph_xml::verdict;

struct expected_row {
  const char* caller;
  const char* callee;
  bool in_call_graph, in_caller_graph, made_by_program;
};

void expect_rows(const std::vector<verdict>& rows, const std::vector<expected_row>& expected) {
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].caller + " -> " + rows[i].callee);
    EXPECT_EQ(rows[i].caller, expected[i].caller);
    EXPECT_EQ(rows[i].callee, expected[i].callee);
    EXPECT_EQ(rows[i].in_call_graph, expected[i].in_call_graph);
    EXPECT_EQ(rows[i].in_caller_graph, expected[i].in_caller_graph);
    EXPECT_EQ(rows[i].made_by_program, expected[i].made_by_program);
  }
}

TEST(CallgraphXml, ReadsBothVerdictsAndCallsTheProgramNeverMakes) {
  callgraph_xml::report r = callgraph_xml::read_report(ZIB_CALLGRAPH_FIXTURE);
  ASSERT_EQ(r.error, "");
  expect_rows(r.calls, {
                           {"ZIB", "UPPER_ROUTINE", true, true, true},
                           {"UPPER_ROUTINE", "LOWER_ROUTINE", false, false, true},
                           {"UPPER_ROUTINE", "LEVEL2INUPPER", true, true, true},
                           {"LOWER_ROUTINE", "LEVEL2INLOWER", true, true, true},
                           {"LOWER_ROUTINE", "ANOTHERLEVEL2", true, true, true},
                           {"ANOTHERLEVEL2", "LEVEL2INLOWER", false, true, true},
                           {"LEVEL2INUPPER", "LEVEL2INLOWER", true, true, false},
                       });
  std::vector<std::string> lines = lines_of(callgraph_xml::format(r));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(words_of(lines[2]), (std::vector<std::string>{"UPPER_ROUTINE", "LOWER_ROUTINE",
                                                          "ignored", "ignored", "yes"}));
  EXPECT_EQ(words_of(lines[6]), (std::vector<std::string>{"ANOTHERLEVEL2", "LEVEL2INLOWER",
                                                          "ignored", "drawn", "yes"}));
}

TEST(CallgraphXml, OutputThatIsNotThereIsAnErrorNotAnEmptyTable) {
  callgraph_xml::report r = callgraph_xml::read_report("/nonexistent/xml");
  EXPECT_NE(r.error.find("did the generator run?"), std::string::npos) << r.error;
  EXPECT_TRUE(r.calls.empty());

  std::string empty = temporary_path("empty_xml");
  std::system(("mkdir -p " + empty).c_str());
  write_file(empty + "/index.xml", "<doxygenindex version=\"1.9.4\"></doxygenindex>");
  r = callgraph_xml::read_report(empty);
  EXPECT_NE(r.error.find("no routine of the program"), std::string::npos) << r.error;
  EXPECT_TRUE(r.calls.empty());
  std::system(("rm -rf " + empty).c_str());

  pipe_ends out = make_pipe();
  outcome result = run_program({CALLGRAPH_REPORT_PATH, "/nonexistent/xml"}, out.write_fd);
  close(out.write_fd);
  EXPECT_EQ(read_all(out.read_fd), "");
  close(out.read_fd);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.standard_error.find("callgraph_report: cannot read"), std::string::npos);
}

// The real generator over the real sources: every call of the program gets a verdict.
TEST(CallgraphXml, TheGeneratorsOwnOutputGivesARowPerCall) {
  if (!on_path("doxygen") || !on_path("dot")) GTEST_SKIP() << "doxygen or graphviz is not installed";
  ASSERT_NE(file_contents(ZIB_DOXYFILE).find("CALL_GRAPH"), std::string::npos);
  std::string output = temporary_path("doxygen");
  std::string command = "( cat " ZIB_DOXYFILE "; echo OUTPUT_DIRECTORY=" + output +
                        " ) | doxygen - >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  callgraph_xml::report r = callgraph_xml::read_report(output + "/xml");
  std::system(("rm -rf " + output).c_str());
  ASSERT_EQ(r.error, "");
  ASSERT_GE(r.calls.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_TRUE(r.calls[i].made_by_program);
  for (std::size_t i = 6; i < r.calls.size(); ++i) EXPECT_FALSE(r.calls[i].made_by_program);
}

}  // namespace
