// Reads the documentation generator's XML output back and says, for each call of the program's
// call structure, whether the generator's call graph and caller graph show it.
#pragma once

#include <string>
#include <vector>

namespace callgraph_xml {

struct verdict {
  std::string caller;
  std::string callee;
  bool in_call_graph;    // the caller's call graph has an edge to the callee
  bool in_caller_graph;  // the callee's caller graph has an edge from the caller
  bool made_by_program;  // false: the generator drew a call the program does not make
};

struct report {
  std::vector<verdict> calls;  // the program's calls in order, then any extra ones
  std::string error;           // set when the XML could not be read; then `calls` is empty
};

// Reads index.xml and the compound files it lists from `xml_directory`.
report read_report(const std::string& xml_directory);

// The report as aligned text, one row per call.
std::string format(const report& r);

}  // namespace callgraph_xml
