// The tools audit written out: tools.tsv, the same table for the terminal, and index.html with
// the table, the tools' versions and complaints, their pictures of zib's structure and every
// edge judged.
#pragma once

#include <string>

#include "model/tools_report.h"

namespace tools_writer {

// Header: tool, subject, graph, drawn, missed, reference, invented, precision, recall. A tool
// that did not run has the reason in its drawn column and the rest empty.
std::string write_tsv(const tools_report::report& r);

// Every edge judged: tool, subject, graph, caller, callee, verdict, where.
std::string write_edges(const tools_report::report& r);

std::string write_table(const tools_report::report& r);

std::string write_html(const tools_report::report& r);

}  // namespace tools_writer
