// A report for the writers' tests, built by hand: one configuration whose graphs draw, leave out
// and lack calls, and one that did not run, with a reason too long for a line.
#pragma once

#include "model/call_structure.h"
#include "model/report.h"

// Builds the report field by field and returns it by value, so a test can change its copy freely.
// The first row takes its calls from call_structure::calls, pairs them with outcomes written here,
// then adds edges and their tallies. The second row holds a reason for not running and the verdict
// that judge gives for empty input. No generator output is read, so related values agree just as
// far as they are kept in step by hand.
inline report::report sample_report() {
  using verdict::shown;
  report::report r;
  r.generator = "doxygen 1.9.4";
  r.source_root = "/top/src";
  r.has_structure = true;
  r.notes.push_back("least: found");
  r.truth.functions.resize(3);

  report::row mixed;
  mixed.configuration = "full+SHOW_FILES=NO";
  mixed.description = "full, then SHOW_FILES=NO";
  mixed.ran = true;
  // Both arrays run parallel to call_structure::calls: entry i is the outcome for call i. A call
  // added there needs an entry in each array, or the loop below reads past their end.
  const shown call_graphs[] = {shown::no_graph, shown::drawn, shown::drawn,
                               shown::drawn,    shown::drawn, shown::ignored};
  const shown caller_graphs[] = {shown::ignored, shown::drawn, shown::drawn,
                                 shown::drawn,   shown::drawn, shown::no_graph};
  for (std::size_t i = 0; i < call_structure::calls.size(); ++i) {
    const call_structure::call& c = call_structure::calls[i];
    // An ignored call keeps its page; no_graph empties it. So the first call has a caller graph
    // page but no call graph page, and the sixth has the reverse.
    auto page = [](shown s, const char* p) { return s == shown::no_graph ? "" : p; };
    mixed.verdict.calls.push_back(
        {std::string(c.caller), std::string(c.callee),
         {call_graphs[i], page(call_graphs[i], "namespaceLOWER.html#a49ef45bd725e6b18bf87247e89e724ec")},
         {caller_graphs[i], page(caller_graphs[i], "upper_8cpp.html#a87beed4873da7f4e171f2ab5597c9207")}});
  }
  mixed.verdict.notes.push_back("ZIB -> UPPER_ROUTINE: the XML lists it <here>");
  using call_judge::edge_verdict;
  using dot_graph::graph_kind;
  // The call from a to c is missed in the call graph but has no graph on the caller side, so one
  // call can carry a different verdict and cause in each kind.
  mixed.calls.edges = {
      {graph_kind::call, "a", "b", edge_verdict::drawn, "", call_judge::edge_cause::none},
      {graph_kind::call, "a", "c", edge_verdict::missed, "src/a.cpp:3", call_judge::edge_cause::written_not_seen},
      {graph_kind::call, "a", "d", edge_verdict::reference, "src/a.cpp:4", call_judge::edge_cause::address_taken},
      {graph_kind::call, "a", "e", edge_verdict::invented, "src/a.cpp:5",
       call_judge::edge_cause::name_read_as_call},
      {graph_kind::caller, "a", "b", edge_verdict::drawn, "", call_judge::edge_cause::none},
      {graph_kind::caller, "a", "c", edge_verdict::no_graph, "src/a.cpp:3", call_judge::edge_cause::callee_not_documented},
  };
  // The verdict counts restate the edges above: four call edges with one verdict each, and two
  // caller edges below. Nothing here derives them, so a changed edge needs its count changed too.
  mixed.calls.call = {3, 1, {{edge_verdict::drawn, 1}, {edge_verdict::missed, 1},
                             {edge_verdict::reference, 1}, {edge_verdict::invented, 1}}};
  mixed.calls.caller = {3, 2, {{edge_verdict::drawn, 1}, {edge_verdict::no_graph, 1}}};
  r.rows.push_back(mixed);

  report::row broken;
  broken.configuration = "broken";
  broken.description = "defaults, then NO_SUCH_SETTING=YES";
  broken.not_run = "the generator does not know NO_SUCH_SETTING (it says: warning: ignoring "
                   "unsupported tag 'NO_SUCH_SETTING' at line 9, file Doxyfile)";
  broken.verdict = verdict::judge({}, {}, {});
  r.rows.push_back(broken);
  return r;
}
