/*
 * Judges, for each call listed in call_structure, whether the generator's graphs draw it. judge()
 * looks for the call in the caller's call graph and again in the callee's caller graph, then holds
 * both results against the references in the XML and the log of skipped graphs. Disagreements do
 * not change a result; they are collected as notes beside it. draws_all() and message_of() then
 * reduce the finished verdict to a single answer. Names from the generator are compared by their
 * last component throughout.
 */
#include "model/verdict.h"

#include <algorithm>

#include "model/call_structure.h"
#include "model/names.h"

namespace verdict {

namespace {

// `caller` and `callee` are expected as bare routine names, since only the graph's side goes
// through routine_of(). Direction counts: an edge from callee to caller is no match.
bool has_call(const dot_graph::graph& g, const std::string& caller, const std::string& callee) {
  return std::any_of(g.calls.begin(), g.calls.end(), [&](const dot_graph::call& c) {
    return routine_of(c.caller) == caller && routine_of(c.callee) == callee;
  });
}

bool lists(const std::vector<std::string>& names, const std::string& routine) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& n) { return routine_of(n) == routine; });
}

// The graphs of `kind` that belong to `routine`: one, or one per page that documents it.
std::vector<const dot_graph::graph*> graphs_of(const std::vector<dot_graph::graph>& graphs,
                                               dot_graph::graph_kind kind, const std::string& routine) {
  // The pointers lead into `graphs`, which has to outlive them.
  std::vector<const dot_graph::graph*> found;
  for (const dot_graph::graph& g : graphs)
    if (g.kind == kind && routine_of(g.routine) == routine) found.push_back(&g);
  return found;
}

// Drawn only where every graph of the routine draws it: a reader who opens the one that does
// not sees the call left out.
graph_verdict judge_graphs(const std::vector<const dot_graph::graph*>& graphs,
                           const std::string& caller, const std::string& callee,
                           const std::string& what, std::vector<std::string>& notes) {
  graph_verdict v;
  if (graphs.empty()) return v;
  v.result = shown::drawn;
  v.page = graphs.front()->page;
  std::vector<std::string> drawing, leaving;
  // Sorts the pages by whether their graph has the call. With A and B drawing it and C not, the
  // result is ignored, the page is C, and the note names A and C.
  for (const dot_graph::graph* g : graphs)
    (has_call(*g, caller, callee) ? drawing : leaving).push_back(g->page);
  if (!leaving.empty()) {
    v.result = shown::ignored;
    v.page = leaving.front();
  }
  if (!drawing.empty() && !leaving.empty())
    notes.push_back(caller + " -> " + callee + ": the " + what + " on " + drawing.front() +
                    " draws it, the one on " + leaving.front() + " does not");
  return v;
}

// The first function whose last component matches, or null where none does; later ones of the same
// name are not looked at.
const callgraph_xml::function* documented(const std::vector<callgraph_xml::function>& functions,
                                          const std::string& routine) {
  for (const callgraph_xml::function& f : functions)
    if (routine_of(f.qualified_name) == routine) return &f;
  return nullptr;
}

// Adds a note only where graph and XML differ, worded by which of the two has the call.
void compare_with_xml(const graph_verdict& graph, bool listed, const std::string& call,
                      const std::string& graph_name, const std::string& list_name,
                      std::vector<std::string>& notes) {
  if (graph.result == shown::no_graph) return;  // nothing drawn to disagree with
  bool drawn = graph.result == shown::drawn;
  if (drawn == listed) return;
  if (drawn)
    notes.push_back(call + ": the " + graph_name + " draws it, the XML does not list it among " +
                    list_name);
  else
    notes.push_back(call + ": the XML lists it among " + list_name + ", the " + graph_name +
                    " leaves it out");
}

}  // namespace

// No default label, so a compiler can warn when a new enumerator is left out; the last return also
// covers values outside the enumeration.
const char* name_of(shown s) {
  switch (s) {
    case shown::drawn:
      return "drawn";
    case shown::ignored:
      return "ignored";
    case shown::no_graph:
      break;
  }
  return "no-graph";
}

const char* name_of(message m) {
  switch (m) {
    case message::holds:
      return "yes";
    case message::fails:
      return "no";
    case message::nothing_shown:
      break;
  }
  return "no graph";
}

std::string routine_of(const std::string& generator_name) { return names::last_component(generator_name); }

configuration_verdict judge(const std::vector<dot_graph::graph>& graphs,
                            const std::vector<callgraph_xml::function>& functions,
                            const std::vector<generator_log::skipped_graph>& skipped) {
  configuration_verdict result;
  for (const call_structure::call& c : call_structure::calls) {
    call_verdict v{std::string(c.caller), std::string(c.callee), {}, {}};
    std::string call = v.caller + " -> " + v.callee;
    // One call is sought in two graphs: for A -> B, the call graph of A and the caller graph of B.
    // The edge has the same direction in both, so caller and callee are passed in the same order.
    v.call_graph = judge_graphs(graphs_of(graphs, dot_graph::graph_kind::call, v.caller), v.caller,
                                v.callee, "call graph of " + v.caller, result.notes);
    v.caller_graph = judge_graphs(graphs_of(graphs, dot_graph::graph_kind::caller, v.callee), v.caller,
                                  v.callee, "caller graph of " + v.callee, result.notes);

    // A skipped graph's log line is used only to explain a graph that is missing; if one was found
    // after all, the line is ignored.
    for (const generator_log::skipped_graph& s : skipped) {
      const graph_verdict& g = s.caller_graph ? v.caller_graph : v.call_graph;
      const std::string& routine = s.caller_graph ? v.callee : v.caller;
      std::string note = std::string("no ") + (s.caller_graph ? "caller" : "call") + " graph of " +
                         routine + ": the generator says: " + s.line;
      // The note names the routine, not the call, so A -> B and A -> C would both produce it when
      // A's call graph was skipped. The search keeps it to one.
      if (g.result == shown::no_graph && routine_of(s.routine) == routine &&
          std::find(result.notes.begin(), result.notes.end(), note) == result.notes.end())
        result.notes.push_back(note);
    }

    const callgraph_xml::function* caller = documented(functions, v.caller);
    const callgraph_xml::function* callee = documented(functions, v.callee);
    // A routine the XML does not document counts as not listing the call, so a graph that draws it
    // still gets a note. The pointer test has to come first, as `caller` may be null.
    compare_with_xml(v.call_graph, caller && lists(caller->references, v.callee), call,
                     "call graph of " + v.caller, v.caller + "'s references", result.notes);
    compare_with_xml(v.caller_graph, callee && lists(callee->referenced_by, v.caller), call,
                     "caller graph of " + v.callee, v.callee + "'s referenced-by",
                     result.notes);
    result.calls.push_back(std::move(v));
  }
  return result;
}

// A missing graph counts as not drawn. With no calls at all the answer is true.
bool draws_all(const configuration_verdict& v) {
  return std::all_of(v.calls.begin(), v.calls.end(), [](const call_verdict& c) {
    return c.call_graph.result == shown::drawn && c.caller_graph.result == shown::drawn;
  });
}

// One ignored call decides for holds, even if other graphs are missing. Without one, a single
// missing graph gives nothing_shown: drawn and no_graph together end there. Only when no result is
// either of these, as when everything is drawn, does it come to fails.
message message_of(const configuration_verdict& v) {
  bool ignored = false, unshown = false;
  for (const call_verdict& c : v.calls)
    for (shown s : {c.call_graph.result, c.caller_graph.result}) {
      ignored |= s == shown::ignored;
      unshown |= s == shown::no_graph;
    }
  if (ignored) return message::holds;
  return unshown ? message::nothing_shown : message::fails;
}

}  // namespace verdict
