// Pictures of what a graph gets wrong: each function's own call or caller graph as the generator
// drew it, with the true calls it left out added dashed, the edges that are no call red and the
// addresses taken orange, in the generator's look, for graphviz to draw.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/call_judge.h"
#include "readers/dot_graph.h"

namespace wrong_pictures {

struct picture {
  dot_graph::graph_kind kind;
  std::string function;          // the graph's own, as the tables name it
  call_judge::edge_cause cause;  // the cause most of its wrong edges have
  std::size_t wrong = 0;         // its edges missed, referenced or invented
  std::string source;            // the graph source
};

// The pictures of the functions whose own graph has an edge missed, referenced or invented: at
// most `most`, those with the most such edges first.
std::vector<picture> pictures_of(const call_judge::judgement& j, std::size_t most);

// What the colours and lines of the pictures say, as a paragraph of HTML.
std::string legend_html();

}  // namespace wrong_pictures
