#include "readers/html_pages.h"

#include <map>

#include "readers/file_text.h"

namespace html_pages {

std::vector<callgraph_xml::function> documented(
    const std::string& html_directory, const std::vector<callgraph_xml::function>& functions) {
  std::map<std::string, std::string> read;  // each page file once
  std::vector<callgraph_xml::function> found;
  for (const callgraph_xml::function& f : functions) {
    const std::string& page = f.page;
    std::string::size_type hash = page.find('#');
    if (hash == std::string::npos) continue;
    std::string file = page.substr(0, hash);
    auto text = read.find(file);
    if (text == read.end()) {
      text = read.emplace(file, file_text(html_directory + "/" + file)).first;
    }
    // The generator marks a member's documentation with its anchor as an id.
    if (text->second.find("id=\"" + page.substr(hash + 1) + "\"") != std::string::npos)
      found.push_back(f);
  }
  return found;
}

}  // namespace html_pages
