// The judge of the other tools' call graphs: each edge a tool gives, between functions it knows
// by name and perhaps by place, matched to the compiler's functions and held against its calls.
// A name several functions share is narrowed by what the tool tells of where (the definition,
// the call's site, the unit), and is given the benefit of the doubt where that still leaves more
// than one.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/named_graph.h"
#include "model/truth.h"

namespace name_judge {

enum class verdict {
  drawn,         // a true call, given
  missed,        // a true call the tool leaves out (for a dynamic tool: one the run made)
  reference,     // given; the caller takes the callee's address but does not call it
  invented,      // given; no such call, or the callee is no function of the code
  not_executed,  // a true call the run never made, which a dynamic tool cannot show
  outside,       // given, to or from a function defined outside the source root: not judged
  through_pointer,  // given, from a caller that calls through a pointer (or a virtual function)
                    // to a function that can be reached so: the compiler's graph cannot say
};

// "drawn", "missed", "reference", "invented", "not-executed", "outside", "through-pointer".
const char* name_of(verdict v);

enum class graph_kind { call, caller };

struct edge {
  graph_kind graph;
  std::string caller, callee;  // the compiler's names where matched, the tool's where not
  verdict result;
  std::string where;  // the call's site where known ("src/upper.cpp:30")
  static constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::size_t caller_function = none, callee_function = none;  // into the truth's functions
};

struct counts {
  std::size_t drawn = 0, missed = 0, reference = 0, invented = 0, not_executed = 0, outside = 0,
              through_pointer = 0;
};

struct judgement {
  std::vector<edge> edges;  // sorted by graph, caller, callee
  counts call, caller;
  bool has_caller_graph = false;
};

// How the tool's paths and runs are read.
struct context {
  std::string source_root;  // absolute
  std::string directory;    // what the tool's relative paths are relative to
  // For a dynamic tool: the (file, line) of every line the run executed, files absolute.
  bool dynamic = false;
  std::set<std::pair<std::string, int>> executed;
  // The tool resolves names as a compiler does (clang, the dynamic tools): every name it gives
  // is some real function's.
  bool resolves_names = false;
};

// A tool's name brought to the form the compiler's names are compared in: no parameters,
// template arguments or return type; "(anonymous namespace)" and "anonymous_namespace{f.cpp}"
// both "anonymous_namespace"; a lambda is the function that holds it.
std::string comparable(const std::string& name);

judgement judge(const named_graph::graph& g, const truth::program& t, const context& with);

// One more edge of verdict `v` in `into`.
void count(counts& into, verdict v);

// The same judgement cut down to the edges whose both ends are functions `keep` accepts, and
// counted again.
template <typename Keep>
judgement restricted(const judgement& j, Keep keep) {
  judgement r;
  r.has_caller_graph = j.has_caller_graph;
  for (const edge& e : j.edges) {
    if (e.caller_function == edge::none || e.callee_function == edge::none ||
        !keep(e.caller_function) || !keep(e.callee_function))
      continue;
    r.edges.push_back(e);
    count(e.graph == graph_kind::call ? r.call : r.caller, e.result);
  }
  return r;
}

// The same counts summed, for a subject made of many small ones.
void add(counts& into, const counts& more);

}  // namespace name_judge
