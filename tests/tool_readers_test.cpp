// The readers of the other tools' output, each on what the real tool printed for
// fixtures/tools/sample/shapes.cpp (the fixture's comment says how each was made).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "readers/callgrind_profile.h"
#include "readers/cflow_tree.h"
#include "readers/clang_callgraph.h"
#include "readers/cscope_lines.h"
#include "readers/file_text.h"
#include "readers/global_tags.h"
#include "readers/gprof_graph.h"

namespace {

const std::string fixtures = std::string(ZIB_SOURCE_DIR) + "/tests/fixtures/tools/";

std::string fixture(const std::string& name) { return file_text(fixtures + name); }

// "caller -> callee" for every edge, sorted, duplicates kept.
std::vector<std::string> pairs(const std::vector<named_graph::edge>& edges) {
  std::vector<std::string> out;
  for (const named_graph::edge& e : edges) out.push_back(e.caller.name + " -> " + e.callee.name);
  std::sort(out.begin(), out.end());
  return out;
}

const named_graph::edge* find(const std::vector<named_graph::edge>& edges, const std::string& caller,
                              const std::string& callee) {
  for (const named_graph::edge& e : edges)
    if (e.caller.name == caller && e.callee.name == callee) return &e;
  return nullptr;
}

TEST(ToolReaders, CflowTreeEveryParentAndChildWithWhereDefined) {
  std::vector<named_graph::edge> edges = cflow_tree::read(fixture("cflow.txt"));
  // cflow does not read the namespace's functions as defined, takes the local class's member
  // for a call of main's own, and the function handed to apply for one main calls.
  EXPECT_EQ(pairs(edges),
            (std::vector<std::string>{"main -> apply", "main -> area", "main -> report",
                                      "main -> run", "main -> twice", "report -> printf",
                                      "report -> printf"}));
  const named_graph::edge* e = find(edges, "main", "report");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->caller.file, "sample/shapes.cpp");
  EXPECT_EQ(e->caller.line, 19);
  EXPECT_EQ(e->callee.line, 12);
  EXPECT_EQ(find(edges, "main", "area")->callee.file, "");  // not defined, as cflow sees it
}

TEST(ToolReaders, CscopeCalledAndCallingWithTheCallsPlace) {
  std::vector<named_graph::edge> called = cscope_lines::read_called("main", fixture("cscope-2-main.txt"));
  // cscope counts the local class's call of area as main's.
  EXPECT_EQ(pairs(called), (std::vector<std::string>{"main -> apply", "main -> area", "main -> area",
                                                     "main -> report", "main -> run", "main -> run"}));
  EXPECT_EQ(called.front().site_file, "shapes.cpp");
  EXPECT_EQ(called.front().site_line, 21);
  std::vector<named_graph::edge> calling = cscope_lines::read_calling("area", fixture("cscope-3-area.txt"));
  EXPECT_EQ(pairs(calling), (std::vector<std::string>{"main -> area", "main -> area"}));
  EXPECT_EQ(calling.back().site_line, 23);
  EXPECT_TRUE(cscope_lines::read_called("main", "").empty());
}

TEST(ToolReaders, GlobalReferencesPlacedInTheBodyThatEnclosesThem) {
  std::vector<global_tags::tag> definitions = global_tags::read(fixture("global-d.txt"));
  std::vector<global_tags::tag> references = global_tags::read(fixture("global-r.txt"));
  ASSERT_EQ(definitions.size(), 9u);
  EXPECT_EQ(definitions[0].name, "apply");
  EXPECT_EQ(definitions[0].line, 17);
  EXPECT_EQ(definitions[0].text, "int apply(int (*f)(int), int n) { return f(n); }");
  std::vector<named_graph::edge> edges =
      global_tags::edges(definitions, references, [](const std::string& file) {
        std::vector<std::string> lines;
        std::istringstream in(file_text(fixtures + "sample/" + file));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
      });
  // The namespace, the local class and the variables are no functions; the string's and the
  // comment's braces do not end report's body; the local class's member holds its own call.
  EXPECT_EQ(pairs(edges), (std::vector<std::string>{"main -> apply", "main -> area", "main -> report",
                                                    "main -> run", "main -> twice", "run -> area"}));
  const named_graph::edge* e = find(edges, "run", "area");
  EXPECT_EQ(e->caller.line, 21);
  EXPECT_EQ(e->site_line, 21);
}

// A body ends at its own closing brace, read as the compiler reads the code: a digit separator
// opens no character literal, and a quote inside a raw string ends nothing.
TEST(ToolReaders, GlobalBodiesEndAtTheirOwnBrace) {
  std::vector<std::string> file = {
      "int big() { return 1'000; }",
      "const char* text() { return R\"x(\")x\"; }",
      "int f() { return big() + *text(); }",
  };
  std::vector<global_tags::tag> definitions = {
      {"big", 1, "a.cpp", file[0]}, {"text", 2, "a.cpp", file[1]}, {"f", 3, "a.cpp", file[2]}};
  std::vector<global_tags::tag> references = {{"big", 3, "a.cpp", file[2]}, {"text", 3, "a.cpp", file[2]}};
  std::vector<named_graph::edge> edges =
      global_tags::edges(definitions, references, [&](const std::string&) { return file; });
  EXPECT_EQ(pairs(edges), (std::vector<std::string>{"f -> big", "f -> text"}));
}

TEST(ToolReaders, ClangDumpNamesPutBackTogether) {
  struct split_case {
    const char* list;
    std::vector<std::string> names;
  };
  for (const split_case& c : std::vector<split_case>{
           {"a b", {"a", "b"}},
           {"(anonymous namespace)::f g", {"(anonymous namespace)::f", "g"}},
           {"std::integral_constant<bool, true>::operator bool x",
            {"std::integral_constant<bool, true>::operator bool", "x"}},
           {"operator new operator delete[] f", {"operator new", "operator delete[]", "f"}},
           {"std::operator<=> std::operator< h", {"std::operator<=>", "std::operator<", "h"}},
           {"run()::(anonymous class)::operator() work", {"run()::(anonymous class)::operator()", "work"}},
       })
    EXPECT_EQ(clang_callgraph::split_names(c.list), c.names) << c.list;
  std::vector<named_graph::edge> edges = clang_callgraph::read(fixture("clang.txt"));
  EXPECT_NE(find(edges, "main", "main()::local::run"), nullptr);
  EXPECT_NE(find(edges, "main", "geo::area"), nullptr);
  EXPECT_NE(find(edges, "report", "printf"), nullptr);
  EXPECT_EQ(find(edges, "main()::local::run", "geo::area"), nullptr);  // clang leaves it out
}

TEST(ToolReaders, CallgrindCompressedNamesRelativeLinesAndTheLinesThatRan) {
  callgrind_profile::profile p = callgrind_profile::read(fixture("callgrind.out"));
  EXPECT_EQ(pairs(p.calls),
            (std::vector<std::string>{"apply(int (*)(int), int) -> twice(int)",
                                      "main -> apply(int (*)(int), int)", "main -> geo::area(int, int)",
                                      "main -> main::local::run()", "main -> report(int)",
                                      "main::local::run() -> geo::area(int)",
                                      "report(int) -> _dl_runtime_resolve_xsave", "report(int) -> printf"}));
  const std::string file = "/home/user/sample/shapes.cpp";
  const named_graph::edge* e = find(p.calls, "main", "report(int)");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->site_file, file);
  EXPECT_EQ(e->site_line, 25);  // "19", "+4", "+1", "+1": relative to the line before
  EXPECT_EQ(find(p.calls, "report(int)", "printf")->callee.file,
            "./stdio-common/./stdio-common/printf.c");
  for (int line : {6, 7, 10, 12, 13, 14, 15, 17, 19, 21, 23, 24, 25, 26})
    EXPECT_TRUE(p.executed.count({file, line})) << line;
  EXPECT_FALSE(p.executed.count({file, 20}));
}

TEST(ToolReaders, GprofEdgesFromEachBlockAndFromCallersWithoutOne) {
  std::vector<named_graph::edge> edges = gprof_graph::read(fixture("gprof.txt"));
  std::vector<std::string> found = pairs(edges);
  found.erase(std::unique(found.begin(), found.end()), found.end());
  // main is never called itself, so it has no block: its calls are read from the blocks of
  // the functions it calls.
  EXPECT_EQ(found, (std::vector<std::string>{"apply(int (*)(int), int) -> twice(int)",
                                             "main -> apply(int (*)(int), int)",
                                             "main -> geo::area(int, int)", "main -> main::local::run()",
                                             "main -> report(int)", "main::local::run() -> geo::area(int)"}));
}

}  // namespace
