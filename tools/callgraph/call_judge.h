// The judge of every call the generator drew: each edge of each of its call and caller graphs,
// and each true call between functions it documents, held against the compiler's call graph.
// Knows the graphs, the XML and the truth only as data.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "callgraph_xml.h"
#include "dot_graph.h"
#include "truth.h"

namespace call_judge {

enum class edge_verdict {
  drawn,      // a true call, drawn
  missed,     // a true call between two documented functions, in no graph of its kind
  reference,  // drawn; the code takes the callee's address there but does not call it
  invented,   // drawn; the code neither calls the callee there nor takes its address
};

// "drawn", "missed", "reference", "invented".
const char* name_of(edge_verdict v);

struct edge {
  dot_graph::graph_kind graph;
  // The generator's names, with the parameters where it documents overloads of one name.
  std::string caller, callee;
  edge_verdict verdict;
  // Where the code makes the call (missed), or a line of the caller's body that names the
  // callee, which the generator may have taken for a call ("src/x.cpp:12"); empty where none.
  std::string where;
};

struct judgement {
  std::vector<edge> edges;  // sorted by graph kind, caller, callee
  // Functions the generator documents once for definitions in two files (one per platform).
  std::vector<std::string> merged;
  // Functions it documents twice, as its declaration's and its definition's member.
  std::vector<std::string> twice;
  // Edges left unjudged: a function the truth lacks (its file was not compiled, say).
  std::vector<std::string> not_judged;
};

// The program's source files by their path relative to the source directory ("src/upper.cpp"),
// each as its lines, for naming the lines the generator may have read as calls.
using sources = std::map<std::string, std::vector<std::string>>;

// `functions`: the functions the generator documents (those with a page). `not_compiled`: the
// files of src/ the truth has no unit for; what only they define is not judged.
judgement judge(const std::vector<dot_graph::graph>& graphs,
                const std::vector<callgraph_xml::function>& functions, const truth::program& truth,
                const std::vector<std::string>& not_compiled, const sources& source_lines);

}  // namespace call_judge
