/*
 * Redraws call and caller graphs in the style of the documentation generator's own and puts them
 * into its HTML pages. look_of gathers the style and node labels from existing graph sources,
 * graph_source writes a corrected graph with them, and for_drawing makes its links ready for
 * rendering. The remaining functions edit a page as plain text, finding their place by fixed
 * pieces of markup, and return a new string. Where a landmark is not found the page comes back
 * unchanged, so a caller can tell whether an edit took effect only by comparing. Nothing is kept
 * between calls.
 */
#include "writers/corrected_pages.h"

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string_view>

namespace corrected_pages {

namespace {

using dot_graph::graph_kind;

// Where the value of attribute `name` starts in a graph source's line (after its opening quote),
// and where it ends (at its closing one); npos where the line has no such attribute.
std::pair<std::size_t, std::size_t> value_span(const std::string& line, const std::string& name) {
  // The end is found by skipping two characters at a backslash, so an escaped quote inside a label
  // does not close the value.
  std::string key = name + "=\"";
  for (std::size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + 1)) {
    // Passes over a match that is the tail of a longer name: "color" is also found inside
    // "fillcolor", where the character before it is a letter.
    if (at > 0 && line[at - 1] != '[' && line[at - 1] != ',' && line[at - 1] != ' ') continue;
    std::size_t start = at + key.size(), end = start;
    while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
    if (end >= line.size()) break;
    return {start, end};
  }
  return {std::string::npos, std::string::npos};
}

// Empty both for an attribute that is absent and for one set to nothing.
std::string value_of(const std::string& line, const std::string& name) {
  auto [start, end] = value_span(line, name);
  return start == std::string::npos ? std::string() : line.substr(start, end - start);
}

// `line` with attribute `name` set to `value` (written as it stands), added where it has none.
std::string with_value(std::string line, const std::string& name, const std::string& value) {
  auto [start, end] = value_span(line, name);
  if (start != std::string::npos) return line.replace(start, end - start, value);
  // The last bracket closes the attribute list; an earlier one may belong to a label such as
  // "operator[]".
  std::size_t close = line.rfind(']');
  if (close == std::string::npos) return line;
  return line.insert(close, "," + name + "=\"" + value + "\"");
}

// `line` without attribute `name`.
std::string without_value(std::string line, const std::string& name) {
  auto [start, end] = value_span(line, name);
  if (start == std::string::npos) return line;
  // Steps back over the name, the equals sign and the opening quote, then over a comma before
  // them, so that URL between two other attributes leaves a single comma behind.
  std::size_t begin = start - name.size() - 2;
  if (begin > 0 && line[begin - 1] == ',') --begin;
  return line.erase(begin, end + 1 - begin);
}

// A node's line renamed NodeN.
std::string numbered(const std::string& line, std::size_t n) {
  // Keeps the text from the attribute list on and replaces what stands before it, so a line copied
  // from any node serves as a template.
  std::size_t open = line.find(" [");
  return "  Node" + std::to_string(n) + (open == std::string::npos ? std::string(" [];") : line.substr(open));
}

// The look used where no source supplies a complete one. The header starts at the opening brace
// because graph_source writes the digraph line itself, and the empty labels and the bare "$" link
// are placeholders it fills in.
kind_look usual(graph_kind k) {
  kind_look l;
  l.header = std::string("{\n // LATEX_PDF_SIZE\n") +
             "  edge [fontname=\"Helvetica\",fontsize=\"10\",labelfontname=\"Helvetica\",labelfontsize=\"10\"];\n"
             "  node [fontname=\"Helvetica\",fontsize=\"10\",shape=record];\n" +
             (k == graph_kind::call ? "  rankdir=\"LR\";\n" : "  rankdir=\"RL\";\n");
  l.root_line = "  Node1 [label=\"\",height=0.2,width=0.4,color=\"black\", fillcolor=\"grey75\", "
                "style=\"filled\", fontcolor=\"black\",tooltip=\" \"];";
  l.node_line = "  Node2 [label=\"\",height=0.2,width=0.4,color=\"black\", fillcolor=\"white\", "
                "style=\"filled\",URL=\"$\",tooltip=\" \"];";
  // A caller graph's edges are written from callee to caller; drawing them backwards makes the
  // arrowhead point at the callee again.
  l.edge_attributes = std::string(k == graph_kind::caller ? "dir=\"back\"," : "") +
                      "color=\"midnightblue\",fontsize=\"10\",style=\"solid\",fontname=\"Helvetica\"";
  return l;
}

// Just after the </div> that closes the <div at `open`; npos where it is never closed.
std::size_t end_of_div(const std::string& page, std::size_t open) {
  // Counts divs opened and closed from `open`, which must stand at the start of a div: one nested
  // inside takes the depth 1, 2, 1, 0, and the closing tag that brings it to 0 is the match. The 4
  // and 6 are the lengths of the opening and closing markup searched for.
  int depth = 0;
  for (std::size_t at = open; at < page.size();) {
    std::size_t opening = page.find("<div", at), closing = page.find("</div>", at);
    if (closing == std::string::npos) return std::string::npos;
    if (opening != std::string::npos && opening < closing) {
      ++depth;
      at = opening + 4;
    } else {
      if (--depth == 0) return closing + 6;
      at = closing + 6;
    }
  }
  return std::string::npos;
}

// Where the picture named `picture` is in `page`: the quoted name in its tag.
std::size_t picture_at(const std::string& page, const std::string& picture) {
  // The quotes on both sides make the whole name match, not the end of a longer path. The position
  // returned is the attribute's, inside the tag, so callers search back for the tag or block
  // around it.
  for (const char* attribute : {"src=\"", "data=\""}) {
    std::size_t at = page.find(attribute + picture + "\"");
    if (at != std::string::npos) return at;
  }
  return std::string::npos;
}

const std::string heading_open = "<div class=\"dynheader\">";
const std::string content_open = "<div class=\"dyncontent\">";

// The heading and the block that hold `picture`: where the heading starts, and just after the
// block ends; npos where the page has no such picture.
std::pair<std::size_t, std::size_t> block_of(const std::string& page, const std::string& picture) {
  std::size_t at = picture_at(page, picture);
  if (at == std::string::npos) return {std::string::npos, std::string::npos};
  std::size_t content = page.rfind(content_open, at);
  if (content == std::string::npos) return {std::string::npos, std::string::npos};
  std::size_t heading = page.rfind(heading_open, content);
  // The nearest heading counts as this block's only if a div closes between it and the content;
  // otherwise the block starts at the content itself.
  std::size_t start = heading != std::string::npos && page.find("</div>", heading) < content ? heading : content;
  // This can be npos while the start is valid, so callers test the end.
  std::size_t end = end_of_div(page, content);
  return {start, end};
}

std::string heading_of(graph_kind k) {
  return k == graph_kind::call ? "Here is the call graph for this function:" : "Here is the caller graph for this function:";
}

// One character of a name as a record's label holds it.
std::string record_escaped(char c) {
  // Braces, bars and angle brackets structure a record label in graphviz, so in a name they need a
  // backslash; a line break becomes the two characters of its escape.
  std::string written;
  if (c == '\n') return "\\n";
  if (std::string_view("\\<>|{}\"").find(c) != std::string_view::npos) written.push_back('\\');
  written.push_back(c);
  return written;
}

}  // namespace

// Labels and tooltips are collected from every source, while each kind's style comes from one
// source that has a root, another node and an edge. The first complete source is taken, and
// replaced at most once, by the first whose sample node is not red.
look look_of(const std::vector<source>& sources) {
  look l;
  bool found[2] = {false, false}, plain_found[2] = {false, false};
  for (const source& s : sources) {
    int k = s.kind == graph_kind::call ? 0 : 1;
    kind_look& of = k == 0 ? l.call : l.caller;
    std::istringstream lines(s.text);
    std::string line, header;
    bool in_header = true, first = true, has_node = false;
    kind_look seen;
    while (std::getline(lines, line)) {
      bool is_node = line.rfind("  Node", 0) == 0;
      // The header is what precedes the first node, less the first line, which holds the title of
      // that one graph.
      if (in_header && !is_node) {
        if (!first) header += line + "\n";
        first = false;
        continue;
      }
      in_header = false;
      if (!is_node) continue;
      std::size_t arrow = line.find(" -> ");
      std::size_t open = line.find(" [");
      if (open == std::string::npos) continue;
      // An arrow before the attribute list makes the line an edge; one after it is only text in a
      // label, as in "operator ->".
      if (arrow != std::string::npos && arrow < open) {
        if (seen.edge_attributes.empty())
          seen.edge_attributes = line.substr(open + 2, line.rfind(']') - open - 2);
        continue;
      }
      std::string label = value_of(line, "label"), tooltip = value_of(line, "tooltip");
      if (line.rfind("  Node1 [", 0) == 0) {
        seen.root_line = line;
        // The root has no link of its own, so its page is the source's. emplace keeps the first
        // label seen for a page.
        l.by_page.emplace(s.page, look::shown{label, tooltip});
        continue;
      }
      std::string url = value_of(line, "URL");
      if (!url.empty() && url[0] == '$') l.by_page.emplace(url.substr(1), look::shown{label, tooltip});
      // A truncated node is drawn red; any other's colour is the look's.
      if (seen.node_line.empty() || (value_of(seen.node_line, "color") == "red" && value_of(line, "color") != "red"))
        seen.node_line = line;
      has_node = true;
    }
    bool plain = has_node && value_of(seen.node_line, "color") != "red";
    if ((!found[k] || (!plain_found[k] && plain)) && has_node && !seen.root_line.empty() &&
        !seen.edge_attributes.empty()) {
      seen.header = header;
      // With only truncated nodes to copy from, the root's border colour replaces the red, or each
      // node drawn in this look would seem truncated.
      if (!plain) seen.node_line = with_value(seen.node_line, "color", value_of(seen.root_line, "color"));
      of = seen;
      found[k] = true;
      plain_found[k] = plain;
    }
  }
  if (!found[0]) l.call = usual(graph_kind::call);
  if (!found[1]) l.caller = usual(graph_kind::caller);
  return l;
}

// Breaks a long name into left-aligned lines. `since_last` counts the characters since the last
// break and `left` those still to come, this one included, so no short scrap is split off the end.
// With the fold at 17, "alpha_beta_gamma_delta_epsilon" passes the underscore at 16 and breaks
// before the one at 22, with 8 characters left; the fold then becomes (17 + 22 + 1) / 2 = 20,
// nearer to the line just made.
std::string label_of(const std::string& name) {
  const std::string break_before = "\\_/<({[: =-+@%#~?$", break_after = ">]),:;|";
  std::string result;
  int fold = 17, since_last = 0;
  std::size_t left = name.size();
  char previous = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i], next = i + 1 < name.size() ? name[i + 1] : '\0';
    std::string written = record_escaped(c);
    // A lower-to-upper step inside a word is a weaker place to break, so the branch using it waits
    // for a third more than the fold: over 22 characters while the fold is 17.
    bool upper_next = std::isupper(static_cast<unsigned char>(next)) && !std::isupper(static_cast<unsigned char>(c));
    if (c == '\n') {
      result += written;
      fold = (3 * fold + since_last + 2) / 4;
      since_last = 1;
    } else if ((previous != ':' || c != ':') && static_cast<int>(left) > fold / 3 && since_last > fold &&
               break_before.find(c) != std::string::npos) {
      result += "\\l" + written;
      fold = (fold + since_last + 1) / 2;
      // The character already stands on the new line, so the count starts at 1; where the break
      // comes after the character it starts at 0.
      since_last = 1;
    } else if (static_cast<int>(left) > 1 + fold / 3 && since_last > fold + fold / 3 && upper_next) {
      result += written + "\\l";
      fold = (fold + since_last + 1) / 2;
      since_last = 0;
    } else if (static_cast<int>(left) > fold / 3 && since_last > fold && break_after.find(c) != std::string::npos &&
               (c != ':' || next != ':')) {
      result += written + "\\l";
      fold = (fold + since_last + 1) / 2;
      since_last = 0;
    } else {
      result += written;
      ++since_last;
    }
    --left;
    previous = c;
  }
  return result;
}

// `g.nodes` holds indices into `nodes`, while `g.edges` and `g.truncated` go by position in
// `g.nodes`. Position 0 is the root, so the graph must have at least one node.
std::string graph_source(const corrected_graphs::graph& g, const std::vector<node>& nodes, const look& l) {
  const kind_look& k = l.of(g.kind);
  // A page the generator has drawn before keeps its label and tooltip exactly; only an unknown one
  // gets a label folded here and a blank tooltip.
  auto shown = [&](std::size_t at) {
    const node& n = nodes[g.nodes[at]];
    auto known = l.by_page.find(n.page);
    return known != l.by_page.end() ? known->second : look::shown{label_of(n.name), " "};
  };
  std::string text = "digraph \"" + dot_graph::label_text(shown(0).label) + "\"\n" + k.header;
  // Edges are grouped by the node they are written from, the callee in a caller graph, so each
  // node's line is followed by its own edges.
  std::vector<std::vector<std::size_t>> out(g.nodes.size());
  for (const auto& [caller, callee] : g.edges) {
    if (g.kind == graph_kind::call) out[caller].push_back(callee);
    else out[callee].push_back(caller);
  }
  for (std::size_t at = 0; at < g.nodes.size(); ++at) {
    look::shown s = shown(at);
    const node& n = nodes[g.nodes[at]];
    // The root keeps its own line, and a node without a page loses the template's link, which
    // would otherwise point at the page the template came from.
    std::string line = at == 0     ? k.root_line
                       : n.linked ? with_value(k.node_line, "URL", "$" + n.page)
                                  : without_value(k.node_line, "URL");
    line = with_value(with_value(line, "label", s.label), "tooltip", s.tooltip);
    if (g.truncated[at]) line = with_value(line, "color", "red");
    text += numbered(line, at + 1) + "\n";
    for (std::size_t to : out[at])
      text += "  Node" + std::to_string(at + 1) + " -> Node" + std::to_string(to + 1) + " [" + k.edge_attributes + "];\n";
  }
  return text + "}\n";
}

std::string for_drawing(const std::string& source, const std::string& prefix) {
  std::string text;
  std::istringstream lines(source);
  for (std::string line; std::getline(lines, line);) {
    std::string url = value_of(line, "URL");
    // A leading "$" marks a link into the documentation: "$a.html" with the prefix "../" becomes
    // "../a.html". The target makes it open in the whole window, since an SVG shown in an iframe
    // would otherwise load the page inside its frame.
    if (!url.empty() && url[0] == '$') line = with_value(with_value(line, "URL", prefix + url.substr(1)), "target", "_top");
    text += line + "\n";
  }
  return text;
}

std::string sized(const std::string& page, const std::string& picture, int width_points, int height_points) {
  std::size_t at = picture_at(page, picture);
  if (at == std::string::npos) return page;
  std::size_t open = page.rfind('<', at), close = page.find('>', at);
  if (open == std::string::npos || close == std::string::npos) return page;
  std::string tag = page.substr(open, close - open);
  // Pixels at 96 to the inch, rounded up.
  auto pixels = [](int points) { return std::to_string((points * 4 + 2) / 3); };
  for (auto [name, points] : {std::pair<const char*, int>{" width=\"", width_points}, {" height=\"", height_points}}) {
    std::size_t value = tag.find(name);
    // A size the tag does not state is not added.
    if (value == std::string::npos) continue;
    value += std::string(name).size();
    tag.replace(value, tag.find('"', value) - value, pixels(points));
  }
  return page.substr(0, open) + tag + page.substr(close);
}

namespace {

// The areas of a cmapx map as the generator puts them in its pages: without graphviz's ids,
// links under `prefix`.
std::string areas_of(const std::string& cmapx, const std::string& prefix) {
  std::string areas;
  std::istringstream lines(cmapx);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("<area", 0) != 0) continue;
    // The 5 is the length of the text searched for, so the next quote found is the one closing the
    // id, and it is erased too.
    if (std::size_t id = line.find(" id=\""); id != std::string::npos)
      line.erase(id, line.find('"', id + 5) + 1 - id);
    if (std::size_t href = line.find("href=\"$"); href != std::string::npos) line.replace(href + 6, 1, prefix);
    areas += line + "\n";
  }
  return areas;
}

}  // namespace

std::string mapped(const std::string& page, const std::string& picture, const std::string& cmapx,
                   const std::string& prefix) {
  std::size_t at = picture_at(page, picture);
  if (at == std::string::npos) return page;
  std::size_t close = page.find('>', at);
  std::size_t usemap = page.find("usemap=\"#", at);
  // A usemap beyond the tag's end belongs to a later picture, whose map must not be overwritten.
  if (usemap == std::string::npos || usemap > close) return page;
  std::size_t name_start = usemap + 9;
  std::string name = page.substr(name_start, page.find('"', name_start) - name_start);
  std::size_t map = page.find("<map name=\"" + name + "\"", close);
  if (map == std::string::npos) return page;
  // What stands between the map's opening tag and its end is replaced whole, so areas of the old
  // graph do not linger under the new picture.
  std::size_t areas = page.find('>', map) + 1, end = page.find("</map>", map);
  if (end == std::string::npos) return page;
  return page.substr(0, areas) + "\n" + areas_of(cmapx, prefix) + page.substr(end);
}

std::string noted(const std::string& page, const std::string& picture, const std::string& html) {
  auto [start, end] = block_of(page, picture);
  if (end == std::string::npos) return page;
  std::size_t inside = end - 6;  // before the block's own </div>
  return page.substr(0, inside) + html + "\n" + page.substr(inside);
}

std::string without(const std::string& page, const std::string& picture) {
  auto [start, end] = block_of(page, picture);
  if (end == std::string::npos) return page;
  // The newline goes too, so taking out a block that with_graph inserted from block_for restores
  // the page exactly.
  if (end < page.size() && page[end] == '\n') ++end;
  return page.substr(0, start) + page.substr(end);
}

namespace {

// Where the documentation of the member whose anchor is `anchor` opens (its memdoc block), not
// its line in a summary table; npos where it has none on the page.
std::size_t member_doc(const std::string& page, const std::string& anchor) {
  const std::string memdoc = "<div class=\"memdoc\">";
  // An anchor can occur more than once on a page, so each occurrence is tried until one leads to
  // the documentation.
  for (std::size_t at = page.find("id=\"" + anchor + "\""); at != std::string::npos;
       at = page.find("id=\"" + anchor + "\"", at + 1)) {
    std::size_t line = page.rfind('\n', at);
    std::size_t next_doc = page.find(memdoc, at);
    // With no documentation block after this occurrence, later ones cannot have one either.
    if (next_doc == std::string::npos) break;
    std::string_view before(page.data() + at, next_doc - at);
    bool in_summary = page.compare(line == std::string::npos ? 0 : line + 1, 3, "<tr") == 0;
    // The block found belongs to this member only if its own item opens on the way and no other
    // anchor does; otherwise it is the next member's.
    if (!in_summary && before.find("<div class=\"memitem\">") != std::string_view::npos &&
        before.find("<a id=\"", 1) == std::string_view::npos)
      return next_doc;
  }
  return std::string::npos;
}

}  // namespace

std::string with_graph(const std::string& page, const std::string& anchor, graph_kind kind, const std::string& block) {
  std::size_t doc = member_doc(page, anchor);
  if (doc == std::string::npos) return page;
  std::size_t end = end_of_div(page, doc);
  if (end == std::string::npos) return page;
  // Just inside the closing tag of the member's documentation, which is where a caller graph goes.
  std::size_t insert = end - 6;
  if (kind == graph_kind::call) {
    // Before the caller graph, where the member has one.
    for (std::size_t h = page.find(heading_open, doc); h != std::string::npos && h < insert;
         h = page.find(heading_open, h + 1)) {
      std::size_t picture = page.find("_icgraph.", h);
      std::size_t next = page.find(heading_open, h + 1);
      // The picture must come before the next heading, or it belongs to that one and this heading
      // is some other diagram's.
      if (picture != std::string::npos && picture < insert && (next == std::string::npos || picture < next)) {
        insert = h;
        break;
      }
    }
  }
  return page.substr(0, insert) + block + page.substr(insert);
}

// A PNG needs the image map for its links, so only that branch uses `map_name` and `cmapx`; any
// other format is framed as an SVG, and only there do the sizes count.
std::string block_for(const block_request& r) {
  std::string block = heading_open + "\n" + heading_of(r.kind) + "</div>\n" + content_open + "\n";
  if (r.format == "png") {
    block += "<div class=\"center\"><img src=\"" + r.picture + "\" border=\"0\" usemap=\"#" + r.map_name +
             "\" alt=\"\"/></div>\n<map name=\"" + r.map_name + "\" id=\"" + r.map_name + "\">\n" +
             areas_of(r.cmapx, r.prefix) + "</map>\n";
  } else {
    auto pixels = [](int points) { return std::to_string((points * 4 + 2) / 3); };
    block += "<div class=\"center\"><iframe scrolling=\"no\" frameborder=\"0\" src=\"" + r.picture + "\" width=\"" +
             pixels(r.width_points) + "\" height=\"" + pixels(r.height_points) +
             "\"><p><b>This browser is not able to show SVG: try Firefox, Chrome, Safari, or Opera "
             "instead.</b></p></iframe>\n</div>\n";
  }
  return block + "</div>\n";
}

namespace {

// Serves both to find a list and to write one, so the text must match the generator's exactly.
std::string list_opening(bool referenced_by) {
  return std::string("<p class=\"reference\">") + (referenced_by ? "Referenced by " : "References ");
}

// Where the member's list opens and just after it closes; npos where it has none.
std::pair<std::size_t, std::size_t> list_at(const std::string& page, const std::string& anchor, bool referenced_by) {
  std::size_t doc = member_doc(page, anchor);
  if (doc == std::string::npos) return {std::string::npos, std::string::npos};
  std::size_t end = end_of_div(page, doc);
  std::size_t at = page.find(list_opening(referenced_by), doc);
  // The second value here is the end of the member's documentation, not of a list. It lets
  // with_list tell a member without a list, where one can be added, from a member that is not on
  // the page.
  if (at == std::string::npos || at > end) return {std::string::npos, end};
  std::size_t close = page.find("</p>", at);
  return {at, close == std::string::npos ? std::string::npos : close + 4};
}

}  // namespace

std::vector<listed> list_of(const std::string& page, const std::string& anchor, bool referenced_by, const std::string& prefix) {
  std::vector<listed> entries;
  auto [at, end] = list_at(page, anchor, referenced_by);
  if (at == std::string::npos || end == std::string::npos) return entries;
  const std::string link = "<a class=\"el\" href=\"";
  for (std::size_t a = page.find(link, at); a != std::string::npos && a < end; a = page.find(link, a + 1)) {
    std::size_t href = a + link.size(), href_end = page.find('"', href);
    std::size_t text = page.find('>', href_end) + 1, text_end = page.find("</a>", text);
    if (text_end == std::string::npos || text_end > end) break;
    std::string target = page.substr(href, href_end - href);
    // Taking the prefix off makes targets comparable between pages at different depths; with_list
    // puts its own prefix back on.
    if (target.rfind(prefix, 0) == 0) target.erase(0, prefix.size());
    entries.push_back({page.substr(text, text_end - text), target});
  }
  return entries;
}

// An empty `entries` removes the list. Each entry's text is written as it stands, so it must
// already be HTML, as list_of returns it.
std::string with_list(const std::string& page, const std::string& anchor, bool referenced_by,
                      const std::vector<listed>& entries, const std::string& prefix) {
  auto [at, end] = list_at(page, anchor, referenced_by);
  if (end == std::string::npos) return page;
  std::string list;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Two entries read "a, and b", three "a, b, and c".
    if (i > 0) list += i + 1 == entries.size() ? ", and " : ", ";
    list += "<a class=\"el\" href=\"" + prefix + entries[i].href + "\">" + entries[i].text + "</a>";
  }
  std::string paragraph = entries.empty() ? "" : list_opening(referenced_by) + list + ".</p>";
  if (at != std::string::npos) {
    // Here `end` is the end of the old list; the newlines after it go as well when the list is
    // removed, so no gap stays behind.
    std::size_t after = end;
    if (paragraph.empty()) {
      while (after < page.size() && page[after] == '\n') ++after;
      return page.substr(0, at) + page.substr(after);
    }
    return page.substr(0, at) + paragraph + page.substr(end);
  }
  if (paragraph.empty()) return page;
  // A new list where the generator writes one: after the definition's line and the references,
  // before the graphs.
  std::size_t doc = member_doc(page, anchor), insert = end - 6;
  // The earliest landmark wins: "References" goes before both "Referenced by" and the graphs,
  // while "Referenced by" looks for the graphs alone. With neither present the list ends the
  // member's documentation.
  for (const std::string& before : {std::string("<div class=\"dynheader\">"), list_opening(true)}) {
    if (referenced_by && before != heading_open) continue;
    std::size_t found = page.find(before, doc);
    if (found != std::string::npos && found < insert) insert = found;
  }
  return page.substr(0, insert) + paragraph + "\n\n" + page.substr(insert);
}

// Whole units only: atoi stops at the first character that is not a digit, so "123.75pt" gives
// 123. A size missing from the svg tag itself is 0, even if an element inside the drawing has one.
std::pair<int, int> svg_size(const std::string& svg) {
  std::size_t tag = svg.find("<svg");
  if (tag == std::string::npos) return {0, 0};
  std::size_t close = svg.find('>', tag);
  auto number = [&](const char* name) {
    std::size_t at = svg.find(name, tag);
    if (at == std::string::npos || at > close) return 0;
    return std::atoi(svg.c_str() + at + std::string(name).size());
  };
  return {number(" width=\""), number(" height=\"")};
}

}  // namespace corrected_pages
