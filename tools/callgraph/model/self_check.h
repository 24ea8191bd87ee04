// The audit's check of its own verdicts, made before anything is written: what the judge says of
// each run must add up against the truth and the graphs it was given, whatever the shape of the
// project. A verdict that breaks one is the audit's fault, never the generator's, and is kept
// out of the figures.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "model/call_judge.h"
#include "model/truth.h"
#include "readers/dot_graph.h"

namespace self_check {

using fault = call_judge::judgement::fault;

// The invariants, of one run's judgement `j`:
// - one verdict per kind of graph, caller and callee (an edge not judged has none);
// - per kind of graph, the true calls its drawn, missed and no-graph edges stand for are the
//   truth's direct calls, each once;
// - each node of each graph is a member of the generator's XML (its page among `member_pages`),
//   or its edges are not judged, with a cause.
std::vector<fault> check(const call_judge::judgement& j, const truth::program& truth,
                         const std::vector<dot_graph::graph>& graphs, const std::set<std::string>& member_pages);

// `j` without the edges `faults` concern, counted again, the faults kept in j.faults.
void set_apart(call_judge::judgement& j, const std::vector<fault>& faults);

// check(), then set_apart() with what it found.
void check_and_set_apart(call_judge::judgement& j, const truth::program& truth,
                         const std::vector<dot_graph::graph>& graphs, const std::set<std::string>& member_pages);

}  // namespace self_check
