#include "readers/cflow_tree.h"

#include <sstream>

namespace cflow_tree {

namespace {

// "    ZIB() <]void ZIB () at upper.cpp:26> (R):" -> ZIB, upper.cpp, 26.
named_graph::end end_of(const std::string& line, std::size_t indent) {
  named_graph::end e;
  std::string rest = line.substr(indent);
  std::size_t open = rest.find("()");
  e.name = rest.substr(0, open == std::string::npos ? rest.find(' ') : open);
  std::size_t at = rest.rfind(" at ");
  std::size_t close = rest.rfind('>');
  if (at != std::string::npos && close != std::string::npos && close > at) {
    std::string place = rest.substr(at + 4, close - at - 4);
    std::size_t colon = place.rfind(':');
    if (colon != std::string::npos) {
      e.file = place.substr(0, colon);
      e.line = std::atoi(place.c_str() + colon + 1);
    }
  }
  return e;
}

}  // namespace

std::vector<named_graph::edge> read(const std::string& text) {
  std::vector<named_graph::edge> edges;
  std::vector<named_graph::end> path;  // the chain from the left margin down to the last line
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos || line.find("()", indent) == std::string::npos) continue;
    std::size_t level = indent / 4;
    if (level > path.size()) continue;  // not cflow's tree
    path.resize(level);
    named_graph::end e = end_of(line, indent);
    if (level > 0) {
      // A function defined elsewhere is printed with where only at its first appearance.
      named_graph::edge edge{path.back(), e, "", 0, ""};
      edges.push_back(edge);
    }
    path.push_back(e);
  }
  return edges;
}

}  // namespace cflow_tree
