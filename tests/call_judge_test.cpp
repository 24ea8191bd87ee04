#include "model/call_judge.h"

#include <gtest/gtest.h>

namespace {

using call_judge::edge_verdict;
using dot_graph::graph_kind;

// a() calls b() and c(), hands d's address to a library and has a local variable named e; it
// also names y, which is declared and defined nowhere, t, a template never instantiated, and
// the macro STAMP, whose call in a header the generator takes for a function's definition.
// p() is defined once per platform file: both call b(), only the Windows one calls q(). z() is in
// a file that did not compile.
struct judge_fixture {
  truth::program truth;
  std::vector<callgraph_xml::function> documented;
  std::vector<dot_graph::graph> graphs;
  call_judge::context with;

  judge_fixture() {
    auto function = [](const char* name, const char* file, int line) {
      return truth::function{name, name, "()", file, line, 6};
    };
    truth.functions = {function("a", "src/a.cpp", 1),       function("b", "src/a.cpp", 7),
                       function("c", "src/a.cpp", 8),       function("d", "src/a.cpp", 9),
                       function("e", "src/a.cpp", 10),      function("p", "src/p_posix.cpp", 1),
                       function("p", "src/p_win32.cpp", 1), function("q", "src/p_win32.cpp", 5)};
    truth.calls = {{truth::call_kind::direct, 0, 1, "b", "src/a.cpp", 2},
                   {truth::call_kind::direct, 0, 2, "c", "src/a.cpp", 3},
                   {truth::call_kind::outside, 0, 0, "take", "src/a.cpp", 4},
                   {truth::call_kind::direct, 5, 1, "b", "src/p_posix.cpp", 2},
                   {truth::call_kind::direct, 6, 1, "b", "src/p_win32.cpp", 2},
                   {truth::call_kind::direct, 6, 7, "q", "src/p_win32.cpp", 3}};
    truth.references = {{0, 3}};
    auto member = [](const char* name, const char* page, const char* file, int line,
                     bool body = true) {
      callgraph_xml::function f;
      f.name = f.qualified_name = name;
      f.arguments = "()";
      f.page = page;
      f.file = std::string("/top/") + file;
      f.line = f.body_end = line;
      f.has_body = body;
      return f;
    };
    documented = {member("a", "a.html#a1", "src/a.cpp", 1),
                  member("b", "a.html#a7", "src/a.cpp", 7),
                  member("b", "a_8h.html#a7", "src/a.cpp", 7),  // its declaration's page too
                  member("c", "a.html#a8", "src/a.cpp", 8),
                  member("d", "a.html#a9", "src/a.cpp", 9),
                  member("e", "a.html#a10", "src/a.cpp", 10),
                  member("y", "a_8h.html#a3", "src/a.h", 3, false),
                  member("t", "a_8h.html#a4", "src/a.h", 4),
                  member("STAMP", "a_8h.html#a6", "src/a.h", 6),
                  member("p", "p.html#a1", "src/p_posix.cpp", 1),
                  member("q", "p.html#a5", "src/p_win32.cpp", 5),
                  member("z", "z.html#a1", "src/z.cpp", 1)};
    documented[0].body_end = 6;
    graphs = {{graph_kind::call, "a", "a.html#a1",
               {{"a", "b", "a.html#a1", "a.html#a7"},
                {"a", "d", "a.html#a1", "a.html#a9"},
                {"a", "e", "a.html#a1", "a.html#a10"},
                {"a", "y", "a.html#a1", "a_8h.html#a3"},
                {"a", "t", "a.html#a1", "a_8h.html#a4"},
                {"a", "STAMP", "a.html#a1", "a_8h.html#a6"}}},
              {graph_kind::call, "p", "p.html#a1", {{"p", "b", "p.html#a1", "a.html#a7"}}},
              {graph_kind::caller, "b", "a_8h.html#a7", {{"a", "b", "a.html#a1", "a_8h.html#a7"}}},
              {graph_kind::caller, "a", "a.html#a1", {{"z", "a", "z.html#a1", "a.html#a1"}}}};
    with.source_root = "/top/src";
    with.sources["src/a.cpp"] = {"void a() {", "  b();",  "  c();",      "  take(d);",
                                 "  int e = y;", "}",     "void b() {}", "void c() {}",
                                 "void d() {}", "void e() {}"};
    with.files_not_judged["src/z.cpp"] = "did not compile (z.cpp:1: error: oops)";
  }
};

TEST(CallJudge, GivesEachEdgeItsVerdictTheLineItComesFromAndItsCause) {
  judge_fixture f;
  call_judge::judgement j = call_judge::judge(f.graphs, f.documented, f.truth, f.with, {"STAMP"});
  struct expected_edge {
    graph_kind graph;
    const char* caller;
    const char* callee;
    edge_verdict verdict;
    const char* where;
    const char* cause;
  } expected[] = {
      {graph_kind::call, "a", "STAMP", edge_verdict::invented, "", "a name that is no function"},
      {graph_kind::call, "a", "b", edge_verdict::drawn, "", ""},
      {graph_kind::call, "a", "c", edge_verdict::missed, "src/a.cpp:3",
       "a call written by name, not seen"},
      {graph_kind::call, "a", "d", edge_verdict::reference, "src/a.cpp:4",
       "an address taken, not a call"},
      // The generator took the local variable e for the function e.
      {graph_kind::call, "a", "e", edge_verdict::invented, "src/a.cpp:5",
       "a name read as a call (a variable, member, parameter or macro)"},
      {graph_kind::call, "a", "t", edge_verdict::not_judged, "",
       "t (src/a.h:4): no definition the compiler emitted (a template never instantiated, an "
       "inline function never called, or code the preprocessor leaves out)"},
      {graph_kind::call, "a", "y", edge_verdict::not_judged, "",
       "y (src/a.h:3): declared, and defined nowhere the compiler saw (pure virtual, or defined "
       "outside the source root)"},
      {graph_kind::call, "p at src/p_posix.cpp:1", "b", edge_verdict::drawn, "", ""},
      // Drawn from the POSIX p's graph, which is the Windows p's too: drawn for both.
      {graph_kind::call, "p at src/p_win32.cpp:1", "q", edge_verdict::missed, "src/p_win32.cpp:3",
       "merged definitions: the calls of the one not documented"},
      {graph_kind::caller, "a", "b", edge_verdict::drawn, "", ""},
      {graph_kind::caller, "a", "c", edge_verdict::no_graph, "src/a.cpp:3",
       "the documented callee got no such graph"},
      {graph_kind::caller, "p at src/p_posix.cpp:1", "b", edge_verdict::missed, "src/p_posix.cpp:2",
       "a call written by name, not seen"},
      {graph_kind::caller, "p at src/p_win32.cpp:1", "b", edge_verdict::missed, "src/p_win32.cpp:2",
       "merged definitions: the calls of the one not documented"},
      {graph_kind::caller, "p at src/p_win32.cpp:1", "q", edge_verdict::no_graph, "src/p_win32.cpp:3",
       "the documented callee got no such graph"},
      {graph_kind::caller, "z", "a", edge_verdict::not_judged, "",
       "z (src/z.cpp:1): did not compile (z.cpp:1: error: oops)"},
  };
  ASSERT_EQ(j.edges.size(), std::size(expected));
  for (std::size_t i = 0; i < j.edges.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(j.edges[i].graph, expected[i].graph);
    EXPECT_EQ(j.edges[i].caller, expected[i].caller);
    EXPECT_EQ(j.edges[i].callee, expected[i].callee);
    EXPECT_EQ(j.edges[i].verdict, expected[i].verdict);
    EXPECT_EQ(j.edges[i].where, expected[i].where);
    EXPECT_EQ(j.edges[i].cause, expected[i].cause);
  }
  EXPECT_EQ(j.merged,
            (std::vector<std::string>{"p: one function for src/p_posix.cpp:1 and src/p_win32.cpp:1"}));
  EXPECT_EQ(j.twice, (std::vector<std::string>{"b (src/a.cpp:7): on a.html#a7 and a_8h.html#a7"}));
  EXPECT_NE(std::find(j.unmatched.begin(), j.unmatched.end(),
                      "STAMP (src/a.h:6): no function of the code: a call of the macro STAMP read "
                      "as a function's definition"),
            j.unmatched.end());
  EXPECT_EQ(j.call.functions, 8u);
  EXPECT_EQ(j.call.graphs, 3u);  // a and both p
  EXPECT_EQ(j.caller.graphs, 2u);  // a and b
  EXPECT_EQ(j.call.edges[edge_verdict::missed], 2u);
  EXPECT_EQ(j.caller.edges[edge_verdict::no_graph], 2u);
}

TEST(CallJudge, ALineOfTheCallerNamesTheCalleeOnlyInItsCode) {
  judge_fixture f;
  f.with.sources["src/a.cpp"][4] = "  log(\"e\");  // e is not called";
  call_judge::judgement j = call_judge::judge(f.graphs, f.documented, f.truth, f.with);
  auto invented = std::find_if(j.edges.begin(), j.edges.end(), [](const call_judge::edge& e) {
    return e.verdict == edge_verdict::invented && e.callee == "e";
  });
  ASSERT_NE(invented, j.edges.end());
  EXPECT_EQ(invented->where, "");
  EXPECT_EQ(invented->cause, "no line of the caller names it");
}

}  // namespace
