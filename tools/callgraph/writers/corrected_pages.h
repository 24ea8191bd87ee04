// The corrected documentation's text: graph sources in the look of the generator's own, and its
// pages with their pictures, image maps and notes made to follow the graphs drawn again.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/corrected_graphs.h"
#include "readers/dot_graph.h"

namespace corrected_pages {

// How the generator writes one kind of graph in one run, taken from its own graph sources.
struct kind_look {
  std::string header;      // the lines before the first node, its graph's name left to fill in
  std::string root_line;   // the graph's own node, as written, attributes to fill in
  std::string node_line;   // any other node
  std::string edge_attributes;
};
struct look {
  kind_look call, caller;
  // Each documented function's label and tooltip as its nodes show them, by the page that
  // documents it ("namespaceLOWER.html#a49ef...").
  struct shown {
    std::string label, tooltip;
  };
  std::map<std::string, shown> by_page;
  const kind_look& of(dot_graph::graph_kind k) const { return k == dot_graph::graph_kind::call ? call : caller; }
};

// One of the generator's graph sources: its kind, the page that shows it, its text.
struct source {
  dot_graph::graph_kind kind;
  std::string page, text;
};

// The look of the generator's graph sources; the generator's usual look for a kind none of
// them is of.
look look_of(const std::vector<source>& sources);

// A name as the generator writes a node's label: escaped for a record, with line breaks (\l)
// where it folds long names.
std::string label_of(const std::string& name);

struct node {
  std::string page;  // the page that documents it: "namespaceLOWER.html#a49ef..."
  std::string name;  // its name with its scopes, for a label the generator never wrote
  bool linked = true;  // false where that page was never written: the node links nowhere
};

// The graph source of `g`, its nodes `nodes` (by g.nodes' indices), written as the generator
// writes its own: nodes link their pages as "$page", the generator's mark of a link.
std::string graph_source(const corrected_graphs::graph& g, const std::vector<node>& nodes, const look& l);

// The same source for graphviz to draw from: each link under `prefix`, the way from the page's
// folder to the HTML folder ("../../" under CREATE_SUBDIRS), opening its page whole.
std::string for_drawing(const std::string& source, const std::string& prefix);

// A page's text changed for one picture, named as the page names it ("x_cgraph.svg").
// The frame of an SVG picture given its size in points, as the generator sizes it in pixels.
std::string sized(const std::string& page, const std::string& picture, int width_points, int height_points);
// The image map of a PNG picture replaced by graphviz's `cmapx` map, its links under `prefix`.
std::string mapped(const std::string& page, const std::string& picture, const std::string& cmapx,
                   const std::string& prefix);
// A line of `html` added under the picture, inside its block.
std::string noted(const std::string& page, const std::string& picture, const std::string& html);
// The picture and its heading taken out.
std::string without(const std::string& page, const std::string& picture);
// A graph of `kind` added to the documentation of the member whose anchor is `anchor`, where
// the generator puts one: after its description, a call graph before a caller graph. `block` is
// the heading and picture as block_for writes them. Unchanged where the member has no
// documentation of its own there (a line of a summary alone), which the generator gives no graph.
std::string with_graph(const std::string& page, const std::string& anchor, dot_graph::graph_kind kind,
                       const std::string& block);

// The heading and picture of a graph the generator would have written: `picture` its file,
// `format` "svg" or "png", the size in points for svg, the cmapx map and `prefix` for png.
struct block_request {
  dot_graph::graph_kind kind;
  std::string picture, format, map_name, cmapx, prefix;
  int width_points = 0, height_points = 0;
};
std::string block_for(const block_request& r);

// One entry of a member's "References" or "Referenced by" line: its text and where it links,
// under the HTML folder ("x_8cpp_source.html#l00012").
struct listed {
  std::string text, href;
};
// The entries of the list of the member whose anchor is `anchor`, in order, each link taken out
// of `prefix`; none where it has no such list.
std::vector<listed> list_of(const std::string& page, const std::string& anchor, bool referenced_by,
                            const std::string& prefix);
// The list made to hold `entries`, written as the generator writes it ("A, B, and C."), added
// where the member had none and taken out where none are left.
std::string with_list(const std::string& page, const std::string& anchor, bool referenced_by,
                      const std::vector<listed>& entries, const std::string& prefix);

// The size in points that an SVG picture says it has; {0, 0} where it says none.
std::pair<int, int> svg_size(const std::string& svg);

}  // namespace corrected_pages
