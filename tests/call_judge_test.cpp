#include "model/call_judge.h"

#include <gtest/gtest.h>

namespace {

using call_judge::edge_verdict;
using dot_graph::graph_kind;

// a() calls b() and c(), hands d's address to a library and has a local variable named e; p() is
// defined once per platform file, and only the Windows one calls q(); z() is in a file the truth
// has no unit for.
struct judge_fixture {
  truth::program truth;
  std::vector<callgraph_xml::function> documented;
  std::vector<dot_graph::graph> graphs;
  call_judge::sources sources;

  judge_fixture() {
    truth.functions = {{"a", "a", "src/a.cpp", 1},        {"b", "b", "src/a.cpp", 7},
                       {"c", "c", "src/a.cpp", 8},        {"d", "d", "src/a.cpp", 9},
                       {"e", "e", "src/a.cpp", 10},       {"p", "p", "src/p_posix.cpp", 1},
                       {"p", "p", "src/p_win32.cpp", 1},  {"q", "q", "src/p_win32.cpp", 5}};
    truth.calls = {{truth::call_kind::direct, 0, 1, "b", "src/a.cpp", 2},
                   {truth::call_kind::direct, 0, 2, "c", "src/a.cpp", 3},
                   {truth::call_kind::outside, 0, 0, "take", "src/a.cpp", 4},
                   {truth::call_kind::direct, 6, 7, "q", "src/p_win32.cpp", 2}};
    truth.references = {{0, 3}};
    auto member = [](const char* name, const char* page, const char* file, int line) {
      callgraph_xml::function f;
      f.name = f.qualified_name = name;
      f.page = page;
      f.file = std::string("/top/") + file;
      f.line = line;
      return f;
    };
    documented = {member("a", "a.html#a1", "src/a.cpp", 1),
                  member("b", "a.html#a7", "src/a.cpp", 7),
                  member("b", "a_8h.html#a7", "src/a.cpp", 7),  // its declaration's page too
                  member("c", "a.html#a8", "src/a.cpp", 8),
                  member("d", "a.html#a9", "src/a.cpp", 9),
                  member("e", "a.html#a10", "src/a.cpp", 10),
                  member("p", "p.html#a1", "src/p_posix.cpp", 1),
                  member("q", "p.html#a5", "src/p_win32.cpp", 5),
                  member("z", "z.html#a1", "src/z.cpp", 1)};
    graphs = {{graph_kind::call, "a", "a.html#a1",
               {{"a", "b", "a.html#a1", "a.html#a7"},
                {"a", "d", "a.html#a1", "a.html#a9"},
                {"a", "e", "a.html#a1", "a.html#a10"}}},
              {graph_kind::caller, "b", "a_8h.html#a7", {{"a", "b", "a.html#a1", "a_8h.html#a7"}}},
              {graph_kind::caller, "a", "a.html#a1", {{"z", "a", "z.html#a1", "a.html#a1"}}}};
    sources["src/a.cpp"] = {"void a() {", "  b();", "  c();", "  take(d);", "  int e = 0;", "}",
                            "void b() {}", "void c() {}", "void d() {}", "void e() {}"};
  }
};

TEST(CallJudge, GivesEachEdgeItsVerdictAndTheLineItComesFrom) {
  judge_fixture f;
  call_judge::judgement j =
      call_judge::judge(f.graphs, f.documented, f.truth, {"src/z.cpp"}, f.sources);
  struct expected_edge {
    graph_kind graph;
    const char* caller;
    const char* callee;
    edge_verdict verdict;
    const char* where;
  } expected[] = {
      {graph_kind::call, "a", "b", edge_verdict::drawn, ""},
      {graph_kind::call, "a", "c", edge_verdict::missed, "src/a.cpp:3"},
      {graph_kind::call, "a", "d", edge_verdict::reference, "src/a.cpp:4"},
      // The generator took the local variable e for the function e.
      {graph_kind::call, "a", "e", edge_verdict::invented, "src/a.cpp:5"},
      {graph_kind::call, "p", "q", edge_verdict::missed, "src/p_win32.cpp:2"},
      {graph_kind::caller, "a", "b", edge_verdict::drawn, ""},
      {graph_kind::caller, "a", "c", edge_verdict::missed, "src/a.cpp:3"},
      {graph_kind::caller, "p", "q", edge_verdict::missed, "src/p_win32.cpp:2"},
  };
  ASSERT_EQ(j.edges.size(), std::size(expected));
  for (std::size_t i = 0; i < j.edges.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(j.edges[i].graph, expected[i].graph);
    EXPECT_EQ(j.edges[i].caller, expected[i].caller);
    EXPECT_EQ(j.edges[i].callee, expected[i].callee);
    EXPECT_EQ(j.edges[i].verdict, expected[i].verdict);
    EXPECT_EQ(j.edges[i].where, expected[i].where);
  }
  EXPECT_EQ(j.merged,
            (std::vector<std::string>{"p: one function for src/p_posix.cpp:1 and src/p_win32.cpp:1"}));
  EXPECT_EQ(j.twice, (std::vector<std::string>{"b (src/a.cpp:7): on a.html#a7 and a_8h.html#a7"}));
  EXPECT_EQ(j.not_judged,
            (std::vector<std::string>{"z -> a: z is defined in src/z.cpp, not compiled"}));
}

TEST(CallJudge, ALineOfTheCallerNamesTheCalleeOnlyInItsCode) {
  judge_fixture f;
  f.sources["src/a.cpp"][4] = "  log(\"e\");  // e is not called";
  call_judge::judgement j = call_judge::judge(f.graphs, f.documented, f.truth, {}, f.sources);
  auto invented = std::find_if(j.edges.begin(), j.edges.end(), [](const call_judge::edge& e) {
    return e.verdict == edge_verdict::invented;
  });
  ASSERT_NE(invented, j.edges.end());
  EXPECT_EQ(invented->where, "");
}

}  // namespace
