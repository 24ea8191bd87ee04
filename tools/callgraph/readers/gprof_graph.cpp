#include "readers/gprof_graph.h"

#include <sstream>

namespace gprof_graph {

namespace {

// The name on a line of the graph: after the figures, before the closing " [index]" (and a
// cycle's " <cycle 1>").
std::string name_on(const std::string& line) {
  std::string rest = line;
  if (!rest.empty() && rest.find_first_not_of(' ') != std::string::npos &&
      rest[rest.find_first_not_of(' ')] == '[')
    rest = rest.substr(rest.find(']') + 1);
  std::size_t index = rest.rfind(" [");
  if (index != std::string::npos && rest.back() == ']') rest = rest.substr(0, index);
  std::size_t cycle = rest.rfind(" <cycle");
  if (cycle != std::string::npos) rest = rest.substr(0, cycle);
  std::istringstream words(rest);
  std::string word;
  std::size_t at = 0;
  // Figures are digits, points, slashes and pluses.
  while (words >> word && word.find_first_not_of("0123456789./+") == std::string::npos)
    at = static_cast<std::size_t>(words.tellg());
  std::size_t start = rest.find_first_not_of(' ', at);
  return start == std::string::npos ? "" : rest.substr(start);
}

}  // namespace

std::vector<named_graph::edge> read(const std::string& text) {
  std::vector<named_graph::edge> edges;
  std::istringstream lines(text);
  std::string line;
  bool in_graph = false;
  std::string primary;
  std::vector<std::string> parents;  // the block's lines above its own: its callers
  while (std::getline(lines, line)) {
    if (line.rfind("index ", 0) == 0) {
      in_graph = true;
      continue;
    }
    if (!in_graph) continue;
    if (line.rfind("-----", 0) == 0) {
      primary.clear();
      parents.clear();
      continue;
    }
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    if (line[0] == '[') {
      primary = name_on(line);
      // A caller that is never called itself (main) has no block of its own.
      for (const std::string& p : parents) edges.push_back({{p, "", 0}, {primary, "", 0}, "", 0, ""});
      continue;
    }
    if (line.find("Index by function name") != std::string::npos) break;
    std::string name = name_on(line);
    if (name.empty() || name == "<spontaneous>") continue;
    if (primary.empty())
      parents.push_back(name);
    else
      edges.push_back({{primary, "", 0}, {name, "", 0}, "", 0, ""});
  }
  return edges;
}

}  // namespace gprof_graph
