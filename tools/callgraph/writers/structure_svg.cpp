/*
 * Turns one report row into a graphviz digraph and has the dot program lay it out as SVG. dot_text
 * builds the source in memory: two clusters of routines, one edge per judged call styled by its
 * verdicts, then a legend. write puts that source in a temporary file beside the target, runs dot
 * on it, deletes it, and stores the SVG only if dot produced output.
 */
#include "writers/structure_svg.h"

#include <filesystem>
#include <fstream>

#include "base/atomic_file.h"
#include "model/call_structure.h"
#include "runs/processes.h"

namespace structure_svg {

namespace {

// Makes a DOT string literal: a newline becomes the two characters \n, which dot reads as a line
// break in a label, and quotes and backslashes get a backslash in front.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string dot_text(const report::row& row, bool call_graph_only) {
  std::string text = "digraph structure {\n  label=" +
                     quoted(row.configuration + (row.ran ? "" : " (not run)")) +
                     "; labelloc=t; fontname=Helvetica;\n"
                     "  node [shape=box, fontname=Helvetica];\n"
                     "  edge [fontname=Helvetica, fontsize=9];\n";
  for (const char* unit : {"upper", "lower"}) {
    text += std::string("  subgraph cluster_") + unit + " {\n    label=" +
            (std::string(unit) == "upper" ? "\"upper\"" : "\"lower: module LOWER\"") + ";\n";
    for (std::string_view routine : call_structure::routines)
      if (call_structure::unit_of(routine) == unit) text += "    " + std::string(routine) + ";\n";
    text += "  }\n";
  }
  for (const verdict::call_verdict& c : row.verdict.calls) {
    // With call_graph_only the call graph stands in for the caller graph too, so the tests below
    // need no separate case for it.
    const verdict::graph_verdict& other = call_graph_only ? c.call_graph : c.caller_graph;
    bool ignored = c.call_graph.result == verdict::shown::ignored ||
                   other.result == verdict::shown::ignored;
    bool unshown = c.call_graph.result == verdict::shown::no_graph ||
                   other.result == verdict::shown::no_graph;
    std::string attributes;
    // A call left out of one graph while the other is missing counts as left out: red wins over
    // grey. A row that did not run has all its edges grey and without labels.
    if (!row.ran || (unshown && !ignored)) attributes = "color=grey60";
    else if (ignored) attributes = "color=red, style=dashed";
    // The appended text starts with a comma, which works because a colour was set above in each
    // case that gets here.
    if (row.ran && (ignored || unshown))
      attributes += std::string(", fontcolor=") + (ignored ? "red" : "grey40") + ", label=" +
                    quoted(std::string("call graph: ") + verdict::name_of(c.call_graph.result) +
                           (call_graph_only ? ""
                                            : std::string("\ncaller graph: ") +
                                                  verdict::name_of(c.caller_graph.result)));
    // Routine names go in unquoted, so they must be plain DOT identifiers.
    text += "  " + c.caller + " -> " + c.callee + (attributes.empty() ? "" : " [" + attributes + "]") +
            ";\n";
  }
  text +=
      "  legend [shape=plaintext, fontsize=10, label=<<table border=\"0\" cellspacing=\"2\">"
      "<tr><td align=\"left\">&#8212; drawn in the call graph" +
      std::string(call_graph_only ? "" : " and the caller graph") + "</td></tr>"
      "<tr><td align=\"left\"><font color=\"red\">- - left out of a graph that was drawn</font>"
      "</td></tr>"
      "<tr><td align=\"left\"><font color=\"grey40\">&#8212; a graph not drawn at all</font>"
      "</td></tr></table>>];\n"
      "  LEVEL2INLOWER -> legend [style=invis];\n"
      "}\n";
  return text;
}

step::status write(const report::row& row, const std::string& path, bool call_graph_only) {
  std::string source = path + ".dot";
  if (step::status written = atomic_file::write(source, dot_text(row, call_graph_only)); !written) return written;
  // The source is removed whether or not dot succeeded, and a failed removal is not reported.
  // Empty output is the sign of failure, and path is then left untouched.
  std::string svg = processes::output_of({"dot", "-Tsvg", source});
  std::error_code ignored;
  std::filesystem::remove(source, ignored);
  if (svg.empty()) return step::status::failed("graphviz's dot cannot lay out " + source);
  return atomic_file::write(path, svg);
}

}  // namespace structure_svg
