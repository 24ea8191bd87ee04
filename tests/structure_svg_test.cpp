/*
 * Checks the picture of the sample program's calls at two levels. One test has the SVG written to
 * a file and reads each edge's line attributes back out of it; the other builds a row by hand and
 * looks at the dot text alone. Colour and dashes carry the verdict, so those are what the
 * assertions search for.
 */
#include "writers/structure_svg.h"

#include <gtest/gtest.h>

#include "callgraph_sample.h"
#include "model/call_structure.h"
#include "test_support.h"

namespace {

// graphviz writes one <g class="edge"> per edge, titled "caller&#45;&gt;callee", with its line
// as the <path> that follows: edge title to the path's attributes.
std::map<std::string, std::string> edges_of(const std::string& svg) {
  std::map<std::string, std::string> edges;
  for (std::size_t at = svg.find("class=\"edge\""); at != std::string::npos;
       at = svg.find("class=\"edge\"", at + 1)) {
    // The 7 steps over the <title> tag itself, as the 6 below steps over "<path ".
    std::size_t title = svg.find("<title>", at) + 7;
    std::string name = svg.substr(title, svg.find("</title>", title) - title);
    // The arrow is escaped as 9 characters in the title; replacing them lets callers look up plain
    // names such as ZIB->UPPER_ROUTINE.
    name.replace(name.find("&#45;&gt;"), 9, "->");
    std::size_t path = svg.find("<path ", title) + 6;
    edges[name] = svg.substr(path, svg.find('>', path) - path);
  }
  return edges;
}

TEST(StructureSvg, DrawsEachCallAsTheGeneratorsGraphsShowIt) {
  report::report r = sample_report();
  std::string path = test_support::temporary_path("structure.svg");
  step::status drawn = structure_svg::write(r.rows[0], path);
  ASSERT_TRUE(drawn) << drawn.why();
  std::map<std::string, std::string> edges = edges_of(test_support::file_contents(path));
  // Counted before any lookup, since operator[] adds an empty entry for a name that is absent and
  // would change the size.
  ASSERT_EQ(edges.size(), 6u);
  const std::string solid = "fill=\"none\" stroke=\"black\"";
  EXPECT_NE(edges["LOWER_ROUTINE->ANOTHERLEVEL2"].find(solid), std::string::npos);
  // An absent edge would pass this line, as empty attributes hold no dashes; the check for a solid
  // line before it rules that out.
  EXPECT_EQ(edges["LOWER_ROUTINE->ANOTHERLEVEL2"].find("dasharray"), std::string::npos);
  for (const char* ignored : {"ZIB->UPPER_ROUTINE", "ANOTHERLEVEL2->LEVEL2INLOWER"}) {
    SCOPED_TRACE(ignored);
    EXPECT_NE(edges[ignored].find("stroke=\"red\""), std::string::npos);
    EXPECT_NE(edges[ignored].find("stroke-dasharray"), std::string::npos);
  }

  EXPECT_NE(test_support::file_contents(path).find("left out of a graph that was drawn"),
            std::string::npos) << "the picture has its legend";

  // The same path is written again, so the edges must be read afresh from the file.
  drawn = structure_svg::write(r.rows[1], path);
  ASSERT_TRUE(drawn) << drawn.why();
  edges = edges_of(test_support::file_contents(path));
  ASSERT_EQ(edges.size(), 6u);
  for (const auto& [name, attributes] : edges)
    EXPECT_NE(attributes.find("stroke=\"#999999\""), std::string::npos) << name << attributes;
  std::remove(path.c_str());
}

// A tool with a call graph only: its calls are drawn or left out by that graph alone, and the
// missing caller graph greys nothing.
TEST(StructureSvg, AToolWithACallGraphOnly) {
  report::row row;
  row.configuration = "cflow";
  row.ran = true;
  for (const call_structure::call& c : call_structure::calls) {
    verdict::call_verdict v{std::string(c.caller), std::string(c.callee), {}, {}};
    // Only the calls made by ZIB are marked ignored, which gives the text both a red edge and
    // plain ones to check.
    v.call_graph.result = c.caller == "ZIB" ? verdict::shown::ignored : verdict::shown::drawn;
    v.caller_graph.result = verdict::shown::no_graph;
    row.verdict.calls.push_back(v);
  }
  std::string text = structure_svg::dot_text(row, true);
  EXPECT_EQ(text.find("caller graph"), std::string::npos) << text;
  EXPECT_EQ(text.find("grey60"), std::string::npos) << text;
  EXPECT_NE(text.find("ZIB -> UPPER_ROUTINE [color=red, style=dashed, fontcolor=red, label=\"call graph: "
                      "ignored\"]"),
            std::string::npos)
      << text;
  // The semicolon straight after the callee shows that a drawn call gets no attributes at all.
  EXPECT_NE(text.find("  LOWER_ROUTINE -> ANOTHERLEVEL2;\n"), std::string::npos) << text;
}

}  // namespace
