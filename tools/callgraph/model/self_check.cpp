/*
 * Looks for contradictions in a judgement and takes the edges they name out of its counts. The
 * three tests behind check only read the judgement and append to one list of faults; set_apart
 * then removes edges and recounts. The two halves are joined by text alone: a fault holds its
 * edges as strings made by named, and an edge is removed when named gives the same string for it.
 */
#include "model/self_check.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace self_check {

namespace {

using call_judge::edge;
using call_judge::edge_verdict;
using dot_graph::graph_kind;

const char* kind_name(graph_kind k) { return k == graph_kind::call ? "call graph" : "caller graph"; }

// This text is the key by which set_apart finds an edge again, so a change of format has to reach
// faults and edges alike. A call edge from "f" to "g" gives "call graph: f -> g".
std::string named(graph_kind k, const std::string& caller, const std::string& callee) {
  return std::string(kind_name(k)) + ": " + caller + " -> " + callee;
}

std::string named(const edge& e) { return named(e.graph, e.caller, e.callee); }

bool stands_for_true_calls(edge_verdict v) {
  return v == edge_verdict::drawn || v == edge_verdict::missed || v == edge_verdict::no_graph;
}

void one_verdict_each(const call_judge::judgement& j, std::vector<fault>& found) {
  std::map<std::tuple<graph_kind, std::string, std::string>, std::set<edge_verdict>> verdicts;
  // An edge not judged has no verdict: a function the compiler has none of may share its name
  // with one it has (the other branch of an #if).
  for (const edge& e : j.edges)
    if (e.verdict != edge_verdict::not_judged) verdicts[{e.graph, e.caller, e.callee}].insert(e.verdict);
  // One fault gathers every edge with this trouble; said[i] holds the verdicts of edges[i], so the
  // two lists must grow together.
  fault f{"an edge has two verdicts", {}, {}};
  for (const auto& [key, given] : verdicts) {
    // The verdicts are a set, so the same verdict given twice to an edge counts once and is no
    // contradiction.
    if (given.size() < 2) continue;
    f.edges.push_back(named(std::get<0>(key), std::get<1>(key), std::get<2>(key)));
    std::string said;
    for (edge_verdict v : given) said += (said.empty() ? "" : ", ") + std::string(call_judge::name_of(v));
    f.said.push_back(said);
  }
  if (!f.edges.empty()) found.push_back(f);
}

void true_calls_each_once(const call_judge::judgement& j, const truth::program& truth, std::vector<fault>& found) {
  // Being a set of pairs, this holds a caller and callee once however many call sites join them:
  // three calls of g in f are one true call here.
  std::set<std::pair<std::size_t, std::size_t>> direct;
  for (const truth::call& c : truth.calls)
    if (c.kind == truth::call_kind::direct) direct.insert({c.caller, c.callee});
  std::vector<std::string> names = truth::shown_names(truth);
  for (graph_kind k : {graph_kind::call, graph_kind::caller}) {
    std::size_t accounted = 0;
    std::set<std::pair<std::string, std::string>> named_pairs;
    for (const edge& e : j.edges)
      if (e.graph == k && stands_for_true_calls(e.verdict)) {
        // Each edge adds the number of true calls it stands for, not 1. Edges standing for 2, 1
        // and 1 account for 4; against 5 direct pairs that is a fault.
        accounted += e.true_calls;
        named_pairs.insert({e.caller, e.callee});
      }
    if (accounted == direct.size()) continue;
    fault f{std::string("the ") + kind_name(k) + "s' drawn, missed and no-graph edges stand for " +
                std::to_string(accounted) + " true calls, of the truth's " + std::to_string(direct.size()),
            {}, {}};
    // The true calls no edge of this kind names, where the names tell.
    for (const auto& [caller, callee] : direct)
      if (!named_pairs.count({names[caller], names[callee]})) f.edges.push_back(named(k, names[caller], names[callee]));
    // The fault is reported even when its list of edges is empty; set_apart then removes nothing
    // for it but still records it.
    found.push_back(f);
  }
}

void each_node_a_member(const call_judge::judgement& j, const std::vector<dot_graph::graph>& graphs,
                        const std::set<std::string>& member_pages, std::vector<fault>& found) {
  // The ends no member stands for, by kind, side and label: the judge names them by the label.
  std::set<std::tuple<graph_kind, bool, std::string>> unmatched;
  for (const dot_graph::graph& g : graphs)
    for (const dot_graph::call& c : g.calls)
      for (bool caller : {true, false})
        if (!member_pages.count(caller ? c.caller_page : c.callee_page))
          unmatched.insert({g.kind, caller, caller ? c.caller : c.callee});
  // Such an end is set aside where an edge of it is not judged, with a cause; a function of the
  // same name may have edges judged beside it.
  auto aside = [](const edge& e) { return e.verdict == edge_verdict::not_judged && e.cause != call_judge::edge_cause::none; };
  std::set<std::tuple<graph_kind, bool, std::string>> set_aside;
  for (const edge& e : j.edges)
    if (aside(e))
      for (bool caller : {true, false}) set_aside.insert({e.graph, caller, caller ? e.caller : e.callee});
  fault f{"a node of a graph is no member of the generator's XML, and its edge is judged", {}, {}};
  for (const edge& e : j.edges)
    for (bool caller : {true, false}) {
      // The flag keeps the two ends apart: a label unmatched as a callee says nothing against an
      // edge that has it as caller.
      std::tuple<graph_kind, bool, std::string> end{e.graph, caller, caller ? e.caller : e.callee};
      if (!aside(e) && unmatched.count(end) && !set_aside.count(end)) {
        f.edges.push_back(named(e));
        // An edge with both ends unmatched is listed once.
        break;
      }
    }
  if (!f.edges.empty()) found.push_back(f);
}

}  // namespace

std::vector<fault> check(const call_judge::judgement& j, const truth::program& truth,
                         const std::vector<dot_graph::graph>& graphs, const std::set<std::string>& member_pages) {
  std::vector<fault> found;
  one_verdict_each(j, found);
  true_calls_each_once(j, truth, found);
  each_node_a_member(j, graphs, member_pages, found);
  return found;
}

void set_apart(call_judge::judgement& j, const std::vector<fault>& faults) {
  std::set<std::string> concerned;
  for (const fault& f : faults) concerned.insert(f.edges.begin(), f.edges.end());
  std::vector<edge> kept;
  for (edge& e : j.edges)
    if (!concerned.count(named(e))) kept.push_back(std::move(e));
  j.edges = std::move(kept);
  for (graph_kind k : {graph_kind::call, graph_kind::caller}) {
    // A reference, so the judgement's own counts are changed. Only the counts by verdict are made
    // again from the edges kept; its other figures stay as the judge left them.
    call_judge::counts& c = k == graph_kind::call ? j.call : j.caller;
    // Setting the verdicts to 0 first matters for one whose edges were all removed: the loop below
    // would not touch it, and its old count would remain.
    for (edge_verdict v : call_judge::verdicts) c.edges[v] = 0;
    for (const edge& e : j.edges)
      if (e.graph == k) ++c.edges[e.verdict];
  }
  j.faults.insert(j.faults.end(), faults.begin(), faults.end());
}

void check_and_set_apart(call_judge::judgement& j, const truth::program& truth,
                         const std::vector<dot_graph::graph>& graphs, const std::set<std::string>& member_pages) {
  std::vector<fault> found = check(j, truth, graphs, member_pages);
  if (!found.empty()) set_apart(j, found);
}

}  // namespace self_check
