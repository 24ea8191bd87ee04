#include "writers/html_writer.h"

#include <gtest/gtest.h>

#include "callgraph_sample.h"

namespace {

TEST(HtmlWriter, EachVerdictLinksThePageThatHoldsItsGraph) {
  std::string page = html_writer::write(sample_report());
  // The configuration's directory, with the characters a URL path must not hold escaped.
  EXPECT_NE(page.find("<a class=\"ignored\" href=\"full%2BSHOW_FILES%3DNO/html/"
                      "upper_8cpp.html#a87beed4873da7f4e171f2ab5597c9207\">caller graph: "
                      "ignored</a>"),
            std::string::npos);
  EXPECT_NE(page.find("<a class=\"drawn\" href=\"full%2BSHOW_FILES%3DNO/html/"
                      "namespaceLOWER.html#a49ef45bd725e6b18bf87247e89e724ec\">call graph: drawn</a>"),
            std::string::npos);
  EXPECT_NE(page.find("<span class=\"no-graph\">call graph: no-graph</span>"), std::string::npos);
  EXPECT_NE(page.find("href=\"full%2BSHOW_FILES%3DNO/structure.svg\""), std::string::npos);
  EXPECT_NE(page.find("not run: the generator does not know NO_SUCH_SETTING (it says: warning: "
                      "ignoring unsupported tag &#39;"),
            std::string::npos);
  EXPECT_NE(page.find("the XML lists it &lt;here&gt;"), std::string::npos);
  EXPECT_EQ(page.find("<here>"), std::string::npos);
}

}  // namespace
