/*
 * Parses NAME = VALUE text into settings and writes single values back in the same syntax.
 * logical_lines first joins continued lines; read then splits each at its first equals sign,
 * checks the name and passes the rest to split_values. The first line that breaks the syntax ends
 * the reading with its number. variables_of goes over the same joined lines but passes over those
 * without an equals sign, as it looks only for $(NAME) marks.
 */
#include "readers/doxyfile_settings.h"

#include <algorithm>
#include <cctype>

namespace doxyfile_settings {

namespace {

bool setting_name(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// The values of one setting's text: blank-separated words, a quoted one taken whole with \" and
// \\ inside it.
bool split_values(const std::string& text, std::vector<std::string>& out) {
  std::string word;
  bool in_word = false, quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
        word += text[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        word += c;
      }
    } else if (c == '"') {
      // Marks a word as begun even if nothing follows, so "" gives one empty value. Quotes may
      // also open in mid-word: a"b c" gives the single value ab c.
      quoted = in_word = true;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      if (in_word) out.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (quoted) return false;
  if (in_word) out.push_back(word);
  return true;
}

// Each line of `text` with the lines a backslash continues it onto, and its number.
std::vector<std::pair<std::size_t, std::string>> logical_lines(const std::string& text) {
  std::vector<std::string> lines;
  // Runs once more when `begin` equals the size, so empty text and text ending in a newline give a
  // last empty line, which both callers skip.
  for (std::size_t begin = 0; begin <= text.size();) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  std::vector<std::pair<std::size_t, std::string>> joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    std::size_t number = i + 1;
    // A line ending in a backslash goes on with the next one.
    while (!line.empty() && line.back() == '\\' && i + 1 < lines.size()) {
      line.pop_back();
      line += " " + lines[++i];
    }
    joined.emplace_back(number, line);
  }
  return joined;
}

}  // namespace

std::vector<std::string> variables_of(const std::string& text, const std::string& setting) {
  std::vector<std::string> names;
  for (const auto& [number, line] : logical_lines(text)) {
    (void)number;
    std::size_t start = line.find_first_not_of(" \t\r"), equals = line.find('=');
    if (start == std::string::npos || line[start] == '#' || equals == std::string::npos) continue;
    std::string name = line.substr(start, equals - start);
    while (!name.empty() && (name.back() == '+' || std::isspace(static_cast<unsigned char>(name.back()))))
      name.pop_back();
    if (name != setting) continue;
    for (std::size_t at = line.find("$(", equals); at != std::string::npos; at = line.find("$(", at + 2)) {
      std::size_t close = line.find(')', at);
      if (close == std::string::npos) break;
      std::string variable = line.substr(at + 2, close - at - 2);
      if (std::find(names.begin(), names.end(), variable) == names.end()) names.push_back(variable);
    }
  }
  return names;
}

step::result<doxyfile> read(const std::string& text) {
  doxyfile result;
  for (const auto& [number, line] : logical_lines(text)) {
    std::size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    std::size_t equals = line.find('=', start);
    if (equals == std::string::npos) {
      return step::status::failed(std::to_string(number) + ": no NAME = VALUE");
    }
    bool adds = equals > start && line[equals - 1] == '+';
    std::string name = line.substr(start, (adds ? equals - 1 : equals) - start);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
    if (!setting_name(name)) {
      return step::status::failed(std::to_string(number) + ": not a setting's name: " + name);
    }
    std::vector<std::string> values;
    if (!split_values(line.substr(equals + 1), values)) {
      return step::status::failed(std::to_string(number) + ": " + name + ": a quote is not closed");
    }
    // Must come before settings[name] below, which creates the entry and would make the name look
    // already seen.
    if (!result.settings.count(name)) result.order.push_back(name);
    std::vector<std::string>& into = result.settings[name];
    // A plain = discards earlier values but not the place in `order`: "A = x" and "A += y" give x
    // and y, and a following "A = z" leaves z alone.
    if (!adds) into.clear();
    into.insert(into.end(), values.begin(), values.end());
  }
  return result;
}

std::string first(const values& v, const std::string& name, const std::string& otherwise) {
  auto found = v.find(name);
  // A setting with nothing after its equals sign has an empty list and counts as having no value;
  // one given as "" holds an empty string, which is returned.
  return found == v.end() || found->second.empty() ? otherwise : found->second.front();
}

std::string quoted(const std::string& value) {
  // The empty string is quoted too, or it would vanish on reading back. a"b becomes "a\"b", which
  // split_values turns into a"b again.
  if (!value.empty() && value.find_first_of(" \t\"\\#,") == std::string::npos) return value;
  std::string text = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') text += '\\';
    text += c;
  }
  return text + "\"";
}

}  // namespace doxyfile_settings
