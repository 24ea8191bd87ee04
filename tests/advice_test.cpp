#include "model/advice.h"

#include <gtest/gtest.h>

#include "printers.h"

namespace {

using call_judge::edge_verdict;
using dot_graph::graph_kind;

std::vector<std::string> names_of(const std::vector<advice::candidate>& c) {
  std::vector<std::string> names;
  for (const advice::candidate& x : c) names.push_back(x.name);
  return names;
}

// Each cause points at its own change; a change the user has made already is not offered, nor
// libclang where the generator was built without it.
TEST(Advice, EachCausePointsAtItsChange) {
  report::row row;
  row.calls.edges = {
      {graph_kind::call, "anonymous_namespace{a.cpp}::f", "g", edge_verdict::no_graph, "",
       call_judge::edge_cause::caller_not_documented},
      {graph_kind::call, "h", "Box::get", edge_verdict::invented, "", call_judge::edge_cause::overload}};
  advice::evidence e = advice::evidence_of(
      row, "warning: Call graph for 'run' not generated, too many nodes (73), threshold is 50.\n");
  EXPECT_TRUE(e.undocumented && e.anonymous_undocumented && e.names_taken);
  EXPECT_EQ(e.largest_graph, 73);
  e.macros = {"PUSH(x,y)="};
  auto user = [](const std::string& setting) {
    return setting == "EXTRACT_PRIVATE" ? "YES" : setting == "DOT_GRAPH_MAX_NODES" ? "50" : "NO";
  };
  std::vector<advice::candidate> c = advice::candidates(e, user, true, "/p/build");
  EXPECT_EQ(names_of(c), (std::vector<std::string>{
                             "doxyfile+EXTRACT_ALL=YES", "doxyfile+EXTRACT_STATIC=YES",
                             "doxyfile+EXTRACT_ANON_NSPACES=YES",
                             "doxyfile+CLANG_ASSISTED_PARSING=YES", "doxyfile+MACRO_EXPANSION=YES",
                             "doxyfile+DOT_GRAPH_MAX_NODES=73"}));
  EXPECT_EQ(c[3].lines, (std::vector<std::string>{"CLANG_ASSISTED_PARSING = YES",
                                                  "CLANG_DATABASE_PATH = /p/build"}));
  EXPECT_EQ(c[4].lines, (std::vector<std::string>{"MACRO_EXPANSION = YES", "EXPAND_ONLY_PREDEF = YES",
                                                  "PREDEFINED += \"PUSH(x,y)=\""}));
  EXPECT_EQ(names_of(advice::candidates(e, user, false, "/p/build")).size(), 5u) << "no libclang";
}

// The score weighs precision against the share of true calls drawn: more graphs that draw true
// calls help, as does drawing fewer false ones, but not one bought with the other.
TEST(Advice, AChangeHelpsByMeasure) {
  auto rows = [](std::size_t drawn, std::size_t missed, std::size_t no_graph, std::size_t invented) {
    summary::row r;
    r.drawn = drawn;
    r.missed = missed;
    r.no_graph = no_graph;
    r.invented = invented;
    return std::vector<summary::row>{r};
  };
  double own = advice::score(rows(10, 10, 80, 10));
  EXPECT_GT(advice::score(rows(40, 20, 40, 10)), own) << "more calls drawn";
  EXPECT_GT(advice::score(rows(10, 10, 80, 0)), own) << "fewer invented";
  EXPECT_LT(advice::score(rows(12, 10, 78, 200)), own) << "two more drawn for 190 more invented";
  EXPECT_EQ(advice::score(rows(0, 5, 5, 0)), 0);
}

}  // namespace
