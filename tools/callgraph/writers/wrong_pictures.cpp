/*
 * Redraws single functions' call and caller graphs from judged edges, marking what the generator
 * got wrong. The edges are first gathered by kind of graph and function, then each group becomes
 * one graph source with the function in the middle of its edges, and the sources with the most
 * wrong edges are returned first. The text is only built here, not drawn. The legend repeats the
 * colours by hand.
 */
#include "writers/wrong_pictures.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "writers/corrected_pages.h"

namespace wrong_pictures {

namespace {

using call_judge::edge_verdict;
using dot_graph::graph_kind;

// How an edge of each verdict is drawn, on top of the generator's own edge.
std::string edge_look(edge_verdict v) {
  switch (v) {
    case edge_verdict::missed: return "style=\"dashed\",color=\"midnightblue\",fontname=\"Helvetica\"";
    case edge_verdict::invented: return "style=\"solid\",color=\"red\",penwidth=\"2\",fontname=\"Helvetica\"";
    case edge_verdict::reference: return "style=\"solid\",color=\"orange\",penwidth=\"2\",fontname=\"Helvetica\"";
    default: return "style=\"solid\",color=\"midnightblue\",fontname=\"Helvetica\"";
  }
}

// The number is the node's identity in the source and the name only its label, so two nodes may
// carry the same name.
std::string node_line(std::size_t n, const std::string& name, bool own) {
  return "  Node" + std::to_string(n) + " [label=\"" + corrected_pages::label_of(name) +
         "\",height=0.2,width=0.4,color=\"black\", fillcolor=\"" + (own ? "grey75" : "white") +
         "\", style=\"filled\", fontcolor=\"black\"];\n";
}

picture drawn(graph_kind kind, const std::string& own, const std::vector<const call_judge::edge*>& edges) {
  picture p{kind, own, call_judge::edge_cause::none, 0, ""};
  std::map<call_judge::edge_cause, std::size_t> causes;
  std::string text = "digraph \"" + own + "\"\n{\n"
                     "  edge [fontname=\"Helvetica\",fontsize=\"10\",labelfontname=\"Helvetica\",labelfontsize=\"10\"];\n"
                     "  node [fontname=\"Helvetica\",fontsize=\"10\",shape=record];\n" +
                     std::string(kind == graph_kind::call ? "  rankdir=\"LR\";\n" : "  rankdir=\"RL\";\n") +
                     node_line(1, own, true);
  // Node1 is the graph's own function; the others count from 2, one per edge.
  std::size_t n = 1;
  for (const call_judge::edge* e : edges) {
    const std::string& other = kind == graph_kind::call ? e->callee : e->caller;
    text += node_line(++n, other, false);
    // The edge is always written from Node1. In a caller graph the arrow is turned by dir="back":
    // for f called by a, Node1 is f and Node2 is a, and the arrow still points from a to f. With
    // the layout from right to left, the callers stand left of f.
    text += "  Node1 -> Node" + std::to_string(n) + " [" + (kind == graph_kind::caller ? "dir=\"back\"," : "") +
            edge_look(e->verdict) + "];\n";
    // Missed, invented and reference edges count as wrong alike.
    if (e->verdict != edge_verdict::drawn) {
      ++p.wrong;
      ++causes[e->cause];
    }
  }
  p.source = text + "}\n";
  p.cause = std::max_element(causes.begin(), causes.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
                ->first;
  return p;
}

}  // namespace

std::vector<picture> pictures_of(const call_judge::judgement& j, std::size_t most) {
  // Each function's own graph: its edges of the verdicts a drawn graph shows.
  std::map<std::pair<graph_kind, std::string>, std::vector<const call_judge::edge*>> graphs;
  for (const call_judge::edge& e : j.edges) {
    if (e.verdict != edge_verdict::drawn && e.verdict != edge_verdict::missed && e.verdict != edge_verdict::invented &&
        e.verdict != edge_verdict::reference)
      continue;
    // An edge belongs to the caller in a call graph and to the callee in a caller graph, so f can
    // have two separate pictures, one of each kind.
    const std::string& own = e.graph == graph_kind::call ? e.caller : e.callee;
    const std::string& other = e.graph == graph_kind::call ? e.callee : e.caller;
    // An edge lacking a name at either end has no node to be drawn to and is passed over.
    if (own.empty() || other.empty()) continue;
    // Stores pointers into the judgement, which must stay unchanged until the pictures are built;
    // the pictures themselves copy what they need.
    graphs[{e.graph, own}].push_back(&e);
  }
  std::vector<picture> pictures;
  for (const auto& [key, edges] : graphs) {
    picture p = drawn(key.first, key.second, edges);
    if (p.wrong > 0) pictures.push_back(std::move(p));
  }
  // Sorting before the cut keeps the worst graphs. Equal counts stay in the map's order, by kind
  // and then name, so the choice is the same each time: with counts 1, 4, 1 and room for two, the
  // 4 and the first 1 remain.
  std::stable_sort(pictures.begin(), pictures.end(), [](const picture& a, const picture& b) { return a.wrong > b.wrong; });
  if (pictures.size() > most) pictures.resize(most);
  return pictures;
}

std::string legend_html() {
  // The colours and dashes here are typed out again, so a change to an edge's look needs the same
  // change in this text.
  return "<p class=\"legend\">In each picture, the graph's own function is grey; "
         "<span style=\"color:midnightblue\">&#8212;</span> a true call the generator drew, "
         "<span style=\"color:midnightblue\">- - -</span> a true call it left out, "
         "<span style=\"color:red\">&#8212;</span> an edge that is no call, "
         "<span style=\"color:orange\">&#8212;</span> an address taken, drawn as a call.</p>\n";
}

}  // namespace wrong_pictures
