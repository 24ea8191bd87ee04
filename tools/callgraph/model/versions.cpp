/*
 * Adds up audit rows and finds the edges that several generators' runs judge differently. Summing
 * merges rows by configuration and graph, then works out the ratios. Comparing first gathers
 * verdicts per edge, one slot per run, then drops the edges whose slots agree and groups the rest
 * by their slots' wording and cause.
 */
#include "model/versions.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <tuple>

namespace versions {

std::string version_in(const std::string& generator) {
  // "doxygen 1.17.0", or a build's "doxygen 1.17.0 (a1b2c3)": the first word after the name.
  std::string rest = generator.rfind("doxygen ", 0) == 0 ? generator.substr(8) : generator;
  std::string first = rest.substr(0, rest.find(' '));
  return !first.empty() && std::isdigit(static_cast<unsigned char>(first[0])) ? first : generator;
}

std::vector<summary::row> summed(const std::vector<std::vector<summary::row>>& parts) {
  std::vector<summary::row> rows;
  for (const std::vector<summary::row>& part : parts)
    for (const summary::row& r : part) {
      auto at = std::find_if(rows.begin(), rows.end(), [&](const summary::row& x) {
        return x.configuration == r.configuration && x.graph == r.graph;
      });
      if (at == rows.end()) {
        rows.push_back(r);
        continue;
      }
      at->ran = at->ran || r.ran;
      at->functions += r.functions;
      at->graphs += r.graphs;
      at->drawn += r.drawn;
      at->missed += r.missed;
      at->no_graph += r.no_graph;
      at->reference += r.reference;
      at->invented += r.invented;
      at->not_judged += r.not_judged;
    }
  // Ratios come from the totals, not from averaging the parts: 1 drawn with 0 missed and 1 drawn
  // with 2 missed give a recall of 2 out of 4.
  for (summary::row& r : rows) {
    r.precision = summary::ratio(r.drawn, r.drawn + r.reference + r.invented);
    r.recall = summary::ratio(r.drawn, r.drawn + r.missed);
  }
  return rows;
}

std::vector<group> compare(const std::vector<run>& runs) {
  using key = std::tuple<std::string, std::string, std::string, std::string>;
  std::map<key, change> edges;
  std::map<std::string, std::size_t> ran;  // configuration -> how many runs ran it
  for (std::size_t i = 0; i < runs.size(); ++i)
    for (const report::row& row : runs[i].configurations) {
      if (!row.ran) continue;
      ++ran[row.configuration];
      for (const call_judge::edge& e : row.calls.edges) {
        std::string graph = dot_graph::name_of(e.graph);
        change& c = edges[key{row.configuration, graph, e.caller, e.callee}];
        // Empty verdicts mark an entry the map has just made; each run's slot starts as "not
        // drawn", so runs without this edge keep that.
        if (c.verdicts.empty()) {
          c = {row.configuration, graph, e.caller, e.callee,
               std::vector<std::string>(runs.size(), "not drawn"), ""};
        }
        c.verdicts[i] = call_judge::name_of(e.verdict);
        // The earliest run that has a cause to tell supplies it.
        if (c.cause.empty()) c.cause = call_judge::text_of(e.cause);
      }
    }
  std::map<std::pair<std::string, std::string>, group> groups;
  for (auto& entry : edges) {
    change& c = entry.second;
    // Without this, a configuration that one run left out would show its edges as "not drawn"
    // there, a difference no generator made.
    if (ran[c.configuration] != runs.size()) continue;
    if (std::all_of(c.verdicts.begin(), c.verdicts.end(),
                    [&](const std::string& v) { return v == c.verdicts.front(); }))
      continue;
    std::string described;
    for (std::size_t i = 0; i < runs.size(); ++i)
      described += (i ? ", " : "") + c.verdicts[i] + " in " + runs[i].version;
    group& g = groups[{described, c.cause}];
    g.described = described;
    g.cause = c.cause;
    g.edges.push_back(c);
  }
  std::vector<group> result;
  for (auto& [k, g] : groups) result.push_back(std::move(g));
  // Groups of equal size stay in the map's order, by description and then cause.
  std::stable_sort(result.begin(), result.end(),
                   [](const group& a, const group& b) { return a.edges.size() > b.edges.size(); });
  return result;
}

}  // namespace versions
