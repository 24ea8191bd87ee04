// The rows of the audit's result tables, named: the TSV writer writes them and every later reader
// (the reduction, the tools' comparison) reads them back through the same types, never by column
// number.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/call_judge.h"
#include "model/summary.h"
#include "readers/dot_graph.h"

namespace result_rows {

// edges.tsv: one edge of one configuration's graphs, its kind, verdict and cause written by
// name and text and read back to the same.
struct edge_row {
  std::string configuration;
  dot_graph::graph_kind graph = dot_graph::graph_kind::call;
  std::string caller, callee;
  call_judge::edge_verdict verdict = call_judge::edge_verdict::drawn;
  std::string call_site;  // "x.cpp:12"; empty where there is none
  call_judge::edge_cause cause = call_judge::edge_cause::none;  // none for a true call drawn
  bool operator==(const edge_row&) const = default;
};
inline constexpr char edges_header[] = "configuration\tgraph\tcaller\tcallee\tverdict\tcall_site\tcause\n";
std::string line_of(const edge_row& e);
// The rows of an edges.tsv, its header skipped; a line of too few fields, or of a kind or verdict
// no table names, is none. A cause no table gives reads as none.
std::vector<edge_row> edge_rows_of(const std::string& text);

// summary.tsv: a summary::row; a configuration that did not run has its counts empty.
inline constexpr char summary_header[] =
    "configuration\tgraph\tfunctions\tgraphs\tdrawn\tmissed\tno_graph\treference\tinvented\t"
    "not_judged\tprecision\trecall\n";
std::string line_of(const summary::row& s);
std::vector<summary::row> summary_rows_of(const std::string& text);

// suite.tsv: one case under one configuration and kind of graph.
struct suite_row {
  std::string category, case_name, configuration, graph;
  bool ran = false;
  std::size_t drawn = 0, missed = 0, no_graph = 0, reference = 0, invented = 0;
};
inline constexpr char suite_header[] =
    "category\tcase\tconfiguration\tgraph\tdrawn\tmissed\tno_graph\treference\tinvented\n";
std::string line_of(const suite_row& s);
std::vector<suite_row> suite_rows_of(const std::string& text);

// A field as a row holds it: no tab or line break.
std::string field(std::string text);

}  // namespace result_rows
