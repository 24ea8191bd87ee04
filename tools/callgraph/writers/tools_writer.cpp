/*
 * Turns one finished report on call-graph tools into four texts: two tab-separated tables for
 * scripts, an aligned table for the terminal and a whole web page. Each writer only reads the
 * report and returns a new string, so they share no state and can be called in any order. The
 * counts come from the report's rows, while the single edges, versions and complaints come from
 * its list of tools. Where rows are shown, one that was not judged has its reason in place of the
 * counts.
 */
#include "writers/tools_writer.h"

#include <algorithm>
#include <cstdio>

#include "writers/html_text.h"

namespace tools_writer {

namespace {

// Two outcomes only: a kind other than call is named caller.
const char* kind_name(name_judge::graph_kind k) {
  return k == name_judge::graph_kind::call ? "call" : "caller";
}

// Left-aligns a cell. Text that fills or exceeds the width is not cut but gets one blank, so the
// next cell never touches it: width 8 turns "call" into four letters and four blanks, and a name
// of 9 letters into 10 characters, which shifts the rest of its line.
std::string padded(const std::string& s, std::size_t width) {
  return s.size() >= width ? s + " " : s + std::string(width - s.size(), ' ');
}

// The counterpart for numbers, with the blanks in front: at width 6, "123" gets three blanks, and
// "1234567" gets one and takes 8 columns.
std::string right(const std::string& s, std::size_t width) {
  return s.size() >= width ? " " + s : std::string(width - s.size(), ' ') + s;
}

}  // namespace

std::string write_tsv(const tools_report::report& r) {
  std::string text = "tool\tsubject\tgraph\tdrawn\tmissed\treference\tinvented\tprecision\trecall\n";
  for (const tools_report::row& row : r.rows) {
    text += row.tool + "\t" + row.subject + "\t" + kind_name(row.graph) + "\t";
    // The reason takes the drawn column and five tabs follow it, so the line keeps the header's
    // nine columns: three names, the reason and five empty ones. A change to the header has to
    // change this count of tabs too.
    if (!row.judged) {
      text += row.not_run + "\t\t\t\t\t\n";
      continue;
    }
    const name_judge::counts& c = row.counts;
    text += std::to_string(c.drawn) + "\t" + std::to_string(c.missed) + "\t" +
            std::to_string(c.reference) + "\t" + std::to_string(c.invented) + "\t" +
            tools_report::precision(c) + "\t" + tools_report::recall(c) + "\n";
  }
  return text;
}

// No verdict is filtered out here, unlike in the page's lists of edges. Fields are joined as they
// are, so a tab or line break inside one would shift the columns.
std::string write_edges(const tools_report::report& r) {
  std::string text = "tool\tsubject\tgraph\tcaller\tcallee\tverdict\twhere\n";
  for (const tools_report::tool& t : r.tools)
    for (const auto& [subject, e] : t.edges)
      text += t.name + "\t" + subject + "\t" + kind_name(e.graph) + "\t" + e.caller + "\t" + e.callee +
              "\t" + name_judge::name_of(e.result) + "\t" + e.where + "\n";
  return text;
}

// The widths given to the headings are repeated for the cells below and must stay equal to them.
// With the narrowest first column a line takes 10 + 15 + 8 + 6 + 8 + 6 + 8 + 7 + 8 = 76 columns.
std::string write_table(const tools_report::report& r) {
  std::size_t width = 10;
  // The longest tool name sets the first column, with two blanks after it: a name of 14 letters
  // gives 16, while names of up to 8 leave the minimum of 10.
  for (const tools_report::row& row : r.rows) width = std::max(width, row.tool.size() + 2);
  std::string text = padded("tool", width) + padded("subject", 15) + padded("graph", 8) +
                     right("drawn", 6) + right("missed", 8) + right("ref", 6) +
                     right("invent", 8) + right("prec", 7) + right("recall", 8) + "\n";
  for (const tools_report::row& row : r.rows) {
    text += padded(row.tool, width) + padded(row.subject, 15) + padded(kind_name(row.graph), 8);
    // The reason runs on freely from where the numbers would start, as no cell follows it on the
    // line.
    if (!row.judged) {
      text += "  " + row.not_run + "\n";
      continue;
    }
    const name_judge::counts& c = row.counts;
    text += right(std::to_string(c.drawn), 6) + right(std::to_string(c.missed), 8) +
            right(std::to_string(c.reference), 6) + right(std::to_string(c.invented), 8) +
            right(tools_report::precision(c), 7) + right(tools_report::recall(c), 8) + "\n";
  }
  // The legend explains the shortened headings above, so a renamed column or a changed way of
  // counting has to be carried over into this text.
  text +=
      "\nPer tool, subject and kind of graph, against the compiler's call graph: drawn, a true\n"
      "    call given; missed, a true call left out (a dynamic tool's calls the run never made\n"
      "    are not counted); ref, a taken address given as a call; invent, given and no such\n"
      "    call, or no function of the code; prec = drawn / (drawn + ref + invent), recall =\n"
      "    drawn / (drawn + missed). The generator's missed counts also the calls of functions\n"
      "    it drew no graph for.\n\nversions:\n";
  for (const tools_report::tool& t : r.tools)
    text += "  " + padded(t.name, 11) + (t.version.empty() ? "not installed" : t.version) + "\n";
  // The generator is not in the list of tools, so its version gets a line of its own, left out
  // when the report has none.
  if (!r.generator.empty()) text += "  " + padded("doxygen", 11) + r.generator + "\n";
  // Set at the first message of the first tool that has one, so the heading appears once, and not
  // at all when no tool said anything.
  bool any = false;
  for (const tools_report::tool& t : r.tools)
    for (const std::string& m : t.messages) {
      if (!any) text += "\nwhat the tools said of the code (their first lines):\n";
      any = true;
      text += "  " + t.name + ": " + m + "\n";
    }
  if (!r.notes.empty()) {
    text += "\n";
    for (const std::string& n : r.notes) text += n + "\n";
  }
  return text;
}

// Builds the page in order: the table of counts, the versions, a section per tool, then the notes.
// Texts taken from the report pass through the escaping before they go in, apart from the
// precision and recall figures and the names of verdicts.
std::string write_html(const tools_report::report& r) {
  using html_text::escaped;
  // The style aligns the first three columns left and the others right, in the table of counts as
  // in the lists of edges. Its three classes colour a verdict's cell below.
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<title>Call-graph tools against the compiler</title>\n<style>body{font-family:sans-serif;"
      "margin:2em}table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:2px 6px;"
      "text-align:right}td:first-child,td:nth-child(2),td:nth-child(3){text-align:left}"
      ".missed,.invented{color:#b00}.reference{color:#a60}</style></head><body>\n"
      "<h1>Call-graph tools against the compiler's call graph</h1>\n<table>\n<tr><th>tool</th>"
      "<th>subject</th><th>graph</th><th>drawn</th><th>missed</th><th>reference</th>"
      "<th>invented</th><th>precision</th><th>recall</th></tr>\n";
  for (const tools_report::row& row : r.rows) {
    page += "<tr><td>" + escaped(row.tool) + "</td><td>" + escaped(row.subject) + "</td><td>" +
            kind_name(row.graph) + "</td>";
    if (!row.judged) {
      // The reason spans the six columns from drawn to recall, and its own style overrides the
      // right alignment those columns have.
      page += "<td colspan=\"6\" style=\"text-align:left\">" + escaped(row.not_run) + "</td></tr>\n";
      continue;
    }
    const name_judge::counts& c = row.counts;
    // The four counts must have one and the same type, or the braced list would not compile; their
    // order is that of the headings.
    for (std::size_t n : {c.drawn, c.missed, c.reference, c.invented})
      page += "<td>" + std::to_string(n) + "</td>";
    page += "<td>" + tools_report::precision(c) + "</td><td>" + tools_report::recall(c) +
            "</td></tr>\n";
  }
  page += "</table>\n<p>A dynamic tool's true calls that its run never made are not counted as "
          "missed. The generator's missed counts the calls of functions it drew no graph for "
          "too.</p>\n<h2>Versions</h2>\n<ul>\n";
  for (const tools_report::tool& t : r.tools)
    page += "<li>" + escaped(t.name) + ": " +
            escaped(t.version.empty() ? "not installed" : t.version) + "</li>\n";
  if (!r.generator.empty()) page += "<li>doxygen: " + escaped(r.generator) + "</li>\n";
  page += "</ul>\n";
  for (const tools_report::tool& t : r.tools) {
    // The same form of the tool's name serves as the section's anchor and as the folder of its
    // picture, so the picture has to be stored in a folder named that way, next to the page.
    page += "<h2 id=\"" + html_text::path_part(t.name) + "\">" + escaped(t.name) + "</h2>\n";
    if (!t.not_run.empty()) page += "<p>" + escaped(t.not_run) + "</p>\n";
    // The picture is linked only for a tool whose structure run took place.
    if (t.structure.ran)
      page += "<p><img src=\"" + html_text::path_part(t.name) +
              "/structure.svg\" alt=\"zib's structure as " + escaped(t.name) + " shows it\"></p>\n";
    if (!t.messages.empty()) {
      page += "<p>Its first complaints:</p>\n<pre>";
      for (const std::string& m : t.messages) page += escaped(m) + "\n";
      page += "</pre>\n";
    }
    // Collected apart from the page, so that the heading and the fold around it can be left out
    // when no edge remains.
    std::string list;
    for (const auto& [subject, e] : t.edges) {
      // Edges with these three verdicts are not listed: the list is for missed, reference and
      // invented calls, as its summary line says.
      if (e.result == name_judge::verdict::drawn || e.result == name_judge::verdict::outside ||
          e.result == name_judge::verdict::not_executed)
        continue;
      // Starts from a string object because two plain character pointers cannot be added. The
      // verdict's name doubles as the cell's class, so the style rules match only while the names
      // and the classes agree.
      list += std::string("<tr><td>") + kind_name(e.graph) + "</td><td>" + escaped(e.caller) +
              "</td><td>" + escaped(e.callee) + "</td><td class=\"" + name_judge::name_of(e.result) +
              "\">" + name_judge::name_of(e.result) + "</td><td>" + escaped(subject) + ": " +
              escaped(e.where) + "</td></tr>\n";
    }
    if (!list.empty())
      page += "<details><summary>missed, reference and invented calls</summary><table>\n"
              "<tr><th>graph</th><th>caller</th><th>callee</th><th>verdict</th><th>where</th></tr>\n" +
              list + "</table></details>\n";
  }
  if (!r.notes.empty()) {
    page += "<h2>Notes</h2>\n<ul>\n";
    for (const std::string& n : r.notes) page += "<li>" + escaped(n) + "</li>\n";
    page += "</ul>\n";
  }
  return page + "</body></html>\n";
}

}  // namespace tools_writer
