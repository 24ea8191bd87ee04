/*
 * Sums the cases' verdicts into one row per category and configuration. Rows stand in the order
 * their pair first comes up, and the ratios are made last, once the counts are complete.
 */
#include "model/suite.h"

#include <map>

#include "model/summary.h"

namespace suite {

using call_judge::edge_verdict;

bool differs(const report::row& row) {
  // A row that did not run is not differing, though categories_of still counts it among the cases.
  if (!row.ran) return false;
  for (const call_judge::edge& e : row.calls.edges)
    if (e.verdict == edge_verdict::missed || e.verdict == edge_verdict::no_graph ||
        e.verdict == edge_verdict::reference || e.verdict == edge_verdict::invented)
      return true;
  return false;
}

std::vector<category_row> categories_of(const std::vector<case_result>& results,
                                        const std::vector<std::string>& configurations) {
  std::vector<category_row> rows;
  // Indices into rows, not pointers: push_back may move the rows.
  std::map<std::pair<std::string, std::string>, std::size_t> at;
  // A case's rows and the configurations are paired by position; what either has beyond the other
  // is ignored.
  for (const case_result& r : results)
    for (std::size_t i = 0; i < r.rows.size() && i < configurations.size(); ++i) {
      auto key = std::make_pair(r.folder->category, configurations[i]);
      auto found = at.find(key);
      if (found == at.end()) {
        found = at.emplace(key, rows.size()).first;
        category_row fresh;
        fresh.category = r.folder->category;
        fresh.configuration = configurations[i];
        rows.push_back(fresh);
      }
      category_row& c = rows[found->second];
      ++c.cases;
      c.differing += differs(r.rows[i]);
      for (const call_judge::edge& e : r.rows[i].calls.edges) {
        switch (e.verdict) {
          case edge_verdict::drawn: ++c.drawn; break;
          case edge_verdict::missed: ++c.missed; break;
          case edge_verdict::no_graph: ++c.no_graph; break;
          case edge_verdict::reference: ++c.reference; break;
          case edge_verdict::invented: ++c.invented; break;
          case edge_verdict::not_judged: break;
        }
      }
    }
  // Ratios of the sums, not means of the cases' ratios: 1 of 1 and 1 of 3 calls drawn give a
  // recall of 2/4, "0.500".
  for (category_row& c : rows) {
    c.precision = summary::ratio(c.drawn, c.drawn + c.reference + c.invented);
    c.recall = summary::ratio(c.drawn, c.drawn + c.missed);
  }
  return rows;
}

}  // namespace suite
