/*
 * Builds the whole report as one HTML page in a string: a table with a row per configuration and a
 * column per call, then the notes, then, if the report has a truth to compare with, the edges of
 * each configuration. Text from the report passes through escaped where it is shown, and
 * configuration names pass through path_part where they become links. The links are relative, so
 * the page has to be stored beside the configurations' directories and the two .tsv files.
 */
#include "html_writer.h"

#include <map>

namespace html_writer {

namespace {

// Quotes are replaced as well, so the result fits inside a quoted attribute as well as in running
// text. Apply it once per string: a second pass would escape the ampersands of the first and show
// the entities to the reader.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// A configuration's name is also its directory; '+' and '=' are fine in a path but not
// everywhere in a URL.
std::string path_part(const std::string& name) {
  std::string out;
  const char* hex = "0123456789ABCDEF";
  // The byte is read as unsigned so that both halves index hex within 0 to 15; a negative char
  // would index before the array. A '+' is 0x2B and becomes %2B. A '/' is encoded too, which keeps
  // the name a single path segment.
  for (unsigned char c : name) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_' || c == '.';
    if (plain) out += static_cast<char>(c);
    else out += std::string("%") + hex[c >> 4] + hex[c & 15];
  }
  return out;
}

std::string verdict_cell(const std::string& configuration, const char* graph,
                         const verdict::graph_verdict& v) {
  // The verdict's name is both the visible text and the CSS class, so the colours apply only while
  // the style rules in write use the same names.
  std::string name = verdict::name_of(v.result);
  std::string text = std::string(graph) + ": " + name;
  if (v.page.empty()) return "<span class=\"" + name + "\">" + escaped(text) + "</span>";
  // The page is escaped for HTML but not passed through path_part, which would turn the '#' before
  // an anchor into %23 and make it part of the file name.
  return "<a class=\"" + name + "\" href=\"" + path_part(configuration) + "/html/" +
         escaped(v.page) + "\">" + escaped(text) + "</a>";
}

}  // namespace

std::string write(const report::report& r) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>zib: the generator's call and caller graphs</title>\n<style>\n"
      "body { font-family: sans-serif; }\n"
      "table { border-collapse: collapse; }\n"
      "td, th { border: 1px solid #bbb; padding: 0.2em 0.5em; vertical-align: top; }\n"
      "td a, td span { display: block; white-space: nowrap; }\n"
      ".ignored { color: #c00; font-weight: bold; }\n"
      ".no-graph { color: #888; }\n"
      "</style>\n</head>\n<body>\n"
      "<h1>Which calls the generator's graphs show</h1>\n<p>" + escaped(r.generator) +
      ". For each call of zib's structure: the caller's call graph, then the callee's caller graph."
      " Each verdict links the page that holds that graph.</p>\n<table>\n<tr><th>configuration</th>";
  // The headings come from the first row alone, while each row below prints its own calls in its
  // own order. The columns line up only if all rows hold the same calls in the same order. Without
  // rows, just the fixed columns remain.
  if (!r.rows.empty())
    for (const verdict::call_verdict& c : r.rows.front().verdict.calls)
      page += "<th>" + escaped(c.caller) + " &rarr; " + escaped(c.callee) + "</th>";
  page += "<th>\"some calls are ignored\"</th><th>picture</th></tr>\n";

  for (const report::row& row : r.rows) {
    std::string directory = path_part(row.configuration);
    page += "<tr><th><a href=\"" + directory + "/Doxyfile\">" + escaped(row.configuration) +
            "</a><br><small>" + escaped(row.description) + "</small></th>";
    if (!row.ran) {
      // The cell spans the call columns plus the two fixed ones at the end, so with 3 calls it
      // spans 5. A row that did not run therefore still needs its list of calls for the width to
      // be right.
      page += "<td colspan=\"" + std::to_string(row.verdict.calls.size() + 2) + "\">not run: " +
              escaped(row.not_run) + "</td></tr>\n";
      continue;
    }
    for (const verdict::call_verdict& c : row.verdict.calls)
      page += "<td>" + verdict_cell(row.configuration, "call graph", c.call_graph) +
              verdict_cell(row.configuration, "caller graph", c.caller_graph) + "</td>";
    page += std::string("<td>") + verdict::name_of(verdict::message_of(row.verdict)) + "</td>";
    page += "<td><a href=\"" + directory + "/structure.svg\">structure</a></td></tr>\n";
  }
  page += "</table>\n";

  // Works on a copy because the report is const. The report's own notes come first, then those of
  // each row with the configuration's name in front, as a note in this list no longer stands
  // beside its row.
  std::vector<std::string> notes = r.notes;
  for (const report::row& row : r.rows)
    for (const std::string& note : row.verdict.notes) notes.push_back(row.configuration + ": " + note);
  if (!notes.empty()) {
    page += "<h2>Notes</h2>\n<ul>\n";
    for (const std::string& note : notes) page += "<li>" + escaped(note) + "</li>\n";
    page += "</ul>\n";
  }
  if (r.has_truth) {
    page += "<h2>Every edge drawn, against the compiler's call graph</h2>\n<p>Each edge of each "
            "configuration's graphs: <span class=\"drawn\">drawn</span> (a true call), "
            "<span class=\"ignored\">missed</span> (a true call between documented functions, in "
            "no graph of its kind), reference (the code takes the callee's address, and calls "
            "nothing), invented (the code neither calls nor references it). The truth: "
            "<a href=\"truth.tsv\">truth.tsv</a>; every edge: <a href=\"edges.tsv\">edges.tsv</a>."
            "</p>\n";
    for (const report::row& row : r.rows) {
      if (!row.ran) continue;
      // Counts are keyed by their printed label, such as "caller graph drawn", so they come out in
      // alphabetical order and a combination that never occurs is left out rather than shown as 0.
      std::map<std::string, int> counts;
      for (const call_judge::edge& e : row.calls.edges)
        ++counts[std::string(e.graph == dot_graph::graph_kind::call ? "call" : "caller") + " graph " +
                 call_judge::name_of(e.verdict)];
      page += "<h3>" + escaped(row.configuration) + "</h3>\n<p>";
      for (const auto& [what, n] : counts) page += escaped(what) + ": " + std::to_string(n) + ". ";
      page += "</p>\n<ul>\n";
      for (const call_judge::edge& e : row.calls.edges) {
        // Drawn edges are the expected result and appear only in the counts above; the list keeps
        // the other verdicts.
        if (e.verdict == call_judge::edge_verdict::drawn) continue;
        page += std::string("<li><b>") + call_judge::name_of(e.verdict) + "</b> in the " +
                (e.graph == dot_graph::graph_kind::call ? "call" : "caller") + " graph: " +
                escaped(e.caller) + " &rarr; " + escaped(e.callee) +
                (e.where.empty() ? "" : " (" + escaped(e.where) + ")") + "</li>\n";
      }
      // These three lists hold ready-made text from the judging step and share the list of edges,
      // each entry led by a word that tells its kind.
      for (const std::string& m : row.calls.merged) page += "<li>merged: " + escaped(m) + "</li>\n";
      for (const std::string& t : row.calls.twice)
        page += "<li>documented twice: " + escaped(t) + "</li>\n";
      for (const std::string& n : row.calls.not_judged)
        page += "<li>not judged: " + escaped(n) + "</li>\n";
      page += "</ul>\n";
    }
  }
  return page + "</body>\n</html>\n";
}

}  // namespace html_writer
