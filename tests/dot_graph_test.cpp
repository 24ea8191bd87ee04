/*
 * Checks the reader of graphviz sources against literal strings, a fixture directory and small
 * broken files. Labels are tested alone first, then a whole directory, whose graphs are compared
 * by kind, routine, page and calls. The same fixture is then read from several threads and
 * compared with a single-threaded read. Failures come back in the result's why(), which is empty
 * after a good read, so the tests look at it before they rely on the graphs.
 */
#include "readers/dot_graph.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "test_support.h"

namespace {

using dot_graph::call;
using dot_graph::graph_kind;

// Line breaks in a label (\l, \n, \r) vanish without leaving a blank, so a name wrapped over
// several lines joins up again: UPPER\l_ROUTINE gives UPPER_ROUTINE. Before a brace or an angle
// bracket only the backslash goes, so \{ gives {.
TEST(DotGraph, LabelsReadAsOneLineWithTheirEscapesUndone) {
  struct label_case {
    const char* label;
    const char* text;
  } cases[] = {
      {"ZIB", "ZIB"},
      {"LOWER::LOWER_ROUTINE", "LOWER::LOWER_ROUTINE"},
      {"platform::connect_standard\\l_output", "platform::connect_standard_output"},
      {"anonymous_namespace\\l\\{upper::cpp\\}::UPPER\\l_ROUTINE",
       "anonymous_namespace{upper::cpp}::UPPER_ROUTINE"},
      {"a\\nb\\rc\\<d\\>", "abc<d>"},
  };
  for (const label_case& c : cases) EXPECT_EQ(dot_graph::label_text(c.label), c.text) << c.label;
}

TEST(DotGraph, ReadsEveryCallAndCallerGraphOfADirectoryAndNothingElse) {
  step::result<dot_graph::directory> read = dot_graph::read_directory(ZIB_CALLGRAPH_FIXTURE "/html");
  ASSERT_EQ(read.why(), "");
  const dot_graph::directory& d = *read;
  // The table below holds five entries, so stopping here on another count keeps expected[i] within
  // bounds.
  ASSERT_EQ(d.graphs.size(), 5u);  // the include graph beside them is left

  // A page is the HTML file plus the routine's anchor after #. The same strings serve as a graph's
  // own page and as the two ends of its calls.
  const std::string another = "namespaceLOWER.html#a49ef45bd725e6b18bf87247e89e724ec",
                    level2 = "namespaceLOWER.html#ae956c90f822b33b2eff5e626f1dcb2a0",
                    lower = "namespaceLOWER.html#aa7a96e62eb79661705b5cfdf990eadd7",
                    upper = "namespaceanonymous__namespace_02upper_8cpp_03.html#"
                            "a51eaac3e056aa62f5efd6fc712f8fb55",
                    zib = "upper_8cpp.html#a87beed4873da7f4e171f2ab5597c9207",
                    write = "trace__output_8cpp.html#a6f87b33beaa843f52736a0e3932f937e";
  const std::string upper_name = "anonymous_namespace{upper::cpp}::UPPER_ROUTINE";
  struct expected_graph {
    graph_kind kind;
    const char* routine;
    std::string page;
    std::vector<call> calls;
  } expected[] = {
      {graph_kind::call, "LOWER::ANOTHERLEVEL2", another,
       {{"LOWER::ANOTHERLEVEL2", "LOWER::LEVEL2INLOWER", another, level2}}},
      {graph_kind::call, "LOWER::LOWER_ROUTINE", lower,
       {{"LOWER::ANOTHERLEVEL2", "LOWER::LEVEL2INLOWER", another, level2},
        {"LOWER::LOWER_ROUTINE", "LOWER::ANOTHERLEVEL2", lower, another},
        {"LOWER::LOWER_ROUTINE", "LOWER::LEVEL2INLOWER", lower, level2}}},
      // A caller graph's arrows point back, from the callee to its caller.
      {graph_kind::caller, "LOWER::LOWER_ROUTINE", lower,
       {{"ZIB", upper_name, zib, upper}, {upper_name, "LOWER::LOWER_ROUTINE", upper, lower}}},
      {graph_kind::caller, "LOWER::LEVEL2INLOWER", level2,
       {{"LOWER::LOWER_ROUTINE", "LOWER::LEVEL2INLOWER", lower, level2}}},
      {graph_kind::call, "ZIB", zib, {{"ZIB", "write_list_directed", zib, write}}},
  };
  // Graphs are matched by position, so the order in which the directory is read is part of what is
  // expected, as is the order of calls within a graph.
  for (std::size_t i = 0; i < d.graphs.size(); ++i) {
    SCOPED_TRACE(expected[i].routine);
    EXPECT_EQ(d.graphs[i].kind, expected[i].kind);
    EXPECT_EQ(d.graphs[i].routine, expected[i].routine);
    EXPECT_EQ(d.graphs[i].page, expected[i].page);
    EXPECT_EQ(d.graphs[i].calls, expected[i].calls);
  }
}

// A configuration's graphs are read while another's XML or graphs are: graphviz's parser is not
// made for threads.
TEST(DotGraph, GraphsReadOnSeveralThreadsAtOnceReadAsOnOne) {
  step::result<dot_graph::directory> alone = dot_graph::read_directory(ZIB_CALLGRAPH_FIXTURE "/html");
  ASSERT_EQ(alone.why(), "");
  // All eight slots exist before a thread starts, so the references the threads hold stay valid,
  // and each thread appends only to its own slot without a lock.
  std::vector<std::vector<step::result<dot_graph::directory>>> read(8);
  std::vector<std::thread> threads;
  for (std::vector<step::result<dot_graph::directory>>& mine : read)
    threads.emplace_back([&mine] {
      for (int i = 0; i < 50; ++i) mine.push_back(dot_graph::read_directory(ZIB_CALLGRAPH_FIXTURE "/html"));
    });
  // The results are looked at only after every thread has ended.
  for (std::thread& t : threads) t.join();
  for (const std::vector<step::result<dot_graph::directory>>& mine : read)
    for (const step::result<dot_graph::directory>& d : mine) {
      ASSERT_EQ(d.why(), "");
      ASSERT_EQ(d->graphs.size(), alone->graphs.size());
      for (std::size_t g = 0; g < d->graphs.size(); ++g) {
        EXPECT_EQ(d->graphs[g].routine, alone->graphs[g].routine);
        EXPECT_EQ(d->graphs[g].calls, alone->graphs[g].calls);
      }
    }
}

TEST(DotGraph, AGraphSourceThatCannotBeReadIsAnError) {
  std::string directory = test_support::temporary_path("dot_graph");
  std::system(("mkdir -p " + directory).c_str());
  const std::string broken = directory + "/f_a0123456789abcdef0123456789abcdef_cgraph.dot";
  // The bracket opened before label is never closed, which makes this a syntax error.
  test_support::write_file(broken, "digraph \"f\" { Node1 [label=\"f\"; }");
  step::result<dot_graph::directory> d = dot_graph::read_directory(directory);
  EXPECT_EQ(d.why(), broken + ": graphviz cannot parse it");
  // The result can still be dereferenced after an error, and holds no graphs.
  EXPECT_TRUE(d->graphs.empty());

  // This one parses, but its only node is Node7, so the failure comes from the later search for
  // Node1.
  test_support::write_file(broken, "digraph \"f\" { Node7 [label=\"f\"]; }");
  d = dot_graph::read_directory(directory);
  EXPECT_EQ(d.why(), broken + ": has no Node1, the graph's own routine");
  std::system(("rm -rf " + directory).c_str());

  // For a missing directory only the result's falsity is checked, not the wording of its reason.
  d = dot_graph::read_directory("/nonexistent/html");
  EXPECT_FALSE(d);
}

}  // namespace
