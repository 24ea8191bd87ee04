/*
 * Places each line of one text in another in three passes: anchors are chosen, equal neighbours
 * are joined to them, and what is left is estimated from the anchors around it. Places are counted
 * from 0 inside, with -1 for unmatched, and turned into line numbers from 1 only at the end.
 */
#include "base/line_map.h"

#include <algorithm>
#include <map>
#include <utility>

namespace line_map {

std::vector<int> map_lines(const std::vector<std::string>& from, const std::vector<std::string>& to) {
  std::size_t n = from.size(), m = to.size();
  // The lines that occur once in each, in `from`'s order.
  std::map<std::string, std::pair<int, int>> count;  // line -> (times in from, times in to)
  std::map<std::string, std::size_t> where_to;
  for (const std::string& line : from) ++count[line].first;
  for (std::size_t j = 0; j < m; ++j) {
    ++count[to[j]].second;
    where_to[to[j]] = j;
  }
  std::vector<std::pair<std::size_t, std::size_t>> unique;
  for (std::size_t i = 0; i < n; ++i)
    if (const auto& c = count[from[i]]; c.first == 1 && c.second == 1) unique.push_back({i, where_to[from[i]]});
  // The longest run of them whose places in `to` rise too.
  std::vector<std::size_t> tails, previous(unique.size(), unique.size()), tail_index;
  // tails[p] is the smallest place that ends a rising run of p + 1 anchors, and tail_index[p] is
  // the anchor there. Places 5, 1, 3 give tails 5, then 1, then 1 3: the run kept is 1, 3.
  for (std::size_t k = 0; k < unique.size(); ++k) {
    auto at = std::lower_bound(tails.begin(), tails.end(), unique[k].second);
    std::size_t position = static_cast<std::size_t>(at - tails.begin());
    if (at == tails.end()) {
      tails.push_back(unique[k].second);
      tail_index.push_back(k);
    } else {
      *at = unique[k].second;
      tail_index[position] = k;
    }
    if (position > 0) previous[k] = tail_index[position - 1];
  }
  std::vector<long> matched(n, -1);
  std::vector<bool> taken(m, false);
  // Walks the run from its last anchor back; unique.size() marks the end, and also the case of no
  // anchors.
  for (std::size_t k = tail_index.empty() ? unique.size() : tail_index.back(); k < unique.size();
       k = previous[k]) {
    matched[unique[k].first] = static_cast<long>(unique[k].second);
    taken[unique[k].second] = true;
  }
  // Equal neighbours of the anchors join them, forward then back.
  for (std::size_t i = 0; i + 1 < n; ++i)
    if (matched[i] >= 0 && matched[i + 1] < 0) {
      // A line joined here is itself an anchor for the next step, so a whole stretch of equal
      // lines follows one match.
      std::size_t j = static_cast<std::size_t>(matched[i]) + 1;
      if (j < m && !taken[j] && from[i + 1] == to[j]) matched[i + 1] = static_cast<long>(j), taken[j] = true;
    }
  for (std::size_t i = n; i-- > 1;)
    if (matched[i] > 0 && matched[i - 1] < 0) {
      // Place 0 is kept out by the test above: nothing precedes it, and the subtraction would
      // wrap.
      std::size_t j = static_cast<std::size_t>(matched[i]) - 1;
      if (!taken[j] && from[i - 1] == to[j]) matched[i - 1] = static_cast<long>(j), taken[j] = true;
    }
  std::vector<long> next(n + 1, static_cast<long>(m) - 1);  // the next matched line's place
  for (std::size_t i = n; i-- > 0;) next[i] = matched[i] >= 0 ? matched[i] : next[i + 1];
  std::vector<int> lines(n);
  long last_from = -1, last_to = -1;
  for (std::size_t i = 0; i < n; ++i) {
    if (matched[i] >= 0) {
      last_from = static_cast<long>(i);
      last_to = matched[i];
    }
    // From a, b, c, d to a, d: b and c are guessed at places 1 and 2, both held to d's place 1, so
    // the result is 1, 2, 2, 2. An empty `to` gives 1 throughout.
    long guess = matched[i] >= 0 ? matched[i] : std::min(last_to + (static_cast<long>(i) - last_from), next[i]);
    lines[i] = static_cast<int>(std::clamp<long>(guess, 0, m == 0 ? 0 : static_cast<long>(m) - 1)) + 1;
  }
  return lines;
}

}  // namespace line_map
