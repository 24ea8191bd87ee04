#include "readers/html_pages.h"

#include <filesystem>
#include <map>

#include "readers/file_text.h"

namespace html_pages {

std::vector<callgraph_xml::function> documented(
    const std::string& html_directory, const std::vector<callgraph_xml::function>& functions) {
  namespace fs = std::filesystem;
  // Each page by its path under the folder, and by its file's name alone: a member's own page
  // (SEPARATE_MEMBER_PAGES) may be in another folder than its class's (CREATE_SUBDIRS).
  std::map<std::string, std::string> path_of;
  std::error_code failed;
  for (fs::recursive_directory_iterator it(html_directory, failed), end; !failed && it != end;
       it.increment(failed)) {
    std::string path = it->path().lexically_relative(html_directory).generic_string();
    path_of.emplace(path, path);
    path_of.emplace(it->path().filename().string(), path);
  }
  std::map<std::string, std::string> read;  // each page file once
  std::vector<callgraph_xml::function> found;
  for (const callgraph_xml::function& f : functions) {
    std::string::size_type hash = f.page.find('#'), dot = f.page.rfind('.', hash);
    if (hash == std::string::npos || dot == std::string::npos) continue;
    std::string anchor = f.page.substr(hash + 1), extension = f.page.substr(dot, hash - dot);
    std::string page = f.page.substr(0, dot), name = fs::path(page).filename().string();
    for (const std::string& file : {page + "_" + anchor + extension, name + "_" + anchor + extension,
                                    page + extension}) {
      auto path = path_of.find(file);
      if (path == path_of.end()) continue;
      auto text = read.find(path->second);
      if (text == read.end())
        text = read.emplace(path->second, file_text(html_directory + "/" + path->second)).first;
      // The generator marks a member's documentation with its anchor as an id.
      if (text->second.find("id=\"" + anchor + "\"") == std::string::npos) continue;
      found.push_back(f);
      found.back().page = path->second + "#" + anchor;
      break;
    }
  }
  return found;
}

}  // namespace html_pages
