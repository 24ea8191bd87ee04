/*
 * Sets the summaries of several generator runs side by side, as a tab-separated table, a terminal
 * table and a section of a web page. The two side-by-side forms first gather every pair of
 * configuration and graph that occurs in some run, then look each pair up in each run, so runs
 * with different configurations still line up. The edges whose verdict changed arrive already
 * grouped and are only counted and listed here.
 */
#include "writers/versions_writer.h"

#include <algorithm>
#include <map>

#include "writers/html_text.h"

namespace versions_writer {

namespace {

// Pads on the right; text as wide as the column or wider still gets one blank to part it from the
// next cell.
std::string padded(const std::string& s, std::size_t width) {
  return s.size() >= width ? s + " " : s + std::string(width - s.size(), ' ');
}

// Pads on the left, with the same rule of at least one blank.
std::string right(const std::string& s, std::size_t width) {
  return s.size() >= width ? " " + s : std::string(width - s.size(), ' ') + s;
}

// The rows of every run, by configuration and graph, in the first run's order.
std::vector<std::pair<std::string, std::string>> keys_of(const std::vector<versions::run>& runs) {
  // Each pair is kept once, where it first occurs; pairs found only in a later run go to the end.
  // Runs with a, b and then b, c give a, b, c. A list with a linear search is used since a sorted
  // map would lose that order.
  std::vector<std::pair<std::string, std::string>> keys;
  for (const versions::run& r : runs)
    for (const summary::row& row : r.rows)
      if (std::find(keys.begin(), keys.end(), std::make_pair(row.configuration, row.graph)) == keys.end())
        keys.push_back({row.configuration, row.graph});
  return keys;
}

// Gives the first matching row, or null when this run has none. The pointer leads into the run
// itself, so it holds only as long as the run's rows are left alone.
const summary::row* find(const versions::run& r, const std::pair<std::string, std::string>& k) {
  for (const summary::row& row : r.rows)
    if (row.configuration == k.first && row.graph == k.second) return &row;
  return nullptr;
}

constexpr std::size_t listed = 8;  // edges shown per group on the terminal

}  // namespace

// One line per run and row, without lining the runs up: a pair that a run lacks has no line here.
std::string write_tsv(const std::vector<versions::run>& runs) {
  std::string text =
      "generator\tconfiguration\tgraph\tdrawn\tmissed\tno_graph\treference\tinvented\tnot_judged\t"
      "precision\trecall\n";
  for (const versions::run& r : runs)
    for (const summary::row& row : r.rows)
      text += r.version + "\t" + row.configuration + "\t" + row.graph + "\t" +
              std::to_string(row.drawn) + "\t" + std::to_string(row.missed) + "\t" +
              std::to_string(row.no_graph) + "\t" + std::to_string(row.reference) + "\t" +
              std::to_string(row.invented) + "\t" + std::to_string(row.not_judged) + "\t" +
              row.precision + "\t" + row.recall + "\n";
  return text;
}

std::string write_table(const std::vector<versions::run>& runs,
                        const std::vector<versions::group>& changes) {
  // The first column fits the longest configuration with two blanks to spare, and is at least 14
  // wide.
  std::size_t width = 14;
  for (const auto& k : keys_of(runs)) width = std::max(width, k.first.size() + 2);
  std::string text = padded("configuration", width) + padded("graph", 7);
  // Each run gets 34 columns. The fixed part of the heading takes 24, so a version of up to 9
  // characters keeps the columns straight; a longer one pushes the later headings to the right.
  for (const versions::run& r : runs) text += right(r.version + ": drawn miss n-g ref inv", 34);
  text += "\n";
  for (const auto& k : keys_of(runs)) {
    text += padded(k.first, width) + padded(k.second, 7);
    for (const versions::run& r : runs) {
      const summary::row* row = find(r, k);
      // A run without the row and a row that did not run read the same. The five numbers stand in
      // the order the heading names them.
      std::string cell = !row ? "not run" : !row->ran ? "not run" : std::to_string(row->drawn) + " " +
                         std::to_string(row->missed) + " " + std::to_string(row->no_graph) + " " +
                         std::to_string(row->reference) + " " + std::to_string(row->invented);
      text += right(cell, 34);
    }
    text += "\n";
  }
  // Counted over the groups before anything is listed, so the total includes the edges cut from
  // the lists below.
  std::size_t all = 0;
  for (const versions::group& g : changes) all += g.edges.size();
  text += "\n" + std::to_string(all) + " edges whose verdict differs between the generators:\n";
  for (const versions::group& g : changes) {
    text += "  " + std::to_string(g.edges.size()) + " " + g.described +
            (g.cause.empty() ? "" : " (" + g.cause + ")") + "\n";
    // A group of 11 edges shows 8 and then "and 3 more"; one of exactly 8 shows them all without
    // that line.
    for (std::size_t i = 0; i < g.edges.size() && i < listed; ++i)
      text += "      " + g.edges[i].configuration + " " + g.edges[i].graph + ": " +
              g.edges[i].caller + " -> " + g.edges[i].callee + "\n";
    if (g.edges.size() > listed)
      text += "      and " + std::to_string(g.edges.size() - listed) + " more\n";
  }
  return text;
}

// Returns a fragment without a page's head or closing tags, to be placed inside a page. Unlike the
// terminal's table it lists every edge of a group, folded under the group's line.
std::string write_html(const std::vector<versions::run>& runs,
                       const std::vector<versions::group>& changes, bool structure) {
  using html_text::escaped;
  std::string page = "<h2 id=\"versions\">Generators compared</h2>\n";
  if (structure)
    for (const versions::run& r : runs) {
      page += "<h3>zib's six calls, doxygen " + escaped(r.version) +
              "</h3>\n<table>\n<tr><th>configuration</th>";
      if (r.configurations.empty()) continue;
      // The headings come from the first configuration alone, so the others must hold the same
      // calls in the same order for their cells to stand under the right ones.
      for (const verdict::call_verdict& c : r.configurations.front().verdict.calls)
        page += "<th>" + escaped(c.caller) + " &rarr; " + escaped(c.callee) + "</th>";
      page += "</tr>\n";
      for (const report::row& row : r.configurations) {
        page += "<tr><td>" + escaped(row.configuration) + "</td>";
        // Each cell gives two verdicts for one call: that of the call graph, then that of the
        // caller graph.
        for (const verdict::call_verdict& c : row.verdict.calls)
          page += std::string("<td>") + verdict::name_of(c.call_graph.result) + " / " +
                  verdict::name_of(c.caller_graph.result) + "</td>";
        page += "</tr>\n";
      }
      page += "</table>\n";
    }
  page += "<h3>The summary side by side</h3>\n<table>\n<tr><th>configuration</th><th>graph</th>";
  for (const versions::run& r : runs)
    page += "<th>" + escaped(r.version) + ": drawn / missed / no-graph / reference / invented</th>";
  page += "</tr>\n";
  for (const auto& k : keys_of(runs)) {
    page += "<tr><td>" + escaped(k.first) + "</td><td>" + k.second + "</td>";
    for (const versions::run& r : runs) {
      // The null test has to come first, as the row is read right after it.
      const summary::row* row = find(r, k);
      page += "<td>" + (!row || !row->ran ? std::string("not run")
                                           : std::to_string(row->drawn) + " / " + std::to_string(row->missed) +
                                                 " / " + std::to_string(row->no_graph) + " / " +
                                                 std::to_string(row->reference) + " / " +
                                                 std::to_string(row->invented)) +
              "</td>";
    }
    page += "</tr>\n";
  }
  page += "</table>\n<h3>Edges whose verdict differs</h3>\n";
  for (const versions::group& g : changes) {
    page += "<details><summary>" + std::to_string(g.edges.size()) + " " + escaped(g.described) +
            (g.cause.empty() ? "" : " (" + escaped(g.cause) + ")") + "</summary>\n<ul>\n";
    for (const versions::change& c : g.edges)
      page += "<li>" + escaped(c.configuration) + " " + c.graph + ": " + escaped(c.caller) +
              " &rarr; " + escaped(c.callee) + "</li>\n";
    page += "</ul></details>\n";
  }
  return page;
}

}  // namespace versions_writer
