// The call and caller graphs a documentation should have drawn: the true calls between the
// functions it documents, cut at the generator's own limits the way it cuts its graphs.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "model/call_judge.h"
#include "readers/dot_graph.h"

namespace corrected_graphs {

// MAX_DOT_GRAPH_DEPTH (0: no limit) and DOT_GRAPH_MAX_NODES.
struct limits {
  int depth = 0;
  int nodes = 50;
};

struct graph {
  dot_graph::graph_kind kind;
  // Documented functions, by index: the graph's own first, then breadth first from it.
  std::vector<std::size_t> nodes;
  // Per node: some of its calls (callers, for a caller graph) were cut by a limit.
  std::vector<bool> truncated;
  // Positions in `nodes`, each from the caller to the callee, in the order the code makes them.
  std::vector<std::pair<std::size_t, std::size_t>> edges;
  // A graph of its own function alone, which the generator does not draw.
  bool trivial() const { return edges.empty(); }
};

// Each function's calls and callers, among those that stand for the others.
class calls {
 public:
  calls() = default;
  calls(const call_judge::judgement& j, std::size_t functions);
  const std::vector<std::size_t>& of(dot_graph::graph_kind kind, std::size_t function) const;
  // The function that stands for `function` on every graph; none() where it stands for none.
  std::size_t stand_in(std::size_t function) const;
  std::size_t none() const { return stands_for_.size(); }

 private:
  std::vector<std::size_t> stands_for_;
  std::vector<std::vector<std::size_t>> callees_, callers_;
};

// The graph of `kind` of documented function `root`: every function the true calls reach, as
// near as it is, while the limits allow; a node with a neighbour left out is truncated.
graph draw(dot_graph::graph_kind kind, std::size_t root, const calls& by, const limits& within);

}  // namespace corrected_graphs
