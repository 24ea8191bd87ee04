#include "readers/suite_cases.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "readers/file_text.h"

namespace suite_cases {

namespace fs = std::filesystem;

suite read(const std::string& directory) {
  suite result;
  std::error_code failed;
  if (!fs::is_directory(directory, failed)) {
    result.error = directory + ": no such folder";
    return result;
  }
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
        std::string extension = file.path().extension().string();
        if (extension == ".cpp" || extension == ".cc" || extension == ".c")
          c.units.push_back(file.path().string());
      }
      if (c.units.empty()) continue;
      std::sort(c.files.begin(), c.files.end());
      std::sort(c.units.begin(), c.units.end());
      std::istringstream first(file_text(c.units.front()));
      std::getline(first, c.shows);
      for (const char* mark : {"// Shows: ", "// ", "/* "})
        if (c.shows.rfind(mark, 0) == 0) {
          c.shows.erase(0, std::char_traits<char>::length(mark));
          break;
        }
      result.cases.push_back(std::move(c));
    }
  }
  std::sort(result.cases.begin(), result.cases.end(), [](const case_folder& a, const case_folder& b) {
    return std::tie(a.category, a.name) < std::tie(b.category, b.name);
  });
  if (result.cases.empty()) result.error = directory + ": holds no case (<category>/<case>/ with a source file)";
  return result;
}

}  // namespace suite_cases
