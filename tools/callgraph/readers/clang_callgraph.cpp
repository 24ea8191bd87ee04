#include "readers/clang_callgraph.h"

#include <sstream>

#include "base/name_brackets.h"

namespace clang_callgraph {

namespace {

// Accepts "operator" and "A::operator", whose next word is still to come, but not "myoperator".
bool ends_in_operator_word(const std::string& name) {
  return name.size() >= 8 && name.compare(name.size() - 8, 8, "operator") == 0 &&
         (name.size() == 8 || name[name.size() - 9] == ':');
}

}  // namespace

std::vector<std::string> split_names(const std::string& list) {
  std::vector<std::string> names;
  std::istringstream words(list);
  std::string word, name;
  while (words >> word) {
    name += (name.empty() ? "" : " ") + word;
    // "A<int, 2>::f" arrives as "A<int," and "2>::f"; the open bracket holds the first word back
    // until the second closes it.
    if (name_brackets::open_brackets(name) > 0 || ends_in_operator_word(name)) continue;
    names.push_back(name);
    name.clear();
  }
  if (!name.empty()) names.push_back(name);
  return names;
}

std::vector<named_graph::edge> read(const std::string& text) {
  std::vector<named_graph::edge> edges;
  std::istringstream lines(text);
  std::string line;
  const std::string function = "Function: ", calls = " calls:";
  while (std::getline(lines, line)) {
    std::size_t start = line.find(function);
    std::size_t middle = line.find(calls);
    if (start == std::string::npos || middle == std::string::npos || middle < start) continue;
    std::string caller = line.substr(start + function.size(), middle - start - function.size());
    if (caller == "< root >") continue;
    for (const std::string& callee : split_names(line.substr(middle + calls.size())))
      edges.push_back({{caller, "", 0}, {callee, "", 0}, "", 0, ""});
  }
  return edges;
}

}  // namespace clang_callgraph
