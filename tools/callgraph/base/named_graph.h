// A call graph as the other tools give it: edges between functions known by name, each end with
// what the tool tells of where it is, and the site of the call where the tool tells that. The
// readers of those tools write it; the name judge holds it against the compiler's call graph.
#pragma once

#include <string>
#include <vector>

namespace named_graph {

struct end {
  std::string name;  // as the tool prints it: "LOWER::LOWER_ROUTINE()", "UPPER_ROUTINE", ...
  std::string file;  // where the tool says it is defined; empty where it does not say
  int line = 0;
};

struct edge {
  end caller, callee;
  std::string site_file;  // where the call is, where the tool says; empty where it does not
  int site_line = 0;
  // The unit the tool read where it reads one at a time (absolute): a name that functions of
  // several files share is first looked for in it.
  std::string unit;
};

// What one tool gave for one subject: its call graph, and its caller graph where it has one
// (written caller to callee as well).
struct graph {
  std::vector<edge> call, caller;
  bool has_caller_graph = false;
};

}  // namespace named_graph
