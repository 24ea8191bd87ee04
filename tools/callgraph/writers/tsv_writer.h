// The report for scripts: each table a fixed header line, then one fact per row.
#pragma once

#include <string>

#include "base/atomic_file.h"
#include "model/report.h"
#include "model/result_rows.h"
#include "model/summary.h"
#include "model/truth.h"

namespace tsv_writer {

inline constexpr char header[] = "configuration\tcaller\tcallee\tcall_graph\tcaller_graph\n";
inline constexpr char truth_header[] = "caller\tcallee\tsource\tline\n";
inline constexpr char truth_apart_header[] = "caller\tcallee\tkind\tsource\tline\n";

// Where a large table's text goes, a line at a time: the file it is written to.
using sink = atomic_file::sink;

// verdicts.tsv: one row per configuration and call of zib's structure.
std::string write(const report::report& r);

// truth.tsv: the program's own call graph, one row per call site between functions under the
// source root; a call the compiler gives no place has its source and line empty.
std::string write_truth(const truth::program& t);
void write_truth(const truth::program& t, const sink& out);

// truth_apart.tsv: the calls never judged as missed: out of the source root ("outside"),
// through a pointer ("indirect") and to a function the compiler made itself ("implicit").
std::string write_truth_apart(const truth::program& t);
void write_truth_apart(const truth::program& t, const sink& out);

// edges.tsv: every edge each configuration's graphs drew or missed, with its verdict, where the
// compiler makes the call (relative to the source root) and the cause it is grouped under.
std::string write_edges(const report::report& r);
void write_edges(const report::report& r, const sink& out);

// summary.tsv: per configuration and kind of graph, the counts, precision and recall; a
// configuration that did not run has its counts empty.
std::string write_summary(const std::vector<summary::row>& rows);

}  // namespace tsv_writer
