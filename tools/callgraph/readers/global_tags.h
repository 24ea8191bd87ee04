// Reader of GNU Global's cross-reference lines (global -x: "name line file text") and the call
// graph they make: each reference to a function is placed in the function whose body encloses
// it, both as Global's own definitions give them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/named_graph.h"

namespace global_tags {

struct tag {
  std::string name;
  int line = 0;
  std::string file;
  std::string text;  // the source line
};

std::vector<tag> read(const std::string& text);

// The source lines of a file Global names, as it names it; empty where it cannot be read.
using source_lines = std::function<std::vector<std::string>(const std::string& file)>;

// A definition is a function's where its line names it before a parenthesis and a body in
// braces follows; its body ends at the brace that closes it. Every reference to a function,
// inside a function's body, is an edge from that function at the reference's place.
std::vector<named_graph::edge> edges(const std::vector<tag>& definitions,
                                     const std::vector<tag>& references, const source_lines& lines);

}  // namespace global_tags
