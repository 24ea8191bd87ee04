#include "readers/preprocessed_lines.h"

#include <cctype>
#include <filesystem>

namespace preprocessed_lines {

namespace {

namespace fs = std::filesystem;

// A line marker, "# 12 \"src/a.cpp\" 2": its line number and file; false for any other line.
bool marker(const std::string& text, std::size_t begin, std::size_t end, int& line,
            std::string& file) {
  if (end - begin < 5 || text[begin] != '#' || text[begin + 1] != ' ' ||
      !std::isdigit(static_cast<unsigned char>(text[begin + 2])))
    return false;
  std::size_t at = begin + 2;
  line = 0;
  while (at < end && std::isdigit(static_cast<unsigned char>(text[at])))
    line = line * 10 + (text[at++] - '0');
  if (at + 1 >= end || text[at] != ' ' || text[at + 1] != '"') return false;
  file.clear();
  for (at += 2; at < end && text[at] != '"'; ++at) {
    if (text[at] == '\\' && at + 1 < end) ++at;
    file += text[at];
  }
  return at < end;
}

}  // namespace

kept_lines read(const std::string& text, const std::string& directory,
                const std::function<bool(const std::string&)>& wanted) {
  kept_lines kept;
  std::map<std::string, std::vector<bool>*> resolved;  // a marker's name to its file's lines
  std::vector<bool>* current = nullptr;
  int line = 0;
  for (std::size_t begin = 0; begin < text.size();) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    int marked = 0;
    std::string file;
    if (marker(text, begin, end, marked, file)) {
      auto found = resolved.find(file);
      if (found == resolved.end()) {
        fs::path p(file);
        if (p.is_relative()) p = fs::path(directory) / p;
        std::string absolute = p.lexically_normal().string();
        found = resolved.emplace(file, file.empty() || file[0] == '<' || !wanted(absolute)
                                           ? nullptr
                                           : &kept[absolute]).first;
      }
      current = found->second;
      line = marked;
    } else {
      if (current) {
        bool code = false;
        for (std::size_t i = begin; i < end && !code; ++i) code = !std::isspace(static_cast<unsigned char>(text[i]));
        if (code) {
          if (current->size() <= static_cast<std::size_t>(line)) current->resize(static_cast<std::size_t>(line) + 1);
          (*current)[static_cast<std::size_t>(line)] = true;
        }
      }
      ++line;
    }
    begin = end + 1;
  }
  return kept;
}

}  // namespace preprocessed_lines
