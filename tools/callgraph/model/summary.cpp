/*
 * Flattens a report into two rows for each configuration, its call graphs first and its caller
 * graphs second. A configuration that did not run still gets both rows, with counts of 0 and empty
 * ratios.
 */
#include "model/summary.h"

#include <cstdio>

namespace summary {

// Empty text keeps "nothing to divide by" apart from a true "0.000". The casts avoid integer
// division: 2 of 3 gives "0.667", not 0.
std::string ratio(std::size_t part, std::size_t whole) {
  if (whole == 0) return "";
  char text[16];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(part) / static_cast<double>(whole));
  return text;
}

std::vector<row> rows_of(const report::row& configuration, std::size_t truth_functions) {
  using call_judge::edge_verdict;
  std::vector<row> rows;
  for (const auto& kind :
       {std::pair{"call", &configuration.calls.call}, std::pair{"caller", &configuration.calls.caller}}) {
    const char* graph = kind.first;
    const call_judge::counts* counts = kind.second;
    row s;
    s.configuration = configuration.configuration;
    s.graph = graph;
    s.ran = configuration.ran;
    // A run judged by a wider truth (given more files) counts its functions.
    s.functions = configuration.ran && counts->functions > 0 ? counts->functions : truth_functions;
    if (configuration.ran) {
      auto n = [&](edge_verdict v) {
        // A verdict without an entry in the map counts as 0.
        auto found = counts->edges.find(v);
        return found == counts->edges.end() ? std::size_t{0} : found->second;
      };
      s.graphs = counts->graphs;
      s.drawn = n(edge_verdict::drawn);
      s.missed = n(edge_verdict::missed);
      s.no_graph = n(edge_verdict::no_graph);
      s.reference = n(edge_verdict::reference);
      s.invented = n(edge_verdict::invented);
      s.not_judged = n(edge_verdict::not_judged);
      // With 8 drawn, 1 reference, 1 invented and 4 missed, precision is 8/10, "0.800", and recall
      // 8/12, "0.667". Edges under no_graph or not_judged enter neither ratio.
      s.precision = ratio(s.drawn, s.drawn + s.reference + s.invented);
      s.recall = ratio(s.drawn, s.drawn + s.missed);
    }
    rows.push_back(s);
  }
  return rows;
}

std::vector<row> rows_of(const report::report& r) {
  std::vector<row> rows;
  for (const report::row& configuration : r.rows) {
    std::vector<row> own = rows_of(configuration, r.truth.functions.size());
    rows.insert(rows.end(), own.begin(), own.end());
  }
  return rows;
}

}  // namespace summary
