// Reader of the generator's kept graph sources (graphviz files, DOT_CLEANUP = NO): which routine
// each call or caller graph belongs to, on which page it is drawn, and which calls it draws.
// Parsing is graphviz's own (cgraph); this reader knows the generator's conventions on top of it.
#pragma once

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/step.h"

namespace dot_graph {

enum class graph_kind { call, caller };

// "call", "caller": as every table names the kind.
inline const char* name_of(graph_kind k) { return k == graph_kind::call ? "call" : "caller"; }
// The kind of that name; false where `name` is neither.
inline bool kind_named(const std::string& name, graph_kind& k) {
  if (name != "call" && name != "caller") return false;
  k = name == "call" ? graph_kind::call : graph_kind::caller;
  return true;
}

struct call {
  std::string caller;
  std::string callee;
  // The pages that document the two ("namespaceLOWER.html#a49ef..."), which name a function
  // without the ambiguity of a label; empty where a node links nowhere.
  std::string caller_page;
  std::string callee_page;
  bool operator<(const call& other) const {
    return std::tie(caller, callee, caller_page, callee_page) <
           std::tie(other.caller, other.callee, other.caller_page, other.callee_page);
  }
  bool operator==(const call&) const = default;
};

struct graph {
  graph_kind kind;
  std::string routine;  // the graph's own routine, named as the generator labels it
  std::string page;     // the page that shows the picture, e.g. "namespaceLOWER.html#a49ef..."
  std::vector<call> calls;
  // Its own routine's node is marked (red) as having calls a limit of the graph's size cut.
  bool truncated = false;
};

// The text a record label shows, on one line: the generator wraps long names with \l and
// escapes braces ("anonymous_namespace\l\{upper::cpp\}::f" -> "anonymous_namespace{upper::cpp}::f").
std::string label_text(const std::string& label);

struct directory {
  std::vector<graph> graphs;  // every call and caller graph, by file name
};

// Reads every "<page>_<anchor>_cgraph.dot" and "..._icgraph.dot" in `html_directory` and the
// folders under it (CREATE_SUBDIRS puts each page and its graphs in one); other graph sources
// (include graphs, directory graphs, the legend) are not call graphs and are left. Pages are
// named by their path under `html_directory`, with the generator's `extension`
// (HTML_FILE_EXTENSION), as the graphs' links name them. A folder that cannot be listed, or a
// graph source graphviz cannot parse, is an error.
step::result<directory> read_directory(const std::string& html_directory, const std::string& extension = ".html");

// Reads one graph source; its file name says its kind and page, and `folder` where that page
// is under the HTML folder ("d9/de5/"). Why not, when it is not a call or caller graph the
// generator wrote.
step::status read_file(const std::string& path, graph& into, const std::string& extension = ".html",
                          const std::string& folder = "");

}  // namespace dot_graph
