/*
 * Walks a two-level folder tree and turns each inner folder that directly holds a source file into
 * a case, titled from the comment that opens its first source file. The reader gathers and sorts a
 * folder's files before it asks for the title, and sorts the cases once the walk is over. A
 * missing folder, or a tree without cases, comes back as a failed status with an empty list.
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

suite read(const std::string& directory) {
  suite result;
  std::error_code failed;
  if (!fs::is_directory(directory, failed)) {
    result.status = step::status::failed(directory + ": no such folder");
    return result;
  }
  // The iterators' paths extend this one, so making it absolute makes each case's directory and
  // units absolute too.
  fs::path top = fs::absolute(directory, failed).lexically_normal();
  for (const auto& category : fs::directory_iterator(top, failed)) {
    if (!category.is_directory(failed)) continue;
    for (const auto& folder : fs::directory_iterator(category.path(), failed)) {
      if (!folder.is_directory(failed)) continue;
      case_folder c{category.path().filename().string(), folder.path().filename().string(),
                    folder.path().string(), {}, {}, ""};
      for (const auto& file : fs::directory_iterator(folder.path(), failed)) {
        if (!file.is_regular_file(failed)) continue;
        c.files.push_back(file.path().filename().string());
        if (source_files::is_source(file.path()))
          c.units.push_back(file.path().string());
      }
      if (c.units.empty()) continue;
      // Directory iteration has no set order; sorting makes units.front(), which gives the title,
      // the same file on each run.
      std::sort(c.files.begin(), c.files.end());
      std::sort(c.units.begin(), c.units.end());
      c.shows = title_of(file_text(c.units.front()));
      result.cases.push_back(std::move(c));
    }
  }
  std::sort(result.cases.begin(), result.cases.end(), [](const case_folder& a, const case_folder& b) {
    return std::tie(a.category, a.name) < std::tie(b.category, b.name);
  });
  if (result.cases.empty()) result.status = step::status::failed(directory + ": holds no case (<category>/<case>/ with a source file)");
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
    // Longer marks stand before their own beginnings: were "//" tried first, "/// Shows: a" would
    // keep a slash and its "Shows: " would not be found.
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
    // A command followed by text gets this far, as the check above skips only those without a
    // space: "\brief Calls a base" gives "Calls a base".
    if ((text.rfind("\\brief ", 0) == 0 || text.rfind("@brief ", 0) == 0)) text.erase(0, 7);
    return text;
  }
  return "";
}

}  // namespace suite_cases
