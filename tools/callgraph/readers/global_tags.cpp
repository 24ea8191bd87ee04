/*
 * Builds call edges from two lists of tags by comparing line ranges. Definitions go first: each
 * one that looks like a function has its source scanned for the closing brace, which gives a body
 * with a first and last line. References are then matched by name against the functions found and
 * placed in the tightest body around them in the same file. The source text comes through a
 * callback, asked once per file.
 */
#include "readers/global_tags.h"

#include <map>
#include <set>
#include <sstream>

namespace global_tags {

namespace {

struct body {
  std::string name;
  int first = 0, last = 0;  // the definition's line and the line of its closing brace
};

// The line of the brace that closes the body starting after `name` on line `line` (1-based), or 0
// where a ';' comes first (a declaration) or no body follows. Strings, characters and comments
// are skipped.
int body_end(const std::vector<std::string>& lines, int line, const std::string& name) {
  int depth = 0;
  bool opened = false, block_comment = false;
  for (std::size_t l = static_cast<std::size_t>(line - 1); l < lines.size(); ++l) {
    const std::string& s = lines[l];
    std::size_t i = 0;
    if (l == static_cast<std::size_t>(line - 1)) {
      std::size_t at = s.find(name);
      // Starting behind the name keeps anything before it on the line from being taken for the
      // body.
      i = at == std::string::npos ? 0 : at + name.size();
    }
    for (; i < s.size(); ++i) {
      char c = s[i];
      if (block_comment) {
        if (c == '*' && i + 1 < s.size() && s[i + 1] == '/') block_comment = false, ++i;
        continue;
      }
      if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') break;
      if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
        block_comment = true;
        ++i;
      } else if (c == '"' || c == '\'') {
        // An escaped character is stepped over, so \" does not close the literal. The scan stops
        // at the line's end; unlike block_comment, an open literal does not carry over to the next
        // line.
        for (++i; i < s.size() && s[i] != c; ++i)
          if (s[i] == '\\') ++i;
      } else if (c == '{') {
        ++depth;
        opened = true;
      } else if (c == '}') {
        if (--depth == 0 && opened) return static_cast<int>(l + 1);
      } else if (c == ';' && !opened) {
        // Once a brace has opened, semicolons are ordinary statements and are ignored.
        return 0;
      }
    }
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
    // The entry is made even when the file yields no lines, so an unreadable file is not asked for
    // again.
    auto [text, fresh] = texts.try_emplace(d.file);
    if (fresh) text->second = lines(d.file);
    int last = body_end(text->second, d.line, d.name);
    if (last == 0) continue;
    bodies[d.file].push_back({d.name, d.line, last});
    functions.insert(d.name);
  }
  std::vector<named_graph::edge> found;
  for (const tag& r : references) {
    // This needs the loop above to have finished, since a function may be used before its
    // definition is listed. Names without a body found there, such as library functions, give no
    // edge.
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
    // The match is by name alone, so the callee gets no file or line.
    e.callee.name = r.name;
    e.site_file = r.file;
    e.site_line = r.line;
    found.push_back(std::move(e));
  }
  return found;
}

}  // namespace global_tags
