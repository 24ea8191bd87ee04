#include "model/call_judge.h"

#include <functional>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "model/self_check.h"
#include "printers.h"

namespace {

using call_judge::edge_cause;
using call_judge::edge_verdict;
using dot_graph::graph_kind;

// A function as the generator's XML documents it, each test's members made by this alone.
struct documented_as {
  std::string name, page;
  int line = 1;
  int end = 0;  // its body's last line; 0: its first
  std::string file = "/top/src/t.cpp";
  std::string arguments = "()";
  std::string virtuality = "";
  bool body = true;
  bool declared_there = true;  // its declaration is at `line` too
};

callgraph_xml::function member_of(const documented_as& d) {
  callgraph_xml::function f;
  f.name = f.qualified_name = d.name;
  f.arguments = d.arguments;
  f.page = d.page;
  f.file = d.file;
  f.line = d.line;
  if (d.declared_there) f.declaration_line = d.line;
  f.body_end = d.end ? d.end : d.line;
  f.has_body = d.body;
  f.virtuality = d.virtuality;
  return f;
}

// a() calls b() and c(), hands d's address to a library and has a local variable named e; it
// also names y, which is declared and defined nowhere, t, a template never instantiated, and
// the macro STAMP, whose call in a header the generator takes for a function's definition.
// p() is defined once per platform file: both call b(), only the Windows one calls q(). z() is in
// a file that did not compile.
struct judge_fixture {
  // The member has the name of its namespace. Inside the constructor truth::function still means
  // the namespace, because a name before :: is looked up among namespaces and types and not among
  // variables, while truth.functions means this member.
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
    auto member = [](const char* name, const char* page, const char* file, int line, bool body = true) {
      return member_of({.name = name, .page = page, .line = line, .file = std::string("/top/") + file, .body = body,
                        .declared_there = false});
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
    with.source_root = "/top";
    with.sources["src/a.cpp"] = {"void a() {", "  b();",  "  c();",      "  take(d);",
                                 "  int e = y;", "}",     "void b() {}", "void c() {}",
                                 "void d() {}", "void e() {}"};
    with.files_not_judged["src/z.cpp"] = {call_judge::edge_cause::did_not_compile, "did not compile (z.cpp:1: error: oops)"};
  }
};

TEST(CallJudge, GivesEachEdgeItsVerdictTheLineItComesFromAndItsCause) {
  judge_fixture f;
  call_judge::judgement j = call_judge::judge(f.graphs, f.documented, f.truth, f.with, {{"STAMP"}, {}, {}});
  struct expected_edge {
    graph_kind graph;
    const char* caller;
    const char* callee;
    edge_verdict verdict;
    const char* where;
    edge_cause cause;
    const char* call_site;
  } expected[] = {
      {graph_kind::call, "a", "STAMP", edge_verdict::invented, "", edge_cause::no_function, ""},
      {graph_kind::call, "a", "b", edge_verdict::drawn, "", edge_cause::none, "src/a.cpp:2"},
      {graph_kind::call, "a", "c", edge_verdict::missed, "src/a.cpp:3",
       edge_cause::written_not_seen, "src/a.cpp:3"},
      {graph_kind::call, "a", "d", edge_verdict::reference, "src/a.cpp:4",
       edge_cause::address_taken, "src/a.cpp:4"},
      // The generator took the local variable e for the function e.
      {graph_kind::call, "a", "e", edge_verdict::invented, "src/a.cpp:5",
       edge_cause::name_read_as_call, ""},
      {graph_kind::call, "a", "t", edge_verdict::not_judged, "src/a.h:4",
       edge_cause::never_emitted, ""},
      {graph_kind::call, "a", "y", edge_verdict::not_judged, "src/a.h:3",
       edge_cause::declared_nowhere, ""},
      {graph_kind::call, "p at src/p_posix.cpp:1", "b", edge_verdict::drawn, "", edge_cause::none, "src/p_posix.cpp:2"},
      // Drawn from the POSIX p's graph, which is the Windows p's too: drawn for both.
      {graph_kind::call, "p at src/p_win32.cpp:1", "q", edge_verdict::missed, "src/p_win32.cpp:3",
       edge_cause::merged_definitions, "src/p_win32.cpp:3"},
      {graph_kind::caller, "a", "b", edge_verdict::drawn, "", edge_cause::none, "src/a.cpp:2"},
      {graph_kind::caller, "a", "c", edge_verdict::no_graph, "src/a.cpp:3",
       edge_cause::callee_got_no_graph, "src/a.cpp:3"},
      {graph_kind::caller, "p at src/p_posix.cpp:1", "b", edge_verdict::missed, "src/p_posix.cpp:2",
       edge_cause::written_not_seen, "src/p_posix.cpp:2"},
      {graph_kind::caller, "p at src/p_win32.cpp:1", "b", edge_verdict::missed, "src/p_win32.cpp:2",
       edge_cause::merged_definitions, "src/p_win32.cpp:2"},
      {graph_kind::caller, "p at src/p_win32.cpp:1", "q", edge_verdict::no_graph, "src/p_win32.cpp:3",
       edge_cause::callee_got_no_graph, "src/p_win32.cpp:3"},
      {graph_kind::caller, "z", "a", edge_verdict::not_judged, "src/z.cpp:1", edge_cause::did_not_compile, ""},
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
    EXPECT_EQ(j.edges[i].call_site, expected[i].call_site);
  }
  EXPECT_EQ(j.merged,
            (std::vector<std::string>{"p: one function for src/p_posix.cpp:1 and src/p_win32.cpp:1"}));
  EXPECT_EQ(j.twice, (std::vector<std::string>{"b (src/a.cpp:7): on a.html#a7 and a_8h.html#a7"}));
  EXPECT_NE(std::find(j.unmatched.begin(), j.unmatched.end(),
                      "STAMP (src/a.h:6): no function of the code: a call of the macro STAMP read "
                      "as a function's definition"),
            j.unmatched.end());
  EXPECT_NE(std::find(j.unmatched.begin(), j.unmatched.end(),
                      "z (src/z.cpp:1): did not compile (z.cpp:1: error: oops)"),
            j.unmatched.end());
  EXPECT_EQ(j.call.functions, 8u);
  EXPECT_EQ(j.call.graphs, 3u);  // a and both p
  EXPECT_EQ(j.caller.graphs, 2u);  // a and b
  EXPECT_EQ(j.call.edges[edge_verdict::missed], 2u);
  EXPECT_EQ(j.caller.edges[edge_verdict::no_graph], 2u);
}

// The audit's check of its own verdicts: each invariant holds on a judged run, and each fault
// planted in its verdicts is caught, its edges kept out of the counts.
TEST(SelfCheck, EachInvariantHoldsOnAJudgedRunAndEachPlantedFaultIsCaught) {
  judge_fixture f;
  // A node that links to no member of the XML: not judged, with its cause.
  f.graphs[0].calls.push_back({"a", "w", "a.html#a1", "w.html#a2"});
  std::set<std::string> pages;
  for (const callgraph_xml::function& m : f.documented) pages.insert(m.page);
  call_judge::judgement judged = call_judge::judge(f.graphs, f.documented, f.truth, f.with, {{"STAMP"}, {}, {}});
  auto w = std::find_if(judged.edges.begin(), judged.edges.end(), [](const call_judge::edge& e) { return e.callee == "w"; });
  ASSERT_NE(w, judged.edges.end());
  EXPECT_EQ(w->verdict, edge_verdict::not_judged);
  EXPECT_EQ(w->cause, call_judge::edge_cause::unmatched_node);
  EXPECT_TRUE(self_check::check(judged, f.truth, f.graphs, pages).empty());

  auto find = [](call_judge::judgement& j, graph_kind k, const std::string& caller, const std::string& callee) {
    return std::find_if(j.edges.begin(), j.edges.end(), [&](const call_judge::edge& e) {
      return e.graph == k && e.caller == caller && e.callee == callee;
    });
  };
  struct planted {
    const char* fault;
    std::function<void(call_judge::judgement&)> plant;
    const char* broken;
    std::vector<std::string> edges;
  } cases[] = {
      {"a true call judged twice, missed and invented",
       [&](call_judge::judgement& j) {
         call_judge::edge twice = *find(j, graph_kind::call, "a", "c");
         twice.verdict = edge_verdict::invented;
         twice.true_calls = 0;
         j.edges.push_back(twice);
       },
       "an edge has two verdicts", {"call graph: a -> c"}},
      {"a true call left out of the verdicts",
       [&](call_judge::judgement& j) { j.edges.erase(find(j, graph_kind::caller, "p at src/p_win32.cpp:1", "q")); },
       "the caller graphs' drawn, missed and no-graph edges stand for 4 true calls, of the truth's 5",
       {"caller graph: p at src/p_win32.cpp:1 -> q"}},
      {"a node no member stands for, judged",
       [&](call_judge::judgement& j) { find(j, graph_kind::call, "a", "w")->verdict = edge_verdict::drawn; },
       "a node of a graph is no member of the generator's XML, and its edge is judged", {"call graph: a -> w"}},
  };
  for (const planted& c : cases) {
    SCOPED_TRACE(c.fault);
    call_judge::judgement j = judged;
    c.plant(j);
    std::vector<self_check::fault> found = self_check::check(j, f.truth, f.graphs, pages);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].broken, c.broken);
    EXPECT_EQ(found[0].edges, c.edges);
    std::size_t edges = j.edges.size();
    self_check::set_apart(j, found);
    EXPECT_EQ(j.faults.size(), 1u);
    // The edges a fault names are out of the verdicts and their counts.
    std::size_t named = 0;
    for (const std::string& e : c.edges) {
      graph_kind k = e.rfind("call graph", 0) == 0 ? graph_kind::call : graph_kind::caller;
      std::size_t arrow = e.find(" -> "), colon = e.find(": ");
      named += find(j, k, e.substr(colon + 2, arrow - colon - 2), e.substr(arrow + 4)) != j.edges.end();
    }
    EXPECT_EQ(named, 0u);
    std::size_t counted = 0;
    for (const call_judge::counts* k : {&j.call, &j.caller})
      for (const auto& [verdict, n] : k->edges) counted += n;
    EXPECT_EQ(counted, j.edges.size());
    EXPECT_LE(j.edges.size(), edges);
  }
}

// A C function declared in a header the generator documents and defined in a platform's file:
// GCC's call graph of C gives no parameters, and C has no overloads, so the name alone is it.
TEST(CallJudge, ACFunctionsDeclarationIsTheOneDefinitionOfItsName) {
  truth::program truth;
  truth.functions = {{"open_file", "open_file", "", "src/io.c", 1, 5}, {"grab", "grab", "", "src/posix.c", 3, 5}};
  truth.calls = {{truth::call_kind::direct, 0, 1, "grab", "src/io.c", 2}};
  callgraph_xml::function open, grab;
  open.name = open.qualified_name = "open_file";
  open.arguments = "(const char *name)";
  open.page = "io_8c.html#a1";
  open.file = "/top/src/io.c";
  open.line = 1;
  open.body_end = 3;
  open.has_body = true;
  grab.name = grab.qualified_name = "grab";
  grab.arguments = "(void *mutex)";
  grab.page = "internal_8h.html#a2";
  grab.file = "/top/src/internal.h";
  grab.line = 7;
  std::vector<dot_graph::graph> graphs = {
      {graph_kind::call, "open_file", "io_8c.html#a1", {{"open_file", "grab", "io_8c.html#a1", "internal_8h.html#a2"}}}};
  call_judge::context with;
  with.source_root = "/top";
  with.sources["src/io.c"] = {"int open_file(const char *name) {", "  return grab(0);", "}"};
  call_judge::judgement j = call_judge::judge(graphs, {open, grab}, truth, with);
  ASSERT_EQ(j.edges.size(), 2u);
  EXPECT_EQ(j.edges[0].verdict, edge_verdict::drawn) << call_judge::text_of(j.edges[0].cause);
  EXPECT_EQ(j.edges[0].callee, "grab");
  EXPECT_EQ(j.edges[1].graph, graph_kind::caller);
  EXPECT_EQ(j.edges[1].verdict, edge_verdict::no_graph);
}

// Each cause has one text and one short key, and each reads back to it.
TEST(CallJudge, EachCauseReadsBackFromItsTextAndItsKey) {
  std::set<std::string> keys, texts;
  for (int i = 1; i <= static_cast<int>(call_judge::edge_cause::unmatched_node); ++i) {
    auto cause = static_cast<call_judge::edge_cause>(i);
    std::string key = call_judge::key_of(cause), text = call_judge::text_of(cause);
    SCOPED_TRACE(key);
    EXPECT_EQ(call_judge::cause_keyed(key), cause);
    EXPECT_EQ(call_judge::cause_named(text), cause);
    EXPECT_EQ(key.find_first_not_of("abcdefghijklmnopqrstuvwxyz-"), std::string::npos);
    EXPECT_TRUE(keys.insert(key).second);
    EXPECT_TRUE(texts.insert(text).second);
  }
  EXPECT_EQ(call_judge::cause_keyed("no such cause"), call_judge::edge_cause::none);
}

TEST(CallJudge, ALineOfTheCallerNamesTheCalleeOnlyInItsCode) {
  judge_fixture f;
  f.with.sources["src/a.cpp"][4] = "  log(\"e\");  // e is not called";
  call_judge::judgement j = call_judge::judge(f.graphs, f.documented, f.truth, f.with);
  // The edge is looked up by verdict and callee so that the test does not depend on its position
  // in the list. The ASSERT below keeps the end iterator from being dereferenced when there is
  // none.
  auto invented = std::find_if(j.edges.begin(), j.edges.end(), [](const call_judge::edge& e) {
    return e.verdict == edge_verdict::invented && e.callee == "e";
  });
  ASSERT_NE(invented, j.edges.end());
  // In the unchanged fixture this edge points at src/a.cpp:5 and is put down to a name read as a
  // call. With no line of code naming e there is no place to give, and the cause changes along
  // with it.
  EXPECT_EQ(invented->where, "");
  EXPECT_EQ(invented->cause, call_judge::edge_cause::no_line_names_it);
}

// A test macro writes a function around the body that follows it; run() calls a virtual member
// through a pointer, hands on a static member's address through a virtual call, calls a pure
// virtual member over two lines, names a non-virtual member on a line with a call through a
// pointer, names gone() only inside #ifdef NEVER_DEFINED, and calls check() on the second line
// of a statement the compiler places on its first; Table's copy is deleted.
TEST(CallJudge, MacroWrittenBodiesVirtualAndDeletedCalleesAndCodeLeftOut) {
  truth::program truth;
  auto function = [](const char* name, int line, bool is_virtual = false) {
    return truth::function{name, name, "()", "src/t.cpp", line, 1, is_virtual};
  };
  truth.functions = {function("Suite_Name_Test::TestBody", 3, true),
                     function("Suite_Name_Test::Suite_Name_Test", 3),
                     function("check", 1),
                     function("run", 8),
                     function("Job::work", 20),
                     function("Shape::area", 21, true),
                     function("Job::name", 22),
                     function("gone", 23)};
  using truth::call_kind;
  truth.calls = {{call_kind::direct, 0, 2, "check", "src/t.cpp", 4, 5},
                 // The macro's own constructor calls its base where the macro is written.
                 {call_kind::outside, 1, 0, "testing::Test::Test", "src/t.cpp", 3, 1},
                 {call_kind::indirect, 3, 0, "(through a pointer)", "src/t.cpp", 9, 10},
                 {call_kind::indirect, 3, 0, "(through a pointer)", "src/t.cpp", 10, 3},
                 {call_kind::indirect, 3, 0, "(through a pointer)", "src/t.cpp", 16, 3},
                 {call_kind::indirect, 3, 0, "(through a pointer)", "src/t.cpp", 18, 7},
                 // Placed on the statement's first line, written on its second.
                 {call_kind::direct, 3, 2, "check", "src/t.cpp", 17, 3}};
  truth.references = {{3, 4}};
  truth.kept_lines["src/t.cpp"].assign(24, true);
  truth.kept_lines["src/t.cpp"][12] = false;

  call_judge::context with;
  with.source_root = "/top";
  with.sources["src/t.cpp"] = {
      "void check() {}",                    // 1
      "",                                   // 2
      "TEST(Suite, Name) {",                // 3
      "  check();",                         // 4
      "}",                                  // 5
      "",                                   // 6
      "",                                   // 7
      "void run() {",                       // 8
      "  shape->area();",                   // 9
      "  env->Schedule(&Job::work, this);", // 10
      "#ifdef NEVER_DEFINED",               // 11
      "  gone();",                          // 12
      "#endif",                             // 13
      "  auto t = new Table(rep);",         // 14
      "  (void)t;",                         // 15
      "  hook->fire(job.name);",            // 16
      "  base->pure(",                      // 17
      "      check());",                    // 18
      "}",                                  // 19
      "void Job::work() {}",                // 20
      "int Shape::area() { return 0; }",    // 21
      "int Job::name() { return 0; }",      // 22
      "void gone() {}"};                    // 23

  auto member = [](const char* name, const char* page, int line, int end, bool body = true) {
    return member_of({.name = name, .page = page, .line = line, .end = end, .virtuality = "non-virtual", .body = body});
  };
  std::vector<callgraph_xml::function> documented = {
      member("TEST", "t.html#a3", 3, 5), member("check", "t.html#a1", 1, 1),
      member("run", "t.html#a8", 8, 19), member("Job::work", "class_job.html#a20", 20, 20),
      member("Shape::area", "class_shape.html#a21", 21, 21),
      member("Job::name", "class_job.html#a22", 22, 22),
      member("Base::pure", "class_base.html#a5", 5, 5, false),
      member("Table::Table", "class_table.html#a6", 6, 6, false),
      member("gone", "t.html#a23", 23, 23)};
  documented[0].name = "TEST";
  documented[0].arguments = "(Suite, Name)";
  documented[4].virtuality = "virtual";
  documented[6].virtuality = "pure-virtual";
  documented[6].arguments = "()=0";
  documented[6].file = documented[7].file = "/top/src/t.h";
  documented[7].arguments = "(const Table &)=delete";
  std::vector<dot_graph::graph> graphs = {
      {graph_kind::call, "TEST", "t.html#a3", {{"TEST", "check", "t.html#a3", "t.html#a1"}}},
      {graph_kind::call,
       "run",
       "t.html#a8",
       {{"run", "area", "t.html#a8", "class_shape.html#a21"},
        {"run", "work", "t.html#a8", "class_job.html#a20"},
        {"run", "name", "t.html#a8", "class_job.html#a22"},
        {"run", "pure", "t.html#a8", "class_base.html#a5"},
        {"run", "Table", "t.html#a8", "class_table.html#a6"},
        {"run", "gone", "t.html#a8", "t.html#a23"}}}};

  call_judge::judgement j = call_judge::judge(graphs, documented, truth, with, {{"TEST"}, {}, {}});
  struct expected_edge {
    const char* caller;
    const char* callee;
    edge_verdict verdict;
    edge_cause cause;
    const char* call_site;
  } expected[] = {
      {"Suite_Name_Test::TestBody", "check", edge_verdict::drawn, edge_cause::none, "src/t.cpp:4"},
      {"run", "Shape::area", edge_verdict::drawn, edge_cause::none, "src/t.cpp:9"},
      // The address of a static member, handed on through a virtual call on that line.
      {"run", "Job::work", edge_verdict::reference, edge_cause::address_taken, "src/t.cpp:10"},
      // A call through a pointer on the line, but name is no virtual member.
      {"run", "Job::name", edge_verdict::invented,
       edge_cause::name_read_as_call, ""},
      // Called through the pointer at the statement's last line, named on its first.
      {"run", "Base::pure", edge_verdict::drawn, edge_cause::none, "src/t.cpp:18"},
      {"run", "Table::Table", edge_verdict::invented, edge_cause::deleted, ""},
      {"run", "gone", edge_verdict::not_judged, edge_cause::preprocessor, ""},
      {"run", "check", edge_verdict::missed, edge_cause::written_not_seen, "src/t.cpp:17"},
  };
  for (const expected_edge& want : expected) {
    SCOPED_TRACE(std::string(want.caller) + " -> " + want.callee);
    auto found = std::find_if(j.edges.begin(), j.edges.end(), [&](const call_judge::edge& e) {
      return e.graph == graph_kind::call && e.caller == want.caller && e.callee == want.callee;
    });
    ASSERT_NE(found, j.edges.end());
    EXPECT_EQ(found->verdict, want.verdict);
    EXPECT_EQ(found->cause, want.cause);
    EXPECT_EQ(found->call_site, want.call_site);
  }
  EXPECT_EQ(std::find_if(j.edges.begin(), j.edges.end(),
                         [](const call_judge::edge& e) { return e.caller.rfind("TEST", 0) == 0; }),
            j.edges.end())
      << "the macro's node is the compiler's function, not a name that is no function";
  EXPECT_EQ(j.macro_written,
            (std::vector<std::string>{"TEST (src/t.cpp:3): Suite_Name_Test::TestBody"}));
  // The left-out line is where the verdict comes from.
  auto gone = std::find_if(j.edges.begin(), j.edges.end(),
                           [](const call_judge::edge& e) { return e.callee == "gone"; });
  ASSERT_NE(gone, j.edges.end());
  EXPECT_EQ(gone->where, "src/t.cpp:12");
}

}  // namespace

namespace {

// A function the generator documents in src/g.cpp, its body on one line.
callgraph_xml::function member_of_g(const char* name, const char* arguments, const char* page, int line) {
  return member_of({.name = name, .page = page, .line = line, .file = "/top/src/g.cpp", .arguments = arguments,
                    .declared_there = false});
}

}  // namespace

// g() calls one f and the generator draws another: an overload of it (emitted, or one the
// compiler never emitted, such as a template's member never instantiated), or a function of that
// name in another scope. The true call left out is filed as the one drawn instead is.
TEST(CallJudge, ACalleeTakenForAnotherIsFiledAlikeOnBothEdges) {
  struct case_ {
    const char* drawn_name;
    const char* drawn_arguments;
    bool emitted;
    edge_cause cause;
  } cases[] = {{"f", "(double)", true, edge_cause::overload},
               {"f", "(double)", false, edge_cause::overload},
               {"other::f", "(int)", true, edge_cause::other_scope}};
  for (const case_& c : cases) {
    SCOPED_TRACE(std::string(call_judge::key_of(c.cause)) + (c.emitted ? "" : ", never emitted"));
    truth::program truth;
    truth.functions = {{"g", "g", "()", "src/g.cpp", 1, 6}, {"f", "f", "(int)", "src/g.cpp", 4, 6}};
    if (c.emitted) truth.functions.push_back({c.drawn_name, c.drawn_name, c.drawn_arguments, "src/g.cpp", 5, 6});
    truth.calls = {{truth::call_kind::direct, 0, 1, "f", "src/g.cpp", 2}};
    std::vector<callgraph_xml::function> documented = {member_of_g("g", "()", "g.html#a1", 1),
                                                       member_of_g("f", "(int)", "g.html#a4", 4),
                                                       member_of_g(c.drawn_name, c.drawn_arguments, "g.html#a5", 5)};
    documented[0].body_end = 3;
    std::vector<dot_graph::graph> graphs = {
        {graph_kind::call, "g", "g.html#a1", {{"g", c.drawn_name, "g.html#a1", "g.html#a5"}}}};
    call_judge::context with;
    with.source_root = "/top";
    with.sources["src/g.cpp"] = {"void g() {", "  f(1);", "}", "void f(int) {}", "void f(double) {}"};
    call_judge::judgement j = call_judge::judge(graphs, documented, truth, with, {});
    std::map<edge_verdict, edge_cause> causes;
    for (const call_judge::edge& e : j.edges)
      if (e.graph == graph_kind::call && e.caller == "g") causes[e.verdict] = e.cause;
    EXPECT_EQ(causes, (std::map<edge_verdict, edge_cause>{{edge_verdict::invented, c.cause}, {edge_verdict::missed, c.cause}}));
  }
}

// The compiler names a conversion by its type with scope and arguments, the generator as the
// source writes it: the two are one function, and its calls are judged as its own.
TEST(CallJudge, AConversionIsTheFunctionItsTypesOwnNameWrites) {
  struct case_ {
    const char* compiler;
    const char* generator;
    const char* head;
  } cases[] = {{"ns::Castable::operator ns::Base", "ns::Castable::operator Base", "  operator Base() {"},
               {"ns::Holder::operator ns::Generator<std::tuple<int, int> >",
                "ns::Holder::operator Generator<::std::tuple< T... > >",
                "  operator Generator< ::std::tuple<T...> >() const {"},
               {"ns::Castable::operator bool", "ns::Castable::operator bool", "  operator bool() {"}};
  for (const case_& c : cases) {
    SCOPED_TRACE(c.compiler);
    truth::program truth;
    truth.functions = {{"g", "g", "()", "src/g.cpp", 1, 6}, {"c", c.compiler, "()", "src/g.cpp", 5, 3}};
    truth.calls = {{truth::call_kind::direct, 0, 1, c.compiler, "src/g.cpp", 2}};
    std::vector<callgraph_xml::function> documented = {member_of_g("g", "()", "g.html#a1", 1),
                                                       member_of_g(c.generator, "()", "g.html#a5", 5)};
    documented[0].body_end = 3;
    std::vector<dot_graph::graph> graphs = {
        {graph_kind::caller, c.generator, "g.html#a5", {{"g", c.generator, "g.html#a1", "g.html#a5"}}}};
    call_judge::context with;
    with.source_root = "/top";
    with.sources["src/g.cpp"] = {"void g() {", "  Base b = castable;", "}", "struct Castable {", c.head};
    call_judge::judgement j = call_judge::judge(graphs, documented, truth, with, {});
    std::map<std::string, std::string> verdicts;  // graph kind: verdict and cause
    for (const call_judge::edge& e : j.edges)
      verdicts[e.graph == graph_kind::call ? "call" : "caller"] =
          std::string(call_judge::name_of(e.verdict)) + ": " + call_judge::key_of(e.cause);
    EXPECT_EQ(verdicts, (std::map<std::string, std::string>{{"call", "no-graph: caller-got-no-graph"},
                                                            {"caller", "drawn: "}}));
  }
}

// use() binds a virtual member's result to a reference of the member's own name, compares a
// local's address with another virtual member's result, reads a parameter named as a function
// template no unit instantiates, and takes a pointer to a virtual member no unit emits: two
// calls, a variable taken for a function, and an address taken.
TEST(CallJudge, AResultBoundToAReferenceIsACallAndAVariableIsNoFunction) {
  truth::program truth;
  auto function = [](const char* name, int line, bool is_virtual) {
    return truth::function{name, name, "()", "src/v.cpp", line, 1, is_virtual};
  };
  truth.functions = {function("use", 1, false), function("Config::mode", 10, true),
                     function("Config::stream", 11, true)};
  using truth::call_kind;
  truth.calls = {{call_kind::indirect, 0, 0, "(through a pointer)", "src/v.cpp", 2, 29},
                 {call_kind::indirect, 0, 0, "(through a pointer)", "src/v.cpp", 3, 32}};
  truth.kept_lines["src/v.cpp"].assign(12, true);
  truth.kept_lines["src/v.h"].assign(5, true);

  call_judge::context with;
  with.source_root = "/top";
  with.sources["src/v.cpp"] = {
      "int use(Config& config, Config* other, int value) {",    // 1
      "  auto const& mode = config.mode();",                    // 2
      "  bool same = &stream == &other->stream();",             // 3
      "  return mode.size() + value + same + (&Config::hook != nullptr);",  // 4
      "}",                                                      // 5
      "", "", "", "",                                           // 6-9
      "const Mode& Config::mode() const { return s; }",         // 10
      "Stream& Config::stream() { return s; }"};                // 11
  with.sources["src/v.h"] = {"#pragma once", "template <class T>", "T value(T t) { return t; }",
                             "void Config::hook() {}"};

  auto member = [](const char* name, const char* page, const char* file, int line, const char* virt) {
    return member_of({.name = name, .page = page, .line = line, .file = file, .virtuality = virt});
  };
  std::vector<callgraph_xml::function> documented = {
      member("use", "v.html#a1", "/top/src/v.cpp", 1, "non-virtual"),
      member("Config::mode", "class_config.html#a10", "/top/src/v.cpp", 10, "virtual"),
      member("Config::stream", "class_config.html#a11", "/top/src/v.cpp", 11, "virtual"),
      member("value", "v_8h.html#a3", "/top/src/v.h", 3, "non-virtual"),
      member("Config::hook", "class_config.html#a4", "/top/src/v.h", 4, "virtual")};
  documented[0].body_end = 5;
  std::vector<dot_graph::graph> graphs = {
      {graph_kind::call,
       "use",
       "v.html#a1",
       {{"use", "Config::mode", "v.html#a1", "class_config.html#a10"},
        {"use", "Config::stream", "v.html#a1", "class_config.html#a11"},
        {"use", "value", "v.html#a1", "v_8h.html#a3"},
        {"use", "Config::hook", "v.html#a1", "class_config.html#a4"}}}};
  call_judge::judgement j = call_judge::judge(graphs, documented, truth, with);
  struct expected_edge {
    const char* callee;
    edge_verdict verdict;
    edge_cause cause;
  } expected[] = {
      {"Config::mode", edge_verdict::drawn, edge_cause::none},
      {"Config::stream", edge_verdict::drawn, edge_cause::none},
      {"value", edge_verdict::invented, edge_cause::variable},
      // A pointer to a virtual member of a class no unit makes, whose member no unit emits.
      {"Config::hook", edge_verdict::reference, edge_cause::address_taken},
  };
  for (const expected_edge& want : expected) {
    SCOPED_TRACE(want.callee);
    auto found = std::find_if(j.edges.begin(), j.edges.end(), [&](const call_judge::edge& e) {
      return e.graph == graph_kind::call && e.caller == "use" && e.callee == want.callee;
    });
    ASSERT_NE(found, j.edges.end());
    EXPECT_EQ(found->verdict, want.verdict);
    EXPECT_EQ(found->cause, want.cause);
  }
}

// The generator stops reading a file at a raw string literal in a body it cannot end (bodyend
// -1), and, in another, at a #define with a digit separator, which it reads as a character
// literal: the body is matched by where it starts, and what lies after the cut is filed under it.
TEST(CallJudge, WhatTheGeneratorStoppedReadingBeforeIsFiledUnderWhereItStopped) {
  truth::program truth;
  auto function = [](const char* name, const char* file, int line) {
    return truth::function{name, name, "()", file, line, 1, false};
  };
  truth.functions = {function("check", "src/r.cpp", 1),
                     function("Suite_Name_Test::TestBody", "src/r.cpp", 3),
                     function("next_one", "src/r.cpp", 8),
                     function("later", "src/d.cpp", 3)};
  using truth::call_kind;
  truth.calls = {{call_kind::direct, 1, 0, "check", "src/r.cpp", 4, 3},
                 {call_kind::direct, 1, 0, "check", "src/r.cpp", 6, 3},
                 {call_kind::direct, 2, 0, "check", "src/r.cpp", 8, 23},
                 {call_kind::direct, 3, 0, "check", "src/d.cpp", 3, 22}};
  truth.kept_lines["src/r.cpp"].assign(9, true);
  truth.kept_lines["src/d.cpp"].assign(4, true);
  call_judge::context with;
  with.source_root = "/top";
  with.sources["src/r.cpp"] = {
      "void check() {}",                      // 1
      "",                                     // 2
      "TEST(Suite, Name) {",                  // 3
      "  check();",                           // 4
      "  std::string s = R\"(a \" b)\";",     // 5
      "  check();",                           // 6
      "}",                                    // 7
      "void next_one() { check(); }"};        // 8
  with.sources["src/d.cpp"] = {"#define LIMIT 3", "#define BIG 0xFF'FF'FF'FF", "int later() { check(); }"};

  callgraph_xml::function check, test;
  check.name = check.qualified_name = "check";
  check.page = "r.html#a1";
  check.file = "/top/src/r.cpp";
  check.line = check.declaration_line = check.body_end = 1;
  check.has_body = true;
  test = check;
  test.name = test.qualified_name = "TEST";
  test.arguments = "(Suite, Name)";
  test.page = "r.html#a3";
  test.line = test.declaration_line = 3;
  test.body_end = 3;
  test.body_ended = false;
  std::vector<dot_graph::graph> graphs = {
      {graph_kind::call, "TEST", "r.html#a3", {{"TEST", "check", "r.html#a3", "r.html#a1"}}}};
  call_judge::judgement j = call_judge::judge(graphs, {check, test}, truth, with, {{"TEST"}, {}, {}});
  struct expected_edge {
    graph_kind graph;
    const char* caller;
    edge_verdict verdict;
    edge_cause cause;
  } expected[] = {
      {graph_kind::call, "Suite_Name_Test::TestBody", edge_verdict::drawn, edge_cause::none},
      {graph_kind::call, "next_one", edge_verdict::no_graph,
       edge_cause::after_raw_string},
      {graph_kind::call, "later", edge_verdict::no_graph,
       edge_cause::after_digit_separator},
  };
  for (const expected_edge& want : expected) {
    SCOPED_TRACE(want.caller);
    auto found = std::find_if(j.edges.begin(), j.edges.end(), [&](const call_judge::edge& e) {
      return e.graph == want.graph && e.caller == want.caller && e.callee == "check";
    });
    ASSERT_NE(found, j.edges.end());
    EXPECT_EQ(found->verdict, want.verdict);
    EXPECT_EQ(found->cause, want.cause);
  }
  EXPECT_EQ(std::count_if(j.edges.begin(), j.edges.end(),
                          [](const call_judge::edge& e) {
                            return e.caller == "Suite_Name_Test::TestBody" && e.graph == graph_kind::call;
                          }),
            1)
      << "one edge, one verdict";
}

// A library that ships an amalgamated copy of itself: the generator documents each function in
// the compiled file and again in the copy no unit compiles. An edge drawn to the copy is the
// compiled function's, and the call it stands for reads once, drawn.
TEST(CallJudge, AFunctionDocumentedAgainInAnUncompiledCopyIsOneFunction) {
  truth::program truth;
  truth.functions = {{"use", "use", "()", "src/use.cpp", 1, 1, false},
                     {"lib::parse", "lib::parse", "(int)", "src/lib.cpp", 2, 1, false}};
  truth.calls = {{truth::call_kind::direct, 0, 1, "lib::parse", "src/use.cpp", 1, 20}};
  truth.kept_lines["src/use.cpp"].assign(2, true);
  truth.kept_lines["src/lib.cpp"].assign(4, true);
  call_judge::context with;
  with.source_root = "/top";
  with.sources["src/use.cpp"] = {"int use() { return lib::parse(1); }"};
  with.sources["src/lib.cpp"] = {"namespace lib {", "int parse(int x) {", "  return x;", "}"};
  auto member = [](const char* name, const char* arguments, const char* page, const char* file, int line,
                   int end) {
    return member_of({.name = name, .page = page, .line = line, .end = end, .file = file, .arguments = arguments});
  };
  std::vector<callgraph_xml::function> documented = {
      member("use", "()", "use.html#a1", "/top/src/use.cpp", 1, 1),
      member("lib::parse", "(int x)", "lib.html#a2", "/top/src/lib.cpp", 2, 4),
      member("lib::parse", "(int x)", "all.html#a9", "/top/single/all.cpp", 90, 92)};
  std::vector<dot_graph::graph> graphs = {
      {graph_kind::call, "use", "use.html#a1", {{"use", "lib::parse", "use.html#a1", "all.html#a9"}}}};
  call_judge::judgement j = call_judge::judge(graphs, documented, truth, with);
  std::vector<std::string> call_edges;
  for (const call_judge::edge& e : j.edges)
    if (e.graph == graph_kind::call)
      call_edges.push_back(e.caller + " -> " + e.callee + " " + call_judge::name_of(e.verdict));
  EXPECT_EQ(call_edges, (std::vector<std::string>{"use -> lib::parse drawn"}));
  EXPECT_EQ(j.copies, (std::vector<std::string>{"lib::parse (single/all.cpp:90): the function of src/lib.cpp:2"}));
}

// GCC places every call in a macro's arguments where the macro is called: a call written by name
// further down the arguments, past a block of their own, is written by name all the same.
TEST(CallJudge, ACallInAMacrosArgumentsIsWrittenWhereverInThemItIs) {
  truth::program truth;
  truth.functions = {{"t", "t", "()", "src/m.cpp", 5, 1, false}, {"other", "other", "(int)", "src/m.cpp", 10, 1, false}};
  truth.calls = {{truth::call_kind::direct, 0, 1, "other", "src/m.cpp", 6, 3}};
  truth.kept_lines["src/m.cpp"].assign(11, true);
  call_judge::context with;
  with.source_root = "/top";
  with.sources["src/m.cpp"] = {"#define CHECK(c) do { if (!(c)) fail(); } while (0)", "", "", "",
                               "void t() {",                                // 5
                               "  CHECK(",                                  // 6
                               "      [&] { return helper(1); }() &&",     // 7
                               "      other(2));",                          // 8
                               "}",                                         // 9
                               "bool other(int) { return true; }"};         // 10
  callgraph_xml::function t;
  t.name = t.qualified_name = "t";
  t.arguments = "()";
  t.page = "m.html#a5";
  t.file = "/top/src/m.cpp";
  t.line = t.declaration_line = 5;
  t.body_end = 9;
  t.has_body = true;
  callgraph_xml::function other = t;
  other.name = other.qualified_name = "other";
  other.arguments = "(int)";
  other.page = "m.html#a10";
  other.line = other.declaration_line = other.body_end = 10;
  // The graph exists but has no edges, so the call is missed. Had t no graph at all, the verdict
  // would be no-graph and the cause would not depend on how the call is written.
  std::vector<dot_graph::graph> graphs = {{graph_kind::call, "t", "m.html#a5", {}}};
  call_judge::judgement j = call_judge::judge(graphs, {t, other}, truth, with);
  // The one call gives an edge in each direction, and other has no caller graph. Call graph edges
  // come first, so element 0 is the one from t; the ASSERT makes sure that it exists.
  ASSERT_EQ(j.edges.size(), 2u);
  EXPECT_EQ(j.edges[0].verdict, edge_verdict::missed);
  EXPECT_EQ(j.edges[0].cause, call_judge::edge_cause::written_not_seen);
}

// A local class's member inside main calls helper(); the generator, which documents no local
// class, draws main calling it. The edge is the member's call taken for main's, and the member's
// call, left out of helper's caller graph, is one of a caller with no node.
TEST(CallJudge, ALocalClassesCallIsNotTheEnclosingFunctionsAndItHasNoNode) {
  truth::program truth;
  truth.functions = {{"main", "main", "()", "src/l.cpp", 2, 1, false},
                     {"main::Util::check", "main::Util::check", "()", "src/l.cpp", 4, 1, false},
                     {"helper", "helper", "()", "src/l.cpp", 1, 1, false}};
  truth.calls = {{truth::call_kind::direct, 1, 2, "helper", "src/l.cpp", 4, 25}};
  truth.kept_lines["src/l.cpp"].assign(9, true);
  call_judge::context with;
  with.source_root = "/top";
  with.sources["src/l.cpp"] = {"int helper() { return 1; }",           // 1
                               "int main() {",                         // 2
                               "  struct Util {",                      // 3
                               "    int check() { return helper(); }",  // 4
                               "  };",                                 // 5
                               "  return Util().check();",             // 6
                               "}"};                                   // 7
  auto member = [](const char* name, const char* page, int line, int end) {
    return member_of({.name = name, .page = page, .line = line, .end = end, .file = "/top/src/l.cpp"});
  };
  std::vector<dot_graph::graph> graphs = {
      {graph_kind::caller, "helper", "l.html#a1", {{"main", "helper", "l.html#a2", "l.html#a1"}}}};
  call_judge::judgement j =
      call_judge::judge(graphs, {member("helper", "l.html#a1", 1, 1), member("main", "l.html#a2", 2, 7)}, truth, with);
  std::vector<std::string> edges;
  for (const call_judge::edge& e : j.edges)
    if (e.graph == graph_kind::caller)
      edges.push_back(e.caller + " -> " + e.callee + " " + call_judge::name_of(e.verdict) + ": " + call_judge::key_of(e.cause));
  EXPECT_EQ(edges, (std::vector<std::string>{"main -> helper invented: local-class-call",
                                             "main::Util::check -> helper missed: caller-not-documented"}));
}

// Two bodies the same macro writes, the second of which the generator keeps no node of (its
// argument matching took the two for one function); and a constructor called by a declaration,
// which writes no call of it.
TEST(CallJudge, BodiesMergedIntoOneNodeAndAConstructionWrittenAsADeclaration) {
  truth::program truth;
  truth.functions = {{"A_X_Test::TestBody", "A_X_Test::TestBody", "()", "src/t.cpp", 1, 1, false},
                     {"B_X_Test::TestBody", "B_X_Test::TestBody", "()", "src/t.cpp", 5, 1, false},
                     {"Message::Message", "Message::Message", "()", "src/t.cpp", 9, 1, false}};
  truth.calls = {{truth::call_kind::direct, 0, 2, "Message::Message", "src/t.cpp", 2, 11},
                 {truth::call_kind::direct, 1, 2, "Message::Message", "src/t.cpp", 6, 11}};
  truth.kept_lines["src/t.cpp"].assign(10, true);
  call_judge::context with;
  with.source_root = "/top";
  with.sources["src/t.cpp"] = {"TEST_F(A, X) {", "  Message message;", "}", "",
                               "TEST_F(B, X) {", "  Message message;", "}", "",
                               "Message::Message() {}"};
  auto member = [](const char* name, const char* arguments, const char* page, int line, int end) {
    return member_of({.name = name, .page = page, .line = line, .end = end, .arguments = arguments});
  };
  std::vector<dot_graph::graph> graphs = {{graph_kind::call, "TEST_F", "t.html#a1", {}}};
  call_judge::judgement j = call_judge::judge(
      graphs, {member("TEST_F", "(A, X)", "t.html#a1", 1, 3), member("Message::Message", "()", "m.html#a9", 9, 9)},
      truth, with, {{"TEST_F"}, {}, {}});
  std::vector<std::string> edges;
  for (const call_judge::edge& e : j.edges)
    if (e.graph == graph_kind::call)
      edges.push_back(e.caller + " -> " + e.callee + " " + call_judge::name_of(e.verdict) + ": " + call_judge::key_of(e.cause));
  EXPECT_EQ(edges, (std::vector<std::string>{"A_X_Test::TestBody -> Message::Message missed: not-written-by-name",
                                             "B_X_Test::TestBody -> Message::Message no-graph: bodies-merged"}));
}

// A virtual call on a line with a digit separator before it, and one after a comment holding a
// quote: each statement names its callee, read by the tokenizer every reader shares.
TEST(CallJudge, AStatementNamesItsCalleePastDigitSeparatorsAndComments) {
  truth::program truth;
  truth.functions = {{"run", "run", "()", "src/s.cpp", 1, 1, false},
                     {"Shape::area", "Shape::area", "(int)", "src/s.cpp", 6, 1, true},
                     {"Shape::size", "Shape::size", "()", "src/s.cpp", 7, 1, true}};
  truth.calls = {{truth::call_kind::indirect, 0, 0, "(through a pointer)", "src/s.cpp", 2, 26},
                 {truth::call_kind::indirect, 0, 0, "(through a pointer)", "src/s.cpp", 3, 23}};
  truth.kept_lines["src/s.cpp"].assign(8, true);
  call_judge::context with;
  with.source_root = "/top";
  with.sources["src/s.cpp"] = {"int run(Shape* shape, int x) {",
                               "  int total = 1'000 + shape->area(x);",
                               "  /* don't */ shape->size();",
                               "  return total;",
                               "}",
                               "int Shape::area(int) { return 1; }",
                               "int Shape::size() { return 2; }"};
  auto member = [](const char* name, const char* arguments, const char* page, int line, int end, const char* virt) {
    return member_of({.name = name, .page = page, .line = line, .end = end, .file = "/top/src/s.cpp",
                      .arguments = arguments, .virtuality = virt});
  };
  std::vector<dot_graph::graph> graphs = {
      {graph_kind::call,
       "run",
       "s.html#a1",
       {{"run", "Shape::area", "s.html#a1", "shape.html#a6"}, {"run", "Shape::size", "s.html#a1", "shape.html#a7"}}}};
  call_judge::judgement j = call_judge::judge(
      graphs,
      {member("run", "(Shape *shape, int x)", "s.html#a1", 1, 5, "non-virtual"),
       member("Shape::area", "(int)", "shape.html#a6", 6, 6, "virtual"),
       member("Shape::size", "()", "shape.html#a7", 7, 7, "virtual")},
      truth, with);
  for (const char* callee : {"Shape::area", "Shape::size"}) {
    auto found = std::find_if(j.edges.begin(), j.edges.end(), [&](const call_judge::edge& e) {
      return e.graph == graph_kind::call && e.callee == callee;
    });
    ASSERT_NE(found, j.edges.end()) << callee;
    EXPECT_EQ(found->verdict, edge_verdict::drawn) << callee << ": " << call_judge::text_of(found->cause);
  }
}
