#include "readers/preprocessed_lines.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "base/paths.h"

namespace preprocessed_lines {

namespace {

// A line marker, "# 12 \"src/a.cpp\" 2": its line number and file; false for any other line.
// After a group it left out, GCC writes the marker where the group's #if was written, indented
// as it was ("\t# 12 ...").
bool marker(const std::string& text, std::size_t begin, std::size_t end, int& line,
            std::string& file, bool* returned = nullptr) {
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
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
  // The flags after the name: 2 where it comes back from a file it included.
  if (returned) *returned = text.substr(at, end - at).find(" 2") != std::string::npos;
  return at < end;
}

// "#include <vector>", "  #  include_next \"a.h\"", "#import ...".
bool includes(std::string_view line) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string_view::npos || line[at] != '#') return false;
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string_view::npos) return false;
  return line.substr(at).starts_with("include") || line.substr(at).starts_with("import");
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
        std::string absolute = paths::absolute_in(file, directory);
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

std::string own_text(const std::string& text, const std::string& file, const std::string& original) {
  std::vector<std::string_view> lines = {{}};  // of the original, from line 1
  for (std::size_t begin = 0; begin < original.size();) {
    std::size_t end = std::min(original.find('\n', begin), original.size());
    lines.push_back(std::string_view(original).substr(begin, end - begin));
    begin = end + 1;
  }
  std::string own;
  bool in_own = false;
  for (std::size_t begin = 0; begin < text.size();) {
    std::size_t end = std::min(text.find('\n', begin), text.size());
    int marked = 0;
    std::string name;
    bool returned = false;
    if (marker(text, begin, end, marked, name, &returned)) {
      in_own = name == file;
      // Back from an included file: the line before the marker's is the one that included it.
      if (in_own && returned) {
        std::size_t directive = static_cast<std::size_t>(marked) - 1;
        if (marked < 2 || directive >= lines.size() || !includes(lines[directive])) return "";
        own += lines[directive];
        own += '\n';
      }
    } else if (in_own) {
      own.append(text, begin, end - begin);
      own += '\n';
    }
    begin = end + 1;
  }
  return own;
}

}  // namespace preprocessed_lines
