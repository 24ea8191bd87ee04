#include "readers/global_tags.h"

#include <map>
#include <set>
#include <sstream>
#include <string_view>

#include "base/source_tokens.h"

namespace global_tags {

namespace {

struct body {
  std::string name;
  int first = 0, last = 0;  // the definition's line and the line of its closing brace
};

// The line of the brace that closes the body starting after `name` on line `line` (1-based), or 0
// where a ';' comes first (a declaration) or no body follows. `code` is a code view
// (source_tokens::code_lines): literals and comments are blanks.
int body_end(const std::vector<std::string>& code, int line, const std::string& name) {
  source_tokens::nesting braces('{', '}');
  for (std::size_t l = static_cast<std::size_t>(line - 1); l < code.size(); ++l) {
    std::string_view s = code[l];
    if (l == static_cast<std::size_t>(line - 1)) {
      std::size_t at = s.find(name);
      s.remove_prefix(at == std::string_view::npos ? 0 : at + name.size());
    }
    if (!braces.opened()) {
      std::size_t semicolon = s.find(';');
      if (semicolon != std::string_view::npos && semicolon < s.find('{')) return 0;
    }
    if (braces.over(s) != std::string_view::npos) return static_cast<int>(l + 1);
  }
  return 0;
}

bool names_a_function(const tag& t) {
  std::size_t at = t.text.find(t.name);
  if (at == std::string::npos) return false;
  // Blanks may stand before the parenthesis: "void run (int x)" passes, "int count = 0;" does not.
  std::size_t after = t.text.find_first_not_of(' ', at + t.name.size());
  return after != std::string::npos && t.text[after] == '(';
}

}  // namespace

std::vector<tag> read(const std::string& text) {
  std::vector<tag> tags;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    tag t;
    // A line without a name, a number and a file in that order is skipped; the remainder, less its
    // leading spaces, is the source text.
    if (!(fields >> t.name >> t.line >> t.file)) continue;
    std::getline(fields, t.text);
    std::size_t start = t.text.find_first_not_of(' ');
    t.text = start == std::string::npos ? "" : t.text.substr(start);
    tags.push_back(t);
  }
  return tags;
}

std::vector<named_graph::edge> edges(const std::vector<tag>& definitions,
                                     const std::vector<tag>& references, const source_lines& lines) {
  std::map<std::string, std::vector<body>> bodies;  // by file
  std::set<std::string> functions;
  std::map<std::string, std::vector<std::string>> texts;
  for (const tag& d : definitions) {
    if (!names_a_function(d)) continue;
    auto [text, fresh] = texts.try_emplace(d.file);
    if (fresh) text->second = source_tokens::code_lines(lines(d.file));
    int last = body_end(text->second, d.line, d.name);
    if (last == 0) continue;
    bodies[d.file].push_back({d.name, d.line, last});
    functions.insert(d.name);
  }
  std::vector<named_graph::edge> found;
  for (const tag& r : references) {
    if (!functions.count(r.name)) continue;
    // The innermost body that holds the reference: a local class's member inside a function.
    const body* enclosing = nullptr;
    for (const body& b : bodies[r.file])
      if (b.first <= r.line && r.line <= b.last &&
          (!enclosing || b.first > enclosing->first))
        enclosing = &b;
    if (!enclosing) continue;
    named_graph::edge e;
    e.caller = {enclosing->name, r.file, enclosing->first};
    e.callee.name = r.name;
    e.site_file = r.file;
    e.site_line = r.line;
    found.push_back(std::move(e));
  }
  return found;
}

}  // namespace global_tags
