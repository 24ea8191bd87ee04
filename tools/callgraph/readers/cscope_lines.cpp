/*
 * Both readers parse the answer with matches() and differ only in which end of the edge the
 * queried name takes. An answer line gives just the other function, so the caller has to pass the
 * name in. File and line go on the edge as the place of the call, not on its ends.
 */
#include "readers/cscope_lines.h"

#include <sstream>

namespace cscope_lines {

namespace {

struct match {
  std::string file, function;
  int line = 0;
};

std::vector<match> matches(const std::string& text) {
  std::vector<match> found;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    match m;
    std::string number;
    // The source text after the number is left unread.
    if (!(fields >> m.file >> m.function >> number)) continue;
    // Drops lines that are no match, and leaves atoi nothing but digits.
    if (number.find_first_not_of("0123456789") != std::string::npos) continue;
    m.line = std::atoi(number.c_str());
    found.push_back(m);
  }
  return found;
}

}  // namespace

std::vector<named_graph::edge> read_called(const std::string& name, const std::string& text) {
  std::vector<named_graph::edge> edges;
  for (const match& m : matches(text))
    edges.push_back({{name, "", 0}, {m.function, "", 0}, m.file, m.line, ""});
  return edges;
}

std::vector<named_graph::edge> read_calling(const std::string& name, const std::string& text) {
  std::vector<named_graph::edge> edges;
  for (const match& m : matches(text))
    edges.push_back({{m.function, "", 0}, {name, "", 0}, m.file, m.line, ""});
  return edges;
}

}  // namespace cscope_lines
