#include "readers/html_pages.h"

#include <filesystem>
#include <map>
#include <set>
#include <string_view>

#include "readers/file_text.h"

namespace html_pages {

namespace {

// Each text that stands between `id="` and the next quote in `page`.
std::set<std::string, std::less<>> ids_of(const std::string& page) {
  std::set<std::string, std::less<>> ids;
  constexpr std::string_view mark = "id=\"";
  for (std::size_t at = page.find(mark); at != std::string::npos; at = page.find(mark, at + 1)) {
    std::size_t start = at + mark.size(), end = page.find('"', start);
    if (end == std::string::npos) break;
    ids.emplace(page, start, end - start);
  }
  return ids;
}

}  // namespace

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
  // Each page file read once, into the ids it marks: a page is searched for every member.
  std::map<std::string, std::set<std::string, std::less<>>> read;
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
      auto ids = read.find(path->second);
      if (ids == read.end())
        ids = read.emplace(path->second, ids_of(file_text(html_directory + "/" + path->second))).first;
      // The generator marks a member's documentation with its anchor as an id.
      if (!ids->second.count(anchor)) continue;
      found.push_back(f);
      found.back().page = path->second + "#" + anchor;
      break;
    }
  }
  return found;
}

}  // namespace html_pages
