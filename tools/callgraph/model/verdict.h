// The verdict on one run of the generator: for each call of zib's structure, whether the caller's
// call graph and the callee's caller graph draw it. Knows the graphs and the XML only as data.
#pragma once

#include <string>
#include <vector>

#include "readers/callgraph_xml.h"
#include "readers/dot_graph.h"
#include "readers/generator_log.h"

namespace verdict {

enum class shown {
  drawn,     // the graph is there and has the edge
  ignored,   // the graph is there, the edge is not
  no_graph,  // the generator drew no such graph for the routine
};

// "drawn", "ignored", "no-graph".
const char* name_of(shown s);

struct graph_verdict {
  shown result = shown::no_graph;
  std::string page;  // the page that shows the graph; empty for no_graph
};

struct call_verdict {
  std::string caller;
  std::string callee;
  graph_verdict call_graph;    // the caller's call graph
  graph_verdict caller_graph;  // the callee's caller graph
};

struct configuration_verdict {
  std::vector<call_verdict> calls;  // the structure's six calls, in its order
  // Where the generator contradicts itself: its XML against its graphs, or two graphs of one
  // routine against each other.
  std::vector<std::string> notes;
};

// The routine a name of the generator's stands for: its last component, without scopes
// ("anonymous_namespace{upper::cpp}::UPPER_ROUTINE" -> "UPPER_ROUTINE").
std::string routine_of(const std::string& generator_name);

// `skipped`: the graphs the generator's log says it left out, which explain a no-graph.
configuration_verdict judge(const std::vector<dot_graph::graph>& graphs,
                            const std::vector<callgraph_xml::function>& functions,
                            const std::vector<generator_log::skipped_graph>& skipped);

// Every call drawn in both of its graphs.
bool draws_all(const configuration_verdict& v);

// Whether the program's closing message, "some calls are ignored", holds for this run.
enum class message {
  holds,         // a graph is drawn and leaves out a call
  fails,         // every call is drawn in both of its graphs
  nothing_shown  // no call is left out of a graph, but some graphs are not drawn at all
};
message message_of(const configuration_verdict& v);

// "yes", "no", "no graph".
const char* name_of(message m);

}  // namespace verdict
