/*
 * Reports the case suite's results as the rows of suite.tsv, a terminal table and an HTML page.
 * write_tsv counts edges per case, configuration and kind of graph, while write_table and
 * write_html take their category figures from suite::categories_of. These two then go through the
 * results once more and list the rows that suite::differs picks, with wrong_counts saying what is
 * wrong. Case names are read through each result's folder pointer, which must be set and still
 * valid when a writer is called.
 */
#include "writers/suite_writer.h"

#include <cstdio>
#include <map>

#include "model/result_rows.h"
#include "writers/html_text.h"

namespace suite_writer {

namespace {

using call_judge::edge_verdict;

// Adds the outcome of the comparison, 1 where both the kind of graph and the verdict match and 0
// elsewhere.
std::size_t count(const report::row& row, dot_graph::graph_kind kind, edge_verdict v) {
  std::size_t n = 0;
  for (const call_judge::edge& e : row.calls.edges) n += e.graph == kind && e.verdict == v;
  return n;
}

// Text that already fills its column still gets one blank, so the next column does not touch it:
// 30 characters in a column of 30 come out as 31.
std::string padded(const std::string& text, std::size_t to) {
  return text.size() >= to ? text + " " : text + std::string(to - text.size(), ' ');
}

// Text longer than the column is kept whole and pushes the rest of the line to the right, since a
// cut figure would mislead.
std::string right(const std::string& text, std::size_t to) {
  return text.size() >= to ? text : std::string(to - text.size(), ' ') + text;
}

// "missed 2, invented 1": what a row gets wrong, both kinds of graph together.
std::string wrong_counts(const report::row& row) {
  std::string text;
  // Edges not judged have no place in this list, so a row with nothing but drawn and not judged
  // edges gives an empty text.
  for (edge_verdict v : {edge_verdict::missed, edge_verdict::no_graph, edge_verdict::reference,
                         edge_verdict::invented}) {
    std::size_t n = count(row, dot_graph::graph_kind::call, v) +
                    count(row, dot_graph::graph_kind::caller, v);
    if (n > 0) text += (text.empty() ? "" : ", ") + std::string(call_judge::name_of(v)) + " " + std::to_string(n);
  }
  return text;
}

using html_text::escaped;

}  // namespace

// A configuration that did not run still gets its two lines; the ran field tells it apart from one
// whose graphs merely hold no edges.
std::string write_tsv(const std::vector<suite::case_result>& results) {
  std::string text = result_rows::suite_header;
  for (const suite::case_result& r : results)
    for (const report::row& row : r.rows)
      for (dot_graph::graph_kind kind : {dot_graph::graph_kind::call, dot_graph::graph_kind::caller})
        text += result_rows::line_of(result_rows::suite_row{
            r.folder->category, r.folder->name, row.configuration,
            dot_graph::name_of(kind), row.ran, count(row, kind, edge_verdict::drawn),
            count(row, kind, edge_verdict::missed), count(row, kind, edge_verdict::no_graph),
            count(row, kind, edge_verdict::reference), count(row, kind, edge_verdict::invented)});
  return text;
}

std::string write_table(const std::vector<suite::case_result>& results,
                        const std::vector<std::string>& configurations) {
  std::vector<suite::category_row> rows = suite::categories_of(results, configurations);
  // The cells point into rows, so that vector must not change while the table is in use.
  std::map<std::string, std::map<std::string, const suite::category_row*>> table;
  // Keeps the categories in the order they first appear; walking the map instead would sort them
  // by name.
  std::vector<std::string> categories;
  for (const suite::category_row& c : rows) {
    if (table.find(c.category) == table.end()) categories.push_back(c.category);
    table[c.category][c.configuration] = &c;
  }
  std::string text = padded("category", 30) + right("cases", 5);
  // Headings carry the configuration's number, counted from 1, and the legend under the table
  // gives the name for it, so long names cannot widen the columns.
  for (std::size_t i = 0; i < configurations.size(); ++i)
    text += "  " + right("[" + std::to_string(i + 1) + "] prec", 10) + right("recall", 7) + right("diff", 5);
  text += "\n";
  for (const std::string& category : categories) {
    // The case count is read from one configuration, the first by name, and stands for the whole
    // category.
    const suite::category_row* first = table[category].begin()->second;
    std::string line = padded(category, 30) + right(std::to_string(first->cases), 5);
    for (const std::string& configuration : configurations) {
      auto found = table[category].find(configuration);
      if (found == table[category].end()) {
        // 24 is the width of one configuration's cells, 2 + 10 + 7 + 5, so the configurations
        // after the gap stay under their headings.
        line += std::string(24, ' ');
        continue;
      }
      const suite::category_row& c = *found->second;
      line += "  " + right(c.precision, 10) + right(c.recall, 7) + right(std::to_string(c.differing), 5);
    }
    text += line + "\n";
  }
  text += "\n";
  for (std::size_t i = 0; i < configurations.size(); ++i)
    text += "[" + std::to_string(i + 1) + "] " + configurations[i] + (i + 1 < configurations.size() ? "   " : "\n");
  text += "prec and recall over each category's call and caller graphs; diff: its cases whose graphs\n"
          "differ from the compiler's calls.\n\nCases whose graphs differ:\n";
  for (const suite::case_result& r : results)
    for (const report::row& row : r.rows)
      if (suite::differs(row))
        text += "  " + r.folder->category + "/" + r.folder->name + " [" + row.configuration + "]: " +
                wrong_counts(row) + "\n";
  return text;
}

std::string write_html(const std::vector<suite::case_result>& results,
                       const std::vector<std::string>& configurations,
                       const std::string& generator) {
  std::vector<suite::category_row> rows = suite::categories_of(results, configurations);
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>The case suite: the generator's call graphs against the compiler's</title>\n<style>\n"
      "body { font-family: sans-serif; margin: 1em; }\n"
      "table { border-collapse: collapse; }\n"
      "td, th { border: 1px solid #bbb; padding: 0.15em 0.4em; }\n"
      "td.n { text-align: right; font-variant-numeric: tabular-nums; }\n"
      ".wrong { color: #c00; font-weight: bold; }\n"
      "</style>\n</head>\n<body>\n<h1>The case suite</h1>\n<p>" + escaped(generator) +
      ", each case held against the compiler's call graph (<a href=\"suite.tsv\">suite.tsv</a>). "
      "Precision and recall over each category's call and caller graphs; differing: its cases "
      "whose graphs differ from the compiler's calls.</p>\n<table>\n<tr><th rowspan=\"2\">category</th>"
      "<th rowspan=\"2\">cases</th>";
  for (const std::string& c : configurations) page += "<th colspan=\"3\">" + escaped(c) + "</th>";
  page += "</tr>\n<tr>";
  for (std::size_t i = 0; i < configurations.size(); ++i)
    page += "<th>precision</th><th>recall</th><th>differing</th>";
  page += "</tr>\n";
  std::string current;
  // Unlike in the terminal table, cells are placed by position: to stand under the right heading,
  // the rows must come grouped by category and, within one, in the order of configurations.
  for (const suite::category_row& c : rows) {
    if (c.category != current) {
      // A new category closes the row before it. An empty current means that no row is open yet,
      // and the last row is closed after the loop.
      if (!current.empty()) page += "</tr>\n";
      current = c.category;
      page += "<tr><th>" + escaped(c.category) + "</th><td class=\"n\">" + std::to_string(c.cases) + "</td>";
    }
    page += "<td class=\"n\">" + c.precision + "</td><td class=\"n\">" + c.recall +
            "</td><td class=\"n" + (c.differing ? " wrong" : "") + "\">" +
            std::to_string(c.differing) + "</td>";
  }
  if (!current.empty()) page += "</tr>\n";
  page += "</table>\n<h2>Cases whose graphs differ</h2>\n<ul>\n";
  for (const suite::case_result& r : results)
    for (const report::row& row : r.rows)
      if (suite::differs(row)) {
        // The link expects the examples under reproducers/, then the configuration, then category
        // and case joined by a hyphen; whatever writes them has to keep to this layout.
        std::string name = r.folder->category + "-" + r.folder->name;
        page += "<li><a href=\"" + html_text::path_part("reproducers/" + row.configuration + "/" + name) +
                "/README.md\">" + escaped(r.folder->category + "/" + r.folder->name) + "</a> [" +
                escaped(row.configuration) + "]: " + escaped(wrong_counts(row)) + " <small>" +
                escaped(r.folder->shows) + "</small></li>\n";
      }
  return page + "</ul>\n</body>\n</html>\n";
}

}  // namespace suite_writer
