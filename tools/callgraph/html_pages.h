// Reader of the generator's HTML pages, for one question: which functions it documents. Its XML
// lists every function it parsed; only those it documents have a place on a page.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace html_pages {

// Those of `pages` ("upper_8cpp.html#a87beed...") whose page is in `html_directory` and holds
// the anchor.
std::set<std::string> documented(const std::string& html_directory,
                                 const std::vector<std::string>& pages);

}  // namespace html_pages
