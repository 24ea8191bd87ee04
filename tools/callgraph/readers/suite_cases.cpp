/*
 * Walks a suite's folder two levels deep and builds one record for each inner folder that holds a
 * source file. `read` drives the walk through `entries_of` and asks `title_of` for the text that
 * describes each case. A folder that cannot be listed ends the whole read with an error, so a
 * result is never a partial suite.
 */
#include "readers/suite_cases.h"

#include "base/source_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "readers/file_text.h"

namespace suite_cases {

namespace fs = std::filesystem;

namespace {

// The folders, or the files, right under `folder`, by path; false where it cannot be listed.
bool entries_of(const fs::path& folder, bool folders, std::vector<fs::path>& found) {
  // Errors come back as codes, not exceptions: a failure to list ends the loop and makes the
  // result false, while an entry whose kind cannot be told is passed over. Entries come in no
  // particular order, so callers sort what they keep.
  std::error_code failed;
  for (fs::directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed)) {
    std::error_code kind;
    if (folders ? it->is_directory(kind) : it->is_regular_file(kind)) found.push_back(it->path());
  }
  return !failed;
}

}  // namespace

step::result<suite> read(const std::string& directory) {
  suite result;
  std::error_code failed;
  if (!fs::is_directory(directory, failed)) return step::status::failed(directory + ": no such folder");
  fs::path top = fs::absolute(directory, failed).lexically_normal();
  std::vector<fs::path> categories;
  if (!entries_of(top, true, categories)) return step::status::failed(directory + ": cannot be listed");
  for (const fs::path& category : categories) {
    std::vector<fs::path> folders;
    if (!entries_of(category, true, folders)) return step::status::failed(category.string() + ": cannot be listed");
    for (const fs::path& folder : folders) {
      case_folder c{category.filename().string(), folder.filename().string(), folder.string(), {}, {}, ""};
      std::vector<fs::path> files;
      if (!entries_of(folder, false, files)) return step::status::failed(folder.string() + ": cannot be listed");
      for (const fs::path& file : files) {
        c.files.push_back(file.filename().string());
        if (source_files::is_source(file)) c.units.push_back(file.string());
      }
      // A folder without a source file is no case; leaving here also keeps `units.front()` below
      // valid.
      if (c.units.empty()) continue;
      std::sort(c.files.begin(), c.files.end());
      // Sorted before the title is taken, so that the same unit supplies it in whatever order the
      // folder was listed.
      std::sort(c.units.begin(), c.units.end());
      c.shows = title_of(file_text(c.units.front()));
      result.cases.push_back(std::move(c));
    }
  }
  std::sort(result.cases.begin(), result.cases.end(), [](const case_folder& a, const case_folder& b) {
    return std::tie(a.category, a.name) < std::tie(b.category, b.name);
  });
  if (result.cases.empty())
    return step::status::failed(directory + ": holds no case (<category>/<case>/ with a source file)");
  return result;
}

std::string title_of(const std::string& source) {
  std::istringstream lines(source);
  for (std::string line; std::getline(lines, line);) {
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    if (line.compare(start, 2, "//") != 0 && line.compare(start, 2, "/*") != 0 &&
        line[start] != '*')
      break;  // code: the comment at the top is over
    std::string text = line.substr(start);
    // The first mark that fits is taken, so longer ones stand before their own beginnings: were
    // "//" tried first, "/// text" would keep a slash.
    for (const char* mark : {"///<", "//!", "///", "//", "/**", "/*!", "/*", "*"})
      if (text.rfind(mark, 0) == 0) {
        text.erase(0, std::char_traits<char>::length(mark));
        break;
      }
    if (std::size_t end = text.rfind("*/"); end != std::string::npos) text.erase(end);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    std::size_t first = text.find_first_not_of(" \t");
    text = first == std::string::npos ? "" : text.substr(first);
    if (text.rfind("Shows: ", 0) == 0) text.erase(0, 7);
    // The generator's own markup ("\file", "@brief" alone) says nothing of the case.
    if (text.empty() || ((text[0] == '\\' || text[0] == '@') && text.find(' ') == std::string::npos))
      continue;
    if ((text.rfind("\\brief ", 0) == 0 || text.rfind("@brief ", 0) == 0)) text.erase(0, 7);
    return text;
  }
  return "";
}

}  // namespace suite_cases
