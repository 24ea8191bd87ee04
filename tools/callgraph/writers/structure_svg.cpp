#include "writers/structure_svg.h"

#include <graphviz/gvc.h>

#include <memory>

#include "model/call_structure.h"

namespace structure_svg {

namespace {

// One context for the process: graphviz 2.43 keeps a font cache across contexts, and a second
// context reads what freeing the first one freed.
GVC_t* context() {
  static GVC_t* const shared = gvContext();
  return shared;
}

struct graph_closer {
  void operator()(Agraph_t* g) const { agclose(g); }
};

void set(void* object, const char* name, const std::string& value) {
  agsafeset(object, const_cast<char*>(name), const_cast<char*>(value.c_str()),
            const_cast<char*>(""));
}

}  // namespace

bool write(const report::row& row, const std::string& path, std::string& error) {
  std::unique_ptr<Agraph_t, graph_closer> g(
      agopen(const_cast<char*>("structure"), Agdirected, nullptr));
  if (!context() || !g) {
    error = "graphviz cannot start";
    return false;
  }
  set(g.get(), "label", row.configuration + (row.ran ? "" : " (not run)"));
  set(g.get(), "labelloc", "t");
  set(g.get(), "fontname", "Helvetica");
  Agraph_t* upper = agsubg(g.get(), const_cast<char*>("cluster_upper"), 1);
  Agraph_t* lower = agsubg(g.get(), const_cast<char*>("cluster_lower"), 1);
  set(upper, "label", "upper");
  set(lower, "label", "lower: module LOWER");
  for (std::string_view routine : call_structure::routines) {
    Agnode_t* n = agnode(call_structure::unit_of(routine) == "upper" ? upper : lower,
                         const_cast<char*>(std::string(routine).c_str()), 1);
    set(n, "shape", "box");
    set(n, "fontname", "Helvetica");
  }

  for (const verdict::call_verdict& c : row.verdict.calls) {
    Agnode_t* caller = agnode(g.get(), const_cast<char*>(c.caller.c_str()), 0);
    Agnode_t* callee = agnode(g.get(), const_cast<char*>(c.callee.c_str()), 0);
    if (!caller || !callee) {
      error = c.caller + " -> " + c.callee + " is not a call of the structure";
      return false;
    }
    Agedge_t* e = agedge(g.get(), caller, callee, nullptr, 1);
    bool ignored = c.call_graph.result == verdict::shown::ignored ||
                   c.caller_graph.result == verdict::shown::ignored;
    bool unshown = c.call_graph.result == verdict::shown::no_graph ||
                   c.caller_graph.result == verdict::shown::no_graph;
    if (!row.ran || (unshown && !ignored)) {
      set(e, "color", "grey60");
    } else if (ignored) {
      set(e, "color", "red");
      set(e, "style", "dashed");
    }
    if (row.ran && (ignored || unshown)) {
      set(e, "label", std::string("call graph: ") + verdict::name_of(c.call_graph.result) +
                          "\\ncaller graph: " + verdict::name_of(c.caller_graph.result));
      set(e, "fontname", "Helvetica");
      set(e, "fontsize", "9");
      set(e, "fontcolor", ignored ? "red" : "grey40");
    }
  }

  if (gvLayout(context(), g.get(), "dot") != 0) {
    error = "graphviz cannot lay out the structure";
    return false;
  }
  int rendered = gvRenderFilename(context(), g.get(), "svg", path.c_str());
  gvFreeLayout(context(), g.get());
  if (rendered != 0) {
    error = "graphviz cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace structure_svg
