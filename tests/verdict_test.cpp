/*
 * Judges a recorded generator run and checks the verdict on each call, on the notes and on the
 * overall message. One helper reads the fixture's HTML graphs and XML functions and hands both to
 * the judge, with skipped graphs where a test supplies them. The message test builds small
 * verdicts by hand instead, and the name test needs no verdict.
 */
#include "model/verdict.h"

#include <gtest/gtest.h>

namespace {

using verdict::shown;

verdict::configuration_verdict judge_fixture(
    const std::vector<generator_log::skipped_graph>& skipped = {}) {
  // The macro must expand to a string literal, since the subfolder is joined to it by literal
  // concatenation.
  step::result<dot_graph::directory> graphs = dot_graph::read_directory(ZIB_CALLGRAPH_FIXTURE "/html");
  step::result<callgraph_xml::functions> functions = callgraph_xml::read_directory(ZIB_CALLGRAPH_FIXTURE "/xml");
  // The two reasons are joined so that one check shows why either reader failed.
  EXPECT_EQ(graphs.why() + functions.why(), "");
  return verdict::judge(graphs->graphs, functions->list, skipped);
}

TEST(Verdict, EachCallIsDrawnIgnoredOrWithoutAGraphInEachOfItsGraphs) {
  verdict::configuration_verdict v = judge_fixture();
  // Rows are compared by index, so they must stay in the order the judge gives the calls.
  struct expected_call {
    const char* caller;
    const char* callee;
    shown call_graph, caller_graph;
    const char* call_graph_page;
  } expected[] = {
      {"ZIB", "UPPER_ROUTINE", shown::ignored, shown::no_graph,
       "upper_8cpp.html#a87beed4873da7f4e171f2ab5597c9207"},
      {"UPPER_ROUTINE", "LOWER_ROUTINE", shown::no_graph, shown::drawn, ""},
      {"UPPER_ROUTINE", "LEVEL2INUPPER", shown::no_graph, shown::no_graph, ""},
      {"LOWER_ROUTINE", "LEVEL2INLOWER", shown::drawn, shown::drawn,
       "namespaceLOWER.html#aa7a96e62eb79661705b5cfdf990eadd7"},
      {"LOWER_ROUTINE", "ANOTHERLEVEL2", shown::drawn, shown::no_graph,
       "namespaceLOWER.html#aa7a96e62eb79661705b5cfdf990eadd7"},
      {"ANOTHERLEVEL2", "LEVEL2INLOWER", shown::drawn, shown::ignored,
       "namespaceLOWER.html#a49ef45bd725e6b18bf87247e89e724ec"},
  };
  // An assertion, because the loop below would index past the end of a shorter list.
  ASSERT_EQ(v.calls.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(expected[i].caller + std::string(" -> ") + expected[i].callee);
    EXPECT_EQ(v.calls[i].caller, expected[i].caller);
    EXPECT_EQ(v.calls[i].callee, expected[i].callee);
    EXPECT_EQ(v.calls[i].call_graph.result, expected[i].call_graph);
    EXPECT_EQ(v.calls[i].caller_graph.result, expected[i].caller_graph);
    EXPECT_EQ(v.calls[i].call_graph.page, expected[i].call_graph_page);
  }
  // An ignored call still carries the page of the graph that omits it, here LEVEL2INLOWER's caller
  // graph.
  EXPECT_EQ(v.calls[5].caller_graph.page, "namespaceLOWER.html#ae956c90f822b33b2eff5e626f1dcb2a0");
  EXPECT_FALSE(verdict::draws_all(v));
  // Two omissions make it hold: the first call's call graph and the last call's caller graph.
  EXPECT_EQ(verdict::message_of(v), verdict::message::holds);
}

TEST(Verdict, SaysWhereTheXmlAndTheGraphsDisagree) {
  verdict::configuration_verdict v = judge_fixture();
  // The middle note does not alter the result: a call drawn but absent from the XML still counts
  // as drawn.
  EXPECT_EQ(v.notes, (std::vector<std::string>{
                         "ZIB -> UPPER_ROUTINE: the XML lists it among ZIB's references, the call "
                         "graph of ZIB leaves it out",
                         "ANOTHERLEVEL2 -> LEVEL2INLOWER: the call graph of ANOTHERLEVEL2 draws "
                         "it, the XML does not list it among ANOTHERLEVEL2's references",
                         "ANOTHERLEVEL2 -> LEVEL2INLOWER: the XML lists it among LEVEL2INLOWER's "
                         "referenced-by, the caller graph of LEVEL2INLOWER leaves it out",
                     }));
}

TEST(Verdict, AGraphTheGeneratorSaysItLeftOutIsExplainedOnce) {
  verdict::configuration_verdict v = judge_fixture(
      {{false, "anonymous_namespace{upper.cpp}::UPPER_ROUTINE", "too many nodes"},
       {true, "LOWER::LEVEL2INLOWER", "drawn, so not a reason for anything"}});
  // The three disagreements plus one explanation: UPPER_ROUTINE's missing call graph affects two
  // calls but is noted once, and the entry for LEVEL2INLOWER adds nothing.
  ASSERT_EQ(v.notes.size(), 4u);
  EXPECT_EQ(v.notes[1], "no call graph of UPPER_ROUTINE: the generator says: too many nodes");
}

TEST(Verdict, TheMessageHoldsOnlyWhereADrawnGraphLeavesACallOut) {
  // The first call is drawn in both graphs, so only the second call's results decide the outcome.
  auto with = [](shown call_graph, shown caller_graph) {
    verdict::configuration_verdict v;
    v.calls.push_back({"ZIB", "UPPER_ROUTINE", {shown::drawn, ""}, {shown::drawn, ""}});
    v.calls.push_back({"UPPER_ROUTINE", "LOWER_ROUTINE", {call_graph, ""}, {caller_graph, ""}});
    return v;
  };
  EXPECT_EQ(verdict::message_of(with(shown::drawn, shown::drawn)), verdict::message::fails);
  EXPECT_TRUE(verdict::draws_all(with(shown::drawn, shown::drawn)));
  EXPECT_EQ(verdict::message_of(with(shown::drawn, shown::no_graph)),
            verdict::message::nothing_shown);
  // One ignored result is enough, even beside a missing graph.
  EXPECT_EQ(verdict::message_of(with(shown::no_graph, shown::ignored)), verdict::message::holds);
  EXPECT_FALSE(verdict::draws_all(with(shown::drawn, shown::no_graph)));
}

TEST(Verdict, ARoutineIsNamedWithoutItsScopes) {
  EXPECT_EQ(verdict::routine_of("ZIB"), "ZIB");
  EXPECT_EQ(verdict::routine_of("LOWER::LOWER_ROUTINE"), "LOWER_ROUTINE");
  // The scope itself contains "::", so cutting at the first one would leave "cpp}::UPPER_ROUTINE".
  EXPECT_EQ(verdict::routine_of("anonymous_namespace{upper::cpp}::UPPER_ROUTINE"),
            "UPPER_ROUTINE");
  EXPECT_EQ(verdict::routine_of("runtime::anonymous_namespace{runtime::cpp}::code_of"), "code_of");
}

}  // namespace
