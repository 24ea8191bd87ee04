// Reader of the generator's HTML pages, for one question: which functions it documents. Its XML
// lists every function it parsed; only those it documents have a place on a page.
#pragma once

#include <string>
#include <vector>

#include "readers/callgraph_xml.h"

namespace html_pages {

// Those of `functions` whose page is in `html_directory` and holds their anchor, each with its
// page named as the graphs' links name it: by its path under `html_directory` (CREATE_SUBDIRS),
// and the member's own page where it has one (SEPARATE_MEMBER_PAGES).
std::vector<callgraph_xml::function> documented(
    const std::string& html_directory, const std::vector<callgraph_xml::function>& functions);

}  // namespace html_pages
