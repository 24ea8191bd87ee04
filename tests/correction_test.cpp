// The corrected documentation: graphs drawn from the true calls, cut at the generator's limits,
// written in its look into its pages, and judged as its own graphs are.
#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "model/corrected_graphs.h"
#include "test_support.h"
#include "writers/corrected_pages.h"
#include "writers/corrected_xml.h"

namespace {

namespace fs = std::filesystem;
using namespace test_support;
using dot_graph::graph_kind;

// a calls b and c, b and c call d, d calls a back.
corrected_graphs::calls diamond() {
  call_judge::judgement j;
  // Indices 0 to 3 are a to d, and each function stands for itself. The call from 3 back to 0
  // closes a cycle, so drawing without a depth limit ends only because a function already in the
  // graph is not added again.
  j.stands_for = {0, 1, 2, 3};
  j.documented_calls = {{0, 1, "x.cpp:1"}, {0, 2, "x.cpp:2"}, {1, 3, "x.cpp:3"}, {2, 3, "x.cpp:4"}, {3, 0, "x.cpp:5"}};
  return corrected_graphs::calls(j, 4);
}

// Each row is drawn and compared on three counts: which nodes are taken and in what order, which
// of them are marked as cut, and which edges join the nodes that were kept.
TEST(CorrectedGraphs, TheLimitsCutAndMarkAsTheGeneratorDoes) {
  struct drawn {
    graph_kind kind;
    std::size_t root;
    // Depth first, then the number of nodes. A depth of 0 sets no limit: with {0, 50} the graph
    // from a still reaches d, two steps away.
    corrected_graphs::limits within;
    // The root comes first and the rest follow breadth first: the callers of d give 3, 1, 2, 0,
    // both direct callers before the one behind them. The flags in truncated run parallel to this
    // list.
    std::vector<std::size_t> nodes;
    std::vector<bool> truncated;
    std::vector<std::pair<std::size_t, std::size_t>> edges;  // by function, caller to callee
  };
  // A node is marked when a neighbour in the direction of the graph was left out. At depth 1 from
  // a, b and c are drawn but d is not, so both are marked and a is not. With two nodes only a and
  // b fit: a is marked for c, b for d, and the one edge left is a to b. The caller rows follow the
  // same rule the other way round, yet their edges still run from caller to callee.
  const std::vector<drawn> cases = {
      {graph_kind::call, 0, {0, 50}, {0, 1, 2, 3}, {false, false, false, false}, {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {3, 0}}},
      {graph_kind::call, 0, {1, 50}, {0, 1, 2}, {false, true, true}, {{0, 1}, {0, 2}}},
      {graph_kind::call, 0, {0, 2}, {0, 1}, {true, true}, {{0, 1}}},
      {graph_kind::caller, 3, {1, 50}, {3, 1, 2}, {false, true, true}, {{1, 3}, {2, 3}}},
      {graph_kind::caller, 3, {0, 50}, {3, 1, 2, 0}, {false, false, false, false}, {{1, 3}, {2, 3}, {0, 1}, {0, 2}, {3, 0}}},
  };
  corrected_graphs::calls calls = diamond();
  for (const drawn& c : cases) {
    corrected_graphs::graph g = corrected_graphs::draw(c.kind, c.root, calls, c.within);
    EXPECT_EQ(g.nodes, c.nodes) << c.root << " depth " << c.within.depth << " nodes " << c.within.nodes;
    EXPECT_EQ(g.truncated, c.truncated) << c.root << " depth " << c.within.depth << " nodes " << c.within.nodes;
    std::vector<std::pair<std::size_t, std::size_t>> edges;
    // A graph's edges hold positions in g.nodes, not functions. In the caller graph of d, position
    // 0 is function 3 and position 1 is function 1, so the edge {1, 0} becomes {1, 3} here.
    for (const auto& [a, b] : g.edges) edges.push_back({g.nodes[a], g.nodes[b]});
    // Both lists are sorted before the comparison, so the order in which edges are found is free
    // while the order of nodes above is not.
    std::sort(edges.begin(), edges.end());
    std::vector<std::pair<std::size_t, std::size_t>> expected = c.edges;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(edges, expected) << c.root << " depth " << c.within.depth << " nodes " << c.within.nodes;
  }
  // A function documented twice is drawn as the one that stands for it; one the compiler never
  // emitted has no calls to draw.
  call_judge::judgement twice;
  // Function 2 is a second documentation of function 1, and 3 takes part in no call. The caller
  // graph of 2 therefore finds the call from 0 to 1, but keeps 2 as its root, the function that
  // was asked for: {2, 0}.
  twice.stands_for = {0, 1, 1, 3};
  twice.documented_calls = {{0, 1, ""}};
  corrected_graphs::calls by(twice, 4);
  EXPECT_EQ(corrected_graphs::draw(graph_kind::caller, 2, by, {}).nodes, (std::vector<std::size_t>{2, 0}));
  EXPECT_TRUE(corrected_graphs::draw(graph_kind::call, 3, by, {}).trivial());
}

// Labels the generator wrote for zib's functions, from the names it documents them by.
TEST(CorrectedPages, ALabelFoldsAsTheGeneratorFoldsIt) {
  // In a Graphviz record label \l ends a line, aligned left, and braces, angle brackets and bars
  // have a meaning of their own, so those in a name must be escaped. In these samples a line
  // breaks before an underscore or an opening brace, or after a double colon, and a short name
  // such as LOWER::ANOTHERLEVEL2 stays whole.
  const std::vector<std::pair<std::string, std::string>> labels = {
      {"LOWER::ANOTHERLEVEL2", "LOWER::ANOTHERLEVEL2"},
      {"platform::install_event_handling", "platform::install_event\\l_handling"},
      {"platform::connect_standard_output", "platform::connect_standard\\l_output"},
      {"traceback_frames::new_frame", "traceback_frames::new\\l_frame"},
      {"anonymous_namespace{upper::cpp}::UPPER_ROUTINE", "anonymous_namespace\\l\\{upper::cpp\\}::UPPER\\l_ROUTINE"},
      {"platform::anonymous_namespace{platform_posix::cpp}::on_signal",
       "platform::anonymous\\l_namespace\\{platform\\l_posix::cpp\\}::on_signal"},
      {"runtime::anonymous_namespace{runtime::cpp}::console_event_line",
       "runtime::anonymous\\l_namespace\\{runtime::\\lcpp\\}::console_event_line"},
      {"a<b>|c", "a\\<b\\>\\|c"},
  };
  for (const auto& [name, label] : labels) EXPECT_EQ(corrected_pages::label_of(name), label) << name;
}

// A call graph with a root and two callees, one with a red border and one with a gray one. The
// label of Node2 has a fold that its short name would not need, which shows later whether a label
// is taken over from here or folded anew.
const std::string generator_source =
    "digraph \"f\"\n{\n // LATEX_PDF_SIZE\n  edge [fontname=\"Serif\"];\n  node [shape=record];\n  rankdir=\"LR\";\n"
    "  Node1 [label=\"f\",height=0.2,width=0.4,color=\"black\", fillcolor=\"grey75\", style=\"filled\", "
    "fontcolor=\"black\",tooltip=\"The f.\"];\n"
    "  Node1 -> Node2 [color=\"steelblue1\",style=\"solid\"];\n"
    "  Node2 [label=\"g\\l_long\",height=0.2,width=0.4,color=\"red\", fillcolor=\"#FFF0F0\", style=\"filled\","
    "URL=\"$a.html#a2\",tooltip=\"The g.\"];\n"
    "  Node1 -> Node3 [color=\"steelblue1\",style=\"solid\"];\n"
    "  Node3 [label=\"h\",height=0.2,width=0.4,color=\"gray40\", fillcolor=\"#E0E0E0\", style=\"filled\","
    "URL=\"$b.html#a3\",tooltip=\" \"];\n}\n";

// The look is learned from one graph and applied to another with other nodes and edges. What the
// sample says of a function, its label and tooltip, is found again by the function's address,
// whatever its node number was.
TEST(CorrectedPages, AGraphIsWrittenInTheLookOfTheGeneratorsOwn) {
  corrected_pages::look look = corrected_pages::look_of({{graph_kind::call, "a.html#a1", generator_source}});
  // Each entry is a function's address and name. The address is what ties it to the sample, where
  // the same address stands in the URL after a dollar sign. The last entry has no counterpart
  // there.
  std::vector<corrected_pages::node> nodes = {
      {"a.html#a1", "f"}, {"a.html#a2", "g_long"}, {"b.html#a3", "h"}, {"c.html#a4", "ns::never_drawn_before"}};
  // The nodes 0, 3, 1 are positions in the list above, and the edges are positions in this graph's
  // own nodes. The edge {1, 2} thus runs from ns::never_drawn_before to g_long, which are written
  // as Node2 and Node3.
  corrected_graphs::graph g{graph_kind::call, {0, 3, 1}, {false, true, false}, {{0, 1}, {0, 2}, {1, 2}}};
  std::string source = corrected_pages::graph_source(g, nodes, look);
  // Nodes are numbered from 1 in the order of the graph, each followed by the edges that leave it.
  // The root has no URL. Node2 is marked as cut and gets the red border; Node3 is not and gets
  // gray40, although the sample drew the same function in red, so the border comes from this graph
  // and not from the sample. The label and tooltip of g_long do come from the sample, while the
  // unknown function gets a blank tooltip.
  EXPECT_EQ(source,
            "digraph \"f\"\n{\n // LATEX_PDF_SIZE\n  edge [fontname=\"Serif\"];\n  node [shape=record];\n"
            "  rankdir=\"LR\";\n"
            "  Node1 [label=\"f\",height=0.2,width=0.4,color=\"black\", fillcolor=\"grey75\", style=\"filled\", "
            "fontcolor=\"black\",tooltip=\"The f.\"];\n"
            "  Node1 -> Node2 [color=\"steelblue1\",style=\"solid\"];\n"
            "  Node1 -> Node3 [color=\"steelblue1\",style=\"solid\"];\n"
            "  Node2 [label=\"ns::never_drawn_before\",height=0.2,width=0.4,color=\"red\", fillcolor=\"#E0E0E0\", "
            "style=\"filled\",URL=\"$c.html#a4\",tooltip=\" \"];\n"
            "  Node2 -> Node3 [color=\"steelblue1\",style=\"solid\"];\n"
            "  Node3 [label=\"g\\l_long\",height=0.2,width=0.4,color=\"gray40\", fillcolor=\"#E0E0E0\", "
            "style=\"filled\",URL=\"$a.html#a2\",tooltip=\"The g.\"];\n}\n");
  // Drawn from a page two folders down, each link leads up to the HTML folder and opens whole.
  EXPECT_NE(corrected_pages::for_drawing(source, "../../").find("URL=\"../../c.html#a4\",tooltip=\" \",target=\"_top\""),
            std::string::npos);
  // A caller graph, of which the run drew none, in the generator's usual look.
  corrected_graphs::graph callers{graph_kind::caller, {0, 1}, {false, false}, {{1, 0}}};
  // The edge {1, 0} says that g_long calls f. It is written from the root outwards as Node1 ->
  // Node2 with dir="back", so that in the right-to-left layout the root stays at the right and the
  // arrowhead still points at the callee.
  std::string caller_source = corrected_pages::graph_source(callers, nodes, look);
  EXPECT_NE(caller_source.find("rankdir=\"RL\""), std::string::npos) << caller_source;
  EXPECT_NE(caller_source.find("Node1 -> Node2 [dir=\"back\","), std::string::npos) << caller_source;
}

// Three members in three states: a2 has only a line in the summary table, a1 has a block of its
// own with a caller graph, and a5 has a block without a graph. The functions under test tell them
// apart by this markup, so the nesting of the div elements matters.
const std::string page =
    "<table>\n<tr class=\"memitem:a2\"><td class=\"memItemLeft\"><a id=\"a2\" name=\"a2\"></a>\nint g()</td></tr>\n"
    "</table>\n"
    "<a id=\"a1\" name=\"a1\"></a>\n<h2 class=\"memtitle\">f()</h2>\n<div class=\"memitem\">\n"
    "<div class=\"memproto\">int f()</div><div class=\"memdoc\">\n<p>The f.</p>\n"
    "<div class=\"dynheader\">\nHere is the caller graph for this function:</div>\n<div class=\"dyncontent\">\n"
    "<div class=\"center\"><img src=\"a_a1_icgraph.png\" border=\"0\" usemap=\"#aa_a1_icgraph\" alt=\"\"/></div>\n"
    "<map name=\"aa_a1_icgraph\" id=\"aa_a1_icgraph\">\n<area shape=\"rect\" href=\"b.html#a3\" title=\" \" "
    "alt=\"\" coords=\"1,2,3,4\"/>\n</map>\n</div>\n</div>\n</div>\n"
    "<a id=\"a5\" name=\"a5\"></a>\n<h2 class=\"memtitle\">k()</h2>\n<div class=\"memitem\">\n"
    "<div class=\"memproto\">int k()</div><div class=\"memdoc\">\n<p>The k.</p>\n</div>\n</div>\n";

TEST(CorrectedPages, APageFollowsItsGraphs) {
  // The form in which Graphviz writes an image map: the map is named after the graph, its areas
  // carry ids, and links still start with the dollar sign. The root's area has no link.
  std::string cmapx = "<map id=\"f\" name=\"f\">\n<area shape=\"rect\" id=\"node1\" title=\" \" alt=\"\" coords=\"5,5,9,9\"/>\n"
                      "<area shape=\"rect\" id=\"node2\" href=\"$c.html#a4\" title=\" \" alt=\"\" coords=\"10,10,20,20\"/>\n"
                      "</map>\n";
  // The old areas are replaced but the map keeps the page's name for it, since the usemap of the
  // picture refers to that. The ids of the areas are dropped, and the dollar sign becomes the way
  // up to the HTML folder, so $c.html#a4 turns into ../c.html#a4.
  std::string mapped = corrected_pages::mapped(page, "a_a1_icgraph.png", cmapx, "../");
  EXPECT_NE(mapped.find("<map name=\"aa_a1_icgraph\" id=\"aa_a1_icgraph\">\n<area shape=\"rect\" title=\" \" alt=\"\" "
                        "coords=\"5,5,9,9\"/>\n<area shape=\"rect\" href=\"../c.html#a4\" title=\" \" alt=\"\" "
                        "coords=\"10,10,20,20\"/>\n</map>"),
            std::string::npos)
      << mapped;
  EXPECT_EQ(mapped.find("b.html#a3"), std::string::npos);

  // The note goes after the map but inside the graph's own div, so it belongs to the picture and
  // goes with it.
  std::string noted = corrected_pages::noted(page, "a_a1_icgraph.png", "<p>NOTE</p>");
  EXPECT_NE(noted.find("</map>\n<p>NOTE</p>\n</div>\n</div>\n</div>\n<a id=\"a5\""), std::string::npos) << noted;

  // A call graph goes before the member's caller graph; a member with a line in a summary alone
  // gets none.
  std::string block = corrected_pages::block_for({graph_kind::call, "a_a1_cgraph.svg", "svg", "", "", "", 30, 15});
  // The size is given in points and written in pixels, 4 for every 3: 30 by 15 becomes 40 by 20.
  EXPECT_EQ(block, "<div class=\"dynheader\">\nHere is the call graph for this function:</div>\n<div class=\"dyncontent\">\n"
                   "<div class=\"center\"><iframe scrolling=\"no\" frameborder=\"0\" src=\"a_a1_cgraph.svg\" width=\"40\" "
                   "height=\"20\"><p><b>This browser is not able to show SVG: try Firefox, Chrome, Safari, or Opera "
                   "instead.</b></p></iframe>\n</div>\n</div>\n");
  std::string with = corrected_pages::with_graph(page, "a1", graph_kind::call, block);
  EXPECT_NE(with.find("<p>The f.</p>\n" + block + "<div class=\"dynheader\">\nHere is the caller"), std::string::npos) << with;
  // Without a graph to go before, the block lands at the end of the member's description, just
  // ahead of the two closing tags of memdoc and memitem.
  EXPECT_NE(corrected_pages::with_graph(page, "a5", graph_kind::call, block).find("<p>The k.</p>\n" + block + "</div>\n</div>\n"),
            std::string::npos);
  // The whole page comes back unchanged, as a2 has no block that could hold a graph.
  EXPECT_EQ(corrected_pages::with_graph(page, "a2", graph_kind::call, block), page);

  std::string svg_page = corrected_pages::with_graph(page, "a5", graph_kind::call, block);
  // The frame is found by the name of its picture and gets a new size, rounded up to whole pixels:
  // 300 points make 400, and 151 make 201.33, written as 202.
  EXPECT_NE(corrected_pages::sized(svg_page, "a_a1_cgraph.svg", 300, 151).find("width=\"400\" height=\"202\""),
            std::string::npos);
  // Heading, picture and map go together with the div elements around them. Only the two closing
  // tags of the member itself may remain before the next anchor; one more or one less would break
  // the nesting of the rest of the page.
  std::string without = corrected_pages::without(page, "a_a1_icgraph.png");
  EXPECT_EQ(without.find("caller graph"), std::string::npos);
  EXPECT_NE(without.find("<p>The f.</p>\n</div>\n</div>\n<a id=\"a5\""), std::string::npos) << without;
  // The numbers come back in points, the unit that block_for and sized turn into pixels.
  EXPECT_EQ(corrected_pages::svg_size("<svg width=\"118pt\" height=\"28pt\"\n viewBox=\"0 0 118 28\">"),
            (std::pair<int, int>{118, 28}));
}

// The lists are read with list_of and written with with_list. The flag chooses between the two:
// false is the References paragraph, true the Referenced by one.
TEST(CorrectedPages, AMembersListsOfReferencesAreWrittenAsTheGeneratorWritesThem) {
  // The page lies one folder down, so its links begin with ../ and the same prefix is passed to
  // each call. A member has a References list here but no Referenced by list.
  const std::string doc =
      "<a id=\"a1\" name=\"a1\"></a>\n<h2 class=\"memtitle\">f()</h2>\n<div class=\"memitem\">\n"
      "<div class=\"memproto\">int f()</div><div class=\"memdoc\">\n"
      "<p class=\"definition\">Definition at line 3.</p>\n\n"
      "<p class=\"reference\">References <a class=\"el\" href=\"../x_source.html#l00001\">g()</a>, and "
      "<a class=\"el\" href=\"../x_source.html#l00002\">counter</a>.</p>\n\n"
      "<div class=\"dynheader\">\nHere is the call graph for this function:</div>\n</div>\n</div>\n";
  std::vector<corrected_pages::listed> listed = corrected_pages::list_of(doc, "a1", false, "../");
  ASSERT_EQ(listed.size(), 2u);
  // The prefix is taken off on reading, which makes the address independent of the page it was
  // found on; with_list puts it back.
  EXPECT_EQ(listed[1].text + " " + listed[1].href, "counter x_source.html#l00002");
  EXPECT_TRUE(corrected_pages::list_of(doc, "a1", true, "../").empty());

  // An entry that was read is passed on beside two new ones. The expected text has commas between
  // entries and a comma with "and" before the last.
  std::string three = corrected_pages::with_list(doc, "a1", false, {listed[1], {"h()", "y.html#a2"}, {"k()", "z.html#a3"}}, "../");
  EXPECT_NE(three.find("<p class=\"reference\">References <a class=\"el\" href=\"../x_source.html#l00002\">counter</a>, "
                       "<a class=\"el\" href=\"../y.html#a2\">h()</a>, and <a class=\"el\" href=\"../z.html#a3\">k()</a>.</p>"),
            std::string::npos)
      << three;
  // A list that was not there becomes a new paragraph after the References, which stay as they
  // are, and before the graphs. A single entry takes no "and".
  std::string callers = corrected_pages::with_list(doc, "a1", true, {{"main()", "m.html#a4"}}, "../");
  EXPECT_NE(callers.find("counter</a>.</p>\n\n<p class=\"reference\">Referenced by <a class=\"el\" href=\"../m.html#a4\">"
                         "main()</a>.</p>\n\n<div class=\"dynheader\">"),
            std::string::npos)
      << callers;
  // An empty list takes its paragraph away along with the blank line after it, so the definition
  // is followed directly by the graph and no empty "References ." is left.
  std::string none = corrected_pages::with_list(doc, "a1", false, {}, "../");
  EXPECT_EQ(none.find("References"), std::string::npos);
  EXPECT_NE(none.find("Definition at line 3.</p>\n\n<div class=\"dynheader\">"), std::string::npos) << none;
}

// The XML's lists follow the same calls: a member listed that is not called goes, one called
// comes in, written as the generator wrote a reference to it, and the rest of the file stays.
TEST(CorrectedXml, AFunctionsListsOfReferencesFollowTheCalls) {
  // A failed ASSERT returns before the cleanup at the end, so files of an earlier run may still
  // lie here. They are removed first, or they would be counted and corrected with the new ones.
  std::string top = temporary_path("corrected_xml");
  fs::remove_all(top);
  fs::create_directories(top);
  // The text in lists starts with its own newline and indentation, so an empty one leaves no blank
  // line and the member ends as if it had never had a list. The id is the file's id, then _1, then
  // the anchor.
  auto member = [](const std::string& anchor, const std::string& name, const std::string& lists) {
    return "      <memberdef kind=\"function\" id=\"x_8cpp_1" + anchor + "\" prot=\"public\">\n        <name>" + name +
           "</name>\n        <location file=\"x.cpp\" line=\"1\"/>" + lists + "\n      </memberdef>\n";
  };
  write_file(top + "/x_8cpp.xml",
             "<?xml version='1.0' encoding='UTF-8' standalone='no'?>\n<doxygen>\n  <compounddef id=\"x_8cpp\" kind=\"file\">\n"
             "    <sectiondef kind=\"func\">\n" +
                 member("a1", "f", "\n        <references refid=\"x_8cpp_1a2\" compoundref=\"x_8cpp\" startline=\"2\" endline=\"2\">g</references>") +
                 member("a2", "g", "\n        <referencedby refid=\"x_8cpp_1a1\" compoundref=\"x_8cpp\" startline=\"1\" endline=\"1\">f</referencedby>") +
                 member("a3", "h", "") + "    </sectiondef>\n  </compounddef>\n</doxygen>\n");
  write_file(top + "/index.xml", "<doxygenindex/>\n");
  // f calls h, not g.
  std::size_t changed = 0;
  // Each anchor maps to the functions it references and those it is referenced by. All three
  // members change here, but they are in one file and the count is of files written, hence 1.
  ASSERT_TRUE(corrected_xml::correct(top, {{"a1", {{"a3"}, {}}}, {"a2", {}}, {"a3", {{}, {"a1"}}}}, changed));
  EXPECT_EQ(changed, 1u);
  std::string xml = file_contents(top + "/x_8cpp.xml");
  // Nothing in the file referred to h before, so there is no earlier reference to copy and the new
  // one carries only its refid.
  EXPECT_NE(xml.find("<name>f</name>\n        <location file=\"x.cpp\" line=\"1\"/>\n        <references refid=\"x_8cpp_1a3\">h</references>\n      </memberdef>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<name>g</name>\n        <location file=\"x.cpp\" line=\"1\"/>\n      </memberdef>"), std::string::npos) << xml;
  // The reference to f, by contrast, existed in the list of g, and its compoundref and line
  // attributes are carried over to the list of h.
  EXPECT_NE(xml.find("<referencedby refid=\"x_8cpp_1a1\" compoundref=\"x_8cpp\" startline=\"1\" endline=\"1\">f</referencedby>\n      </memberdef>"),
            std::string::npos)
      << xml;
  EXPECT_EQ(file_contents(top + "/index.xml"), "<doxygenindex/>\n");
  // Nothing to change, nothing written.
  ASSERT_TRUE(corrected_xml::correct(top, {{"a1", {{"a3"}, {}}}}, changed));
  // The list of f already matches, and a2 and a3, which are not named this time, are left alone.
  // The count was 1 before the call, so 0 also shows that it is set anew and not added to.
  EXPECT_EQ(changed, 0u);
  fs::remove_all(top);
}

bool generator_installed() { return on_path("doxygen") && on_path("dot"); }

const char shapes[] = R"(#include <cstdio>
struct Shape {
  virtual ~Shape() = default;
  virtual int area() const { return 0; }
};
struct Square : Shape {
  int area() const override { return side * side; }
  int side = 2;
};
int count(int n) { return n; }
int count(const char* s) { return s[0]; }
// A virtual call through a reference to the base.
int measure(const Shape& s) { return s.area(); }
// One of two overloads.
int tally() { return count("x"); }
struct Widget {
  Widget() { std::puts("w"); }
};
// A constructor, called by no name.
int build() {
  Widget w;
  return 1;
}
// A variable of a function's name.
int shadow() {
  int count = 3;
  return count;
}
int both() { return tally() + build(); }
int main() {
  Square q;
  return measure(q) + shadow() + both();
}
)";

// Each entry gives a name, the configuration it builds on and the settings it changes; an indented
// line continues the one above. A later setting overrides an inherited one: depth gets its png
// pictures by way of png and all else from full, but replaces the unlimited depth with 1.
const char configurations[] = R"(defaults  -
full      defaults  EXTRACT_ALL=YES EXTRACT_STATIC=YES EXTRACT_PRIVATE=YES SOURCE_BROWSER=YES
                    REFERENCED_BY_RELATION=YES REFERENCES_RELATION=YES DOT_IMAGE_FORMAT=svg
                    DOT_GRAPH_MAX_NODES=100 MAX_DOT_GRAPH_DEPTH=0
png       full  DOT_IMAGE_FORMAT=png
depth     png   MAX_DOT_GRAPH_DEPTH=1
nodes     full  DOT_GRAPH_MAX_NODES=2
)";

// Empty fields between tabs are kept, so the columns stay in place, but an empty one at the very
// end is lost: a tab after the last text gives no further field, and an empty line gives none at
// all. Callers check the number of fields before they index.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

// Where each link of `html`'s page leads, checked: the page is there and holds the anchor.
void expect_links_lead_somewhere(const std::vector<std::string>& links, const std::string& from) {
  for (std::string link : links) {
    // Links read from the browser are absolute file URLs, the others are plain paths. Cutting the
    // 7 characters of the scheme leaves a path in both cases.
    if (link.rfind("file://", 0) == 0) link.erase(0, 7);
    std::string file = link.substr(0, link.find('#'));
    std::string anchor = link.find('#') == std::string::npos ? "" : link.substr(link.find('#') + 1);
    // This ends the helper at the first missing page, so later links in the list go unchecked,
    // while the calling test runs on.
    ASSERT_TRUE(fs::exists(file)) << link << " from " << from;
    if (!anchor.empty()) {
      EXPECT_NE(file_contents(file).find("id=\"" + anchor + "\""), std::string::npos) << link;
    }
  }
}

// The faults a small project shows (a call left out, an invented edge, an overload taken for
// another, a function without a graph), each made right in every picture format and limit, and
// the corrected documentation judged without a fault but the limits'.
TEST(Correction, EveryGraphIsDrawnAgainFromTheCalls) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  std::string top = temporary_path("correction");
  fs::remove_all(top);
  fs::create_directories(top + "/src");
  write_file(top + "/src/shapes.cpp", shapes);
  write_file(top + "/configurations.txt", configurations);
  write_file(top + "/compile_commands.json", "[{\"directory\": \"" + top +
                                                 "\", \"file\": \"src/shapes.cpp\", \"command\": \"g++ -std=c++20 -c "
                                                 "src/shapes.cpp\"}]\n");
  // The configuration called defaults is not among those asked for; it is in the table only as the
  // base of full.
  captured run = run_capturing({CALLGRAPH_REPORT_PATH, "--compile-commands", top + "/compile_commands.json",
                                "--configurations", top + "/configurations.txt", "--only", "full,png,depth,nodes",
                                "--out", top + "/out", "--correct"});
  ASSERT_EQ(run.result.exit_status, 0) << run.result.standard_error << run.standard_output;
  EXPECT_NE(run.standard_output.find("full+corrected: " + top + "/out/full/corrected: "), std::string::npos)
      << run.standard_output;

  // The virtual call through a reference to the base is a call of the truth, to the member the
  // code names, as GCC records it.
  EXPECT_NE(file_contents(top + "/out/truth.tsv").find("measure\tShape::area\tshapes.cpp\t13\n"), std::string::npos)
      << file_contents(top + "/out/truth.tsv");

  // The generator's faults are there, and none is left but what the node limit cuts.
  std::map<std::string, std::map<std::string, std::size_t>> off;  // by configuration, the verdicts
  // Of each row the configuration, the verdict in column 4 and the reason in column 6 are used.
  // The heading and the calls drawn as they should be are passed over, so only faults are counted.
  for (const std::string& line : lines_of(file_contents(top + "/out/edges.tsv"))) {
    std::vector<std::string> f = fields_of(line);
    if (f.size() < 7 || f[0] == "configuration" || f[4] == "drawn") continue;
    ++off[f[0]][f[4]];
    if (f[0].ends_with("+corrected")) {
      EXPECT_EQ(f[6], "cut by a limit of the graph's size (DOT_GRAPH_MAX_NODES or MAX_DOT_GRAPH_DEPTH)") << line;
    }
  }
  // The uncorrected run must show each kind of fault, or the empty counts below would say nothing
  // about the correction. A verdict that did not occur is created as 0 by the lookup and fails
  // here.
  EXPECT_GT(off["full"]["invented"], 0u);
  EXPECT_GT(off["full"]["missed"], 0u);
  EXPECT_GT(off["full"]["no-graph"], 0u);
  // A depth of 1 is no excuse for a missing call, since every direct call is one step from its
  // root.
  for (const char* corrected : {"full+corrected", "png+corrected", "depth+corrected"})
    EXPECT_TRUE(off[corrected].empty()) << corrected;
  // With two nodes a graph has room for its root and one neighbour. The function both calls tally
  // and build, so one of them has to be left out.
  EXPECT_GT(off["nodes+corrected"]["missed"], 0u);
  for (const std::string& line : lines_of(file_contents(top + "/out/summary.tsv"))) {
    std::vector<std::string> f = fields_of(line);
    if (f.size() == 12 && f[0].ends_with("+corrected")) {
      EXPECT_EQ(f[10], "1.000") << line;
    }
  }

  // The generator's names and layout, nothing of the audit's own working left.
  const std::string png = top + "/out/png/corrected/";
  EXPECT_TRUE(fs::exists(png + "index.html"));
  EXPECT_FALSE(fs::exists(top + "/out/png/.correcting"));
  std::string page = file_contents(png + "shapes_8cpp.html");
  EXPECT_NE(page.find("<p class=\"corrected\"><small>Drawn from the compiler's call graph"), std::string::npos);
  // The lists follow the calls: shadow calls no count, tally calls the one it names.
  std::string generators = file_contents(top + "/out/png/html/shapes_8cpp.html");
  // Finds a member by the end of its heading and returns its References paragraph. The list must
  // come before the next heading: otherwise a member without one would be given that of a later
  // member. With neither found, both positions are npos and the result is empty.
  auto listed_after = [](const std::string& text, const std::string& title) {
    std::size_t at = text.find("</span>" + title + "</h2>");
    std::size_t next = text.find("memtitle", at + 1);
    std::size_t list = text.find("<p class=\"reference\">References ", at);
    return list < next ? text.substr(list, text.find("</p>", list) - list) : std::string();
  };
  EXPECT_NE(listed_after(generators, "shadow()").find("count()"), std::string::npos);
  EXPECT_EQ(listed_after(page, "shadow()"), "");
  // The overload called, not the one the generator took (count(int), line 10).
  EXPECT_NE(listed_after(generators, "tally()").find("#l00010\">count()</a>"), std::string::npos);
  EXPECT_NE(listed_after(page, "tally()").find("count()</a>"), std::string::npos);
  EXPECT_EQ(listed_after(page, "tally()").find("#l00010"), std::string::npos) << listed_after(page, "tally()");
  EXPECT_NE(listed_after(page, "build()").find("Widget::Widget()"), std::string::npos);
  std::string picture;
  // The underscore in the suffix matters: it accepts _cgraph.png but not _icgraph.png, so only
  // call graphs match. The last 4 characters, the .png, are cut off to look for the .map of the
  // same name.
  for (const std::string& src : quoted_after(page, "src=\""))
    if (src.rfind("shapes_8cpp_a", 0) == 0 && src.ends_with("_cgraph.png")) picture = src.substr(0, src.size() - 4);
  ASSERT_FALSE(picture.empty()) << page;
  EXPECT_TRUE(fs::exists(png + picture + ".map"));

  // The audit's page opens on a chart of the answer and shows each wrong graph as a picture.
  std::string report = file_contents(top + "/out/index.html");
  EXPECT_NE(report.find("<svg class=\"chart\""), std::string::npos);
  std::vector<std::string> shown = quoted_after(report, "<img loading=\"lazy\" src=\"full/pictures/");
  ASSERT_FALSE(shown.empty());
  bool red = false;
  for (const std::string& file : shown) red |= file_contents(top + "/out/full/pictures/" + file).find("stroke=\"red\"") != std::string::npos;
  EXPECT_TRUE(red) << "an invented edge of full, drawn red";
  // Each picture leads to the generator's own page of its function, at its anchor.
  std::vector<std::string> pages;
  std::size_t of_full = 0;
  for (std::string href : quoted_after(report, "<figure><a href=\"")) {
    // A plus sign in a folder's name is escaped in a link, and is turned back here to give the
    // path on disk. The loop ends because the replacement holds no further match.
    for (std::size_t at; (at = href.find("%2B")) != std::string::npos;) href.replace(at, 3, "+");
    of_full += href.rfind("full/html/", 0) == 0;
    pages.push_back(top + "/out/" + href);
  }
  // Each picture shown from full has exactly one link to the generator's pages.
  EXPECT_EQ(of_full, shown.size());
  expect_links_lead_somewhere(pages, "the report's pictures");

  // In a browser, every graph's picture loads and each link of its map leads to a page there.
  if (!on_path("chromium")) GTEST_SKIP() << "chromium is not installed: the pages were not opened";
  // The script looks into the framed page once it has loaded and writes its findings as text into
  // the outer one, where --dump-dom prints them: first the number of pictures, then a line for
  // each broken picture and each link. A picture that failed to load is complete but has a width
  // of 0. Reading a.href instead of the attribute gives the full address.
  write_file(top + "/open.html",
             "<!DOCTYPE html><html><body><iframe id=\"f\" src=\"out/png/corrected/shapes_8cpp.html\"></iframe>\n"
             "<script>document.getElementById('f').addEventListener('load', () => {\n"
             "  const d = document.getElementById('f').contentDocument;\n"
             "  const p = [...d.querySelectorAll('img')].filter(i => /graph\\.png$/.test(i.getAttribute('src')));\n"
             "  const out = document.createElement('pre'); out.id = 'seen';\n"
             "  out.textContent = 'pictures ' + p.length + '\\n' +\n"
             "    p.filter(i => !i.complete || i.naturalWidth == 0).map(i => 'broken ' + i.src + '\\n').join('') +\n"
             "    [...d.querySelectorAll('map area[href]')].map(a => 'link ' + a.href + '\\n').join('');\n"
             "  document.body.appendChild(out); });</script></body></html>\n");
  // Chromium treats each local file as an origin of its own, so without
  // --allow-file-access-from-files the script could not read the framed page.
  captured opened = run_capturing({"chromium", "--headless=new", "--no-sandbox", "--disable-gpu",
                                   "--allow-file-access-from-files", "--virtual-time-budget=10000", "--dump-dom",
                                   "file://" + top + "/open.html"});
  std::vector<std::string> links;
  std::size_t pictures = 0;
  for (const std::string& line : lines_of(opened.standard_output)) {
    EXPECT_NE(line.rfind("broken ", 0), 0u) << line;
    if (line.rfind("link ", 0) == 0) links.push_back(line.substr(5));
    const std::string seen = "<pre id=\"seen\">pictures ";
    if (line.find(seen) != std::string::npos) pictures = std::stoul(line.substr(line.find(seen) + seen.size()));
  }
  EXPECT_GT(pictures, 3u) << opened.standard_output;
  // The report's pictures load lazily, and those in closed sections would not be fetched. The
  // script opens every section, then waits two seconds before it counts; the virtual time given to
  // the browser has to cover that wait.
  write_file(top + "/report.html",
             "<!DOCTYPE html><html><body><iframe id=\"f\" src=\"out/index.html\"></iframe>\n"
             "<script>document.getElementById('f').addEventListener('load', () => {\n"
             "  const d = document.getElementById('f').contentDocument;\n"
             "  d.querySelectorAll('details').forEach(x => x.open = true);\n"
             "  setTimeout(() => { const p = [...d.querySelectorAll('img')];\n"
             "    const out = document.createElement('pre'); out.id = 'seen';\n"
             "    out.textContent = 'pictures ' + p.length + ' broken ' +\n"
             "      p.filter(i => !i.complete || i.naturalWidth == 0).length;\n"
             "    document.body.appendChild(out); }, 2000); });</script></body></html>\n");
  captured report_opened = run_capturing({"chromium", "--headless=new", "--no-sandbox", "--disable-gpu",
                                          "--allow-file-access-from-files", "--virtual-time-budget=10000",
                                          "--dump-dom", "file://" + top + "/report.html"});
  const std::string counted = "<pre id=\"seen\">pictures ";
  std::size_t at = report_opened.standard_output.find(counted);
  ASSERT_NE(at, std::string::npos) << report_opened.standard_output;
  std::istringstream said(report_opened.standard_output.substr(at + counted.size()));
  // It starts at 1 so that a text ending before the number is not taken for a report of no broken
  // pictures.
  std::size_t loaded = 0, broken = 1;
  std::string word;
  said >> loaded >> word >> broken;
  EXPECT_GT(loaded, 0u);
  EXPECT_EQ(word + " " + std::to_string(broken), "broken 0");
  EXPECT_FALSE(links.empty()) << opened.standard_output;
  expect_links_lead_somewhere(links, "shapes_8cpp.html");

  // And the pictures in svg link the pages the same way.
  std::vector<std::string> svg_links;
  // The addresses in these pictures are relative to the folder they lie in, so its path is put in
  // front before they are checked.
  for (const auto& entry : fs::directory_iterator(top + "/out/full/corrected")) {
    if (entry.path().extension() != ".svg" || entry.path().filename().string().find("graph") == std::string::npos) continue;
    std::string svg = file_contents(entry.path().string());
    for (const std::string& href : quoted_after(svg, "xlink:href=\""))
      svg_links.push_back(top + "/out/full/corrected/" + href);
  }
  EXPECT_FALSE(svg_links.empty());
  expect_links_lead_somewhere(svg_links, "the svg pictures");
  fs::remove_all(top);
}

// zib's six calls, each drawn in both of its graphs once its documentation is corrected, where no
// node limit cuts them.
TEST(Correction, ZibsSixCallsAreDrawnInEveryCorrectedGraph) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  std::string top = temporary_path("correction_zib");
  fs::remove_all(top);
  captured run = run_capturing({CALLGRAPH_REPORT_PATH, "--compile-commands", ZIB_COMPILE_COMMANDS, "--source-root",
                                ZIB_SOURCE_DIR "/src", "--out", top, "--only",
                                "full,full+MAX_DOT_GRAPH_DEPTH=1", "--correct"});
  ASSERT_EQ(run.result.exit_status, 0) << run.result.standard_error << run.standard_output;
  std::size_t corrected = 0;
  for (const std::string& line : lines_of(file_contents(top + "/verdicts.tsv"))) {
    std::vector<std::string> f = fields_of(line);
    if (f.size() != 5 || !f[0].ends_with("+corrected")) continue;
    ++corrected;
    EXPECT_EQ(f[3] + " " + f[4], "drawn drawn") << line;
  }
  // Six calls in each of the two configurations. The count also makes sure that the loop above saw
  // the rows at all, since with none its checks would pass.
  EXPECT_EQ(corrected, 12u);
  fs::remove_all(top);
}

}  // namespace
