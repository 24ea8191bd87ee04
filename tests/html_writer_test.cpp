/*
 * Checks the report's HTML by looking for exact pieces of its text. Each test takes the sample
 * report, changes it where the case needs it, derives the summary rows from the changed report and
 * passes both to the writer, which returns the page as a string. The rows must be derived after
 * the change, or the summary and the lists would describe different reports. The pieces include
 * attribute order, entities and line breaks, so a change to the markup has to be made here as
 * well.
 */
#include "writers/html_writer.h"

#include <gtest/gtest.h>

#include "callgraph_sample.h"
#include "printers.h"

namespace {

TEST(HtmlWriter, EachVerdictLinksThePageThatHoldsItsGraph) {
  report::report r = sample_report();
  std::string page = html_writer::write(r, summary::rows_of(r));
  // The configuration's directory, with the characters a URL path must not hold escaped.
  EXPECT_NE(page.find("<a class=\"ignored\" href=\"full%2BSHOW_FILES%3DNO/html/"
                      "upper_8cpp.html#a87beed4873da7f4e171f2ab5597c9207\">caller "
                      "ignored</a>"),
            std::string::npos);
  // The link follows the page that holds the caller's graph, here a namespace's page where the one
  // above is a source file's. In both, the plus sign of the configuration's name is written %2B
  // and the equals sign %3D.
  EXPECT_NE(page.find("<a class=\"drawn\" href=\"full%2BSHOW_FILES%3DNO/html/"
                      "namespaceLOWER.html#a49ef45bd725e6b18bf87247e89e724ec\">call drawn</a>"),
            std::string::npos);
  // With no graph there is nothing to link to, so the verdict is a plain span.
  EXPECT_NE(page.find("<span class=\"no-graph\">call no-graph</span>"), std::string::npos);
  EXPECT_NE(page.find("href=\"full%2BSHOW_FILES%3DNO/structure.svg\""), std::string::npos);
  EXPECT_NE(page.find("not run: the generator does not know NO_SUCH_SETTING (it says: warning: "
                      "ignoring unsupported tag &#39;"),
            std::string::npos);
  // Text taken from the report is escaped, and the unescaped form must not turn up anywhere else
  // in the page.
  EXPECT_NE(page.find("the XML lists it &lt;here&gt;"), std::string::npos);
  EXPECT_EQ(page.find("<here>"), std::string::npos);
}

// The summary comes first; each wrong call is listed under its verdict and cause with its line;
// a configuration whose lists are another's says so rather than repeating them.
TEST(HtmlWriter, TheSummaryFirstThenTheWrongCallsByCauseEachListOnce) {
  report::report r = sample_report();
  // A copy of the first row under another name has the same lists, which is what makes the page
  // refer back to the first.
  report::row again = r.rows.front();
  again.configuration = "again";
  r.rows.push_back(again);
  std::string page = html_writer::write(r, summary::rows_of(r));
  std::size_t summary = page.find("<h2>Summary</h2>"), matrix = page.find("<h2>zib's six calls</h2>");
  // Both must be found before they are compared: npos is the largest value of its type, so a
  // missing matrix would pass as coming after the summary.
  ASSERT_NE(summary, std::string::npos);
  ASSERT_NE(matrix, std::string::npos);
  EXPECT_LT(summary, matrix);
  EXPECT_NE(page.find("<td class=\"n wrong\">1</td>"), std::string::npos) << "a missed count stands out";
  EXPECT_NE(page.find("<h4><span class=\"wrong\">invented</span>: a name read as a call (a variable, "
                      "member, parameter or macro) (1)</h4>\n<ul>\n<li>call graph: a &rarr; e "
                      "<small>src/a.cpp:5</small></li>"),
            std::string::npos);
  // The reference is a link within the page, to the heading of the configuration that shows the
  // lists.
  EXPECT_NE(page.find("<h3 id=\"again\">again</h3>\n<p>as <a href=\"#full%2BSHOW_FILES%3DNO\">"),
            std::string::npos);
  // The search starts just past the first matrix heading, so it finds a second one if the copied
  // row repeats it.
  EXPECT_EQ(page.find("<h2>zib's six calls</h2>", matrix + 1), std::string::npos);
}

// A long list shows its first entries and how many more there are, which edges.tsv holds.
TEST(HtmlWriter, ALongListShowsItsFirstEntriesAndACountOfTheRest) {
  report::report r = sample_report();
  r.has_structure = false;
  // All 25 edges share one graph kind, verdict and cause, so they fall into a single list. Its
  // heading counts all 25, while 20 are shown and the last entry stands for the other 5.
  for (int i = 0; i < 25; ++i)
    r.rows.front().calls.edges.push_back({dot_graph::graph_kind::call, "a", "f" + std::to_string(i),
                                          call_judge::edge_verdict::missed, "src/a.cpp:9",
                                          call_judge::edge_cause::merged_definitions});
  std::string page = html_writer::write(r, summary::rows_of(r));
  EXPECT_NE(page.find("the calls of the one not documented (25)"), std::string::npos);
  EXPECT_NE(page.find("<li>and 5 more (<a href=\"edges.tsv\">edges.tsv</a>)</li>"), std::string::npos);
  EXPECT_EQ(page.find("zib's six calls"), std::string::npos) << "no matrix for a program without zib's routines";
}

}  // namespace
