#include "readers/gcc_callgraph.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using test_support::file_contents;

TEST(GccCallgraph, ReadsTheFunctionsAndCallsOfAUnit) {
  gcc_callgraph::unit u;
  step::status read = gcc_callgraph::read(file_contents(ZIB_CALLGRAPH_FIXTURE "/truth/sample.ci"), u);
  ASSERT_TRUE(read) << read.why();
  EXPECT_EQ(u.source_file, "/top/src/sample.cpp");
  // An ASSERT, since the indexing below would run past the end of a shorter list.
  ASSERT_EQ(u.nodes.size(), 7u);

  const gcc_callgraph::node& helper = u.nodes[0];  // a function of an anonymous namespace
  EXPECT_EQ(helper.title, "/top/src/sample.cpp:_ZN12_GLOBAL__N_16helperEv");
  EXPECT_EQ(helper.signature, "void {anonymous}::helper()");
  EXPECT_TRUE(helper.defined);
  EXPECT_EQ(helper.file, "/top/src/sample.cpp");
  EXPECT_EQ(helper.line, 5);
  const gcc_callgraph::node& strlen_node = u.nodes[1];  // the C library's
  EXPECT_FALSE(strlen_node.defined);
  EXPECT_EQ(strlen_node.file, "");
  const gcc_callgraph::node& instance = u.nodes[2];  // a template instance the unit defines
  EXPECT_EQ(instance.signature, "void ns::copy(char (&)[size]) [with long unsigned int size = 4]");
  EXPECT_TRUE(instance.defined);
  EXPECT_EQ(instance.file, "/top/src/sample.h");

  ASSERT_EQ(u.edges.size(), 6u);
  EXPECT_EQ(u.edges[0].source, helper.title);
  EXPECT_EQ(u.edges[0].target, "strlen");
  EXPECT_EQ(u.edges[0].file, "/top/src/sample.cpp");
  EXPECT_EQ(u.edges[0].line, 6);
  // A call through a pointer has no symbol to name, so its target is this shared constant while
  // the line still tells where it is.
  EXPECT_EQ(u.edges[3].target, gcc_callgraph::indirect_call);
  EXPECT_EQ(u.edges[3].line, 12);

  // A title may carry the source file and a colon before the symbol. The prefix is cut off, and a
  // title without one comes back unchanged.
  EXPECT_EQ(gcc_callgraph::symbol_of(helper.title), "_ZN12_GLOBAL__N_16helperEv");
  EXPECT_EQ(gcc_callgraph::symbol_of("_ZN2ns3runEv"), "_ZN2ns3runEv");
}

TEST(GccCallgraph, SomethingElseIsNotReadAsOne) {
  gcc_callgraph::unit u;
  step::status read = gcc_callgraph::read("digraph \"x\" { }", u);
  EXPECT_FALSE(read);
  EXPECT_EQ(read.why(), "not a call-graph file: it does not begin with \"graph: {\"");
  // This text has the right opening, so the refusal has to come from what follows it. Only the
  // presence of a reason is checked, not its wording.
  read = gcc_callgraph::read("graph: { node: { title \"x\" } }", u);
  EXPECT_FALSE(read);
  EXPECT_NE(read.why(), "");
}

// A file cut short, as a compiler stopped while it wrote it leaves it: within a string, which
// was read past its end (found by fuzz_gcc_callgraph), between blocks, and before its graph's
// closing brace; each said to be cut short, none taken as a whole file.
TEST(GccCallgraph, AFileCutShortIsSaidToBe) {
  const std::string whole = "graph: { title: \"/top/a.cpp\"\nnode: { title: \"a\" label: \"int a()\\n/top/a.cpp:1:5\" }\n}\n";
  gcc_callgraph::unit u;
  ASSERT_TRUE(gcc_callgraph::read(whole, u));
  for (std::size_t cut : {whole.find("int a"), whole.find("node:"), whole.rfind('}')}) {
    SCOPED_TRACE(cut);
    step::status read = gcc_callgraph::read(whole.substr(0, cut), u);
    EXPECT_FALSE(read);
    EXPECT_EQ(read.why(), "it ends before its graph does: cut short");
  }
}

}  // namespace
