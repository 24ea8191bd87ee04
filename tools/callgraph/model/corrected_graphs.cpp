/*
 * Turns the judge's true calls into lists of callees and callers per function, then walks them
 * from one function to build the graph that should be drawn. Drawing takes two passes: the first
 * picks nodes under the depth and node limits, the second joins the picked nodes and marks those
 * that lost a neighbour. Both read the lists in the judgement's order, which therefore fixes the
 * order of nodes and edges.
 */
#include "model/corrected_graphs.h"

#include <deque>
#include <limits>
#include <map>

namespace corrected_graphs {

calls::calls(const call_judge::judgement& j, std::size_t functions)
    : stands_for_(j.stands_for), callees_(functions), callers_(functions) {
  // Makes the table exactly `functions` long, because none() is its size: padded and clamped
  // entries then equal none().
  stands_for_.resize(functions, functions);
  for (std::size_t& s : stands_for_)
    if (s > functions) s = functions;
  for (const call_judge::judgement::documented_call& c : j.documented_calls) {
    if (c.caller >= functions || c.callee >= functions) continue;
    callees_[c.caller].push_back(c.callee);
    callers_[c.callee].push_back(c.caller);
  }
}

const std::vector<std::size_t>& calls::of(dot_graph::graph_kind kind, std::size_t function) const {
  static const std::vector<std::size_t> nothing;
  if (function >= callees_.size()) return nothing;
  return kind == dot_graph::graph_kind::call ? callees_[function] : callers_[function];
}

std::size_t calls::stand_in(std::size_t function) const {
  return function < stands_for_.size() ? stands_for_[function] : none();
}

graph draw(dot_graph::graph_kind kind, std::size_t root, const calls& by, const limits& within) {
  graph g;
  g.kind = kind;
  g.nodes.push_back(root);
  g.truncated.push_back(false);
  std::size_t start = by.stand_in(root);
  if (start == by.none()) return g;
  // Breadth first, each function as near as it is, while the nodes last.
  int depth = within.depth > 0 ? within.depth : std::numeric_limits<int>::max();
  std::size_t most =
      within.nodes > 0 ? static_cast<std::size_t>(within.nodes) : std::numeric_limits<std::size_t>::max();
  std::map<std::size_t, std::size_t> position = {{start, 0}};
  std::vector<int> distance = {0};
  std::deque<std::size_t> next = {start};
  while (!next.empty()) {
    std::size_t f = next.front();
    next.pop_front();
    int d = distance[position.at(f)];
    if (d >= depth) continue;
    for (std::size_t neighbour : by.of(kind, f)) {
      // The root counts towards `most`. With a limit of 2 and a root calling A and B, A gets
      // position 1 and B stays out of `position`, which is how the second pass finds the root
      // truncated.
      if (position.count(neighbour) || g.nodes.size() >= most) continue;
      position[neighbour] = g.nodes.size();
      g.nodes.push_back(neighbour);
      distance.push_back(d + 1);
      next.push_back(neighbour);
    }
  }
  g.truncated.assign(g.nodes.size(), false);
  for (std::size_t at = 0; at < g.nodes.size(); ++at) {
    std::size_t f = at == 0 ? start : g.nodes[at];
    for (std::size_t neighbour : by.of(kind, f)) {
      auto other = position.find(neighbour);
      if (other == position.end()) {
        g.truncated[at] = true;
        continue;
      }
      g.edges.push_back(kind == dot_graph::graph_kind::call ? std::make_pair(at, other->second)
                                                            : std::make_pair(other->second, at));
    }
  }
  return g;
}

}  // namespace corrected_graphs
