/*
 * Turns the report, the program's true calls and the summary rows into tab-separated text, a
 * header line first and then the rows in the order their containers hold them. The truth and edges
 * tables each have one body that hands lines to a sink; their string forms run that same body
 * through a collecting sink, so both give the same text.
 */
#include "writers/tsv_writer.h"

namespace tsv_writer {

std::string write(const report::report& r) {
  std::string text = header;
  for (const report::row& row : r.rows)
    for (const verdict::call_verdict& c : row.verdict.calls)
      text += row.configuration + "\t" + c.caller + "\t" + c.callee + "\t" +
              verdict::name_of(c.call_graph.result) + "\t" +
              verdict::name_of(c.caller_graph.result) + "\n";
  return text;
}

namespace {

// A call's place: its source and line, both empty where the compiler gave none.
std::string place(const truth::call& c) {
  // The lone tab keeps both columns present, so a row without a place has as many fields as one
  // ending in "a.cpp\t12".
  return c.file.empty() ? "\t" : c.file + "\t" + std::to_string(c.line);
}

}  // namespace

void write_truth(const truth::program& t, const sink& out) {
  out(truth_header);
  std::vector<std::string> names = truth::shown_names(t);
  // Caller and callee index the shown names unchecked, so both must be valid positions there.
  for (const truth::call& c : t.calls)
    if (c.kind == truth::call_kind::direct) out(names[c.caller] + "\t" + names[c.callee] + "\t" + place(c) + "\n");
}

void write_truth_apart(const truth::program& t, const sink& out) {
  out(truth_apart_header);
  std::vector<std::string> names = truth::shown_names(t);
  // The callee is written from the call's own name here, not looked up by index; a kind neither
  // outside nor implicit comes out as "indirect".
  for (const truth::call& c : t.calls)
    if (c.kind != truth::call_kind::direct)
      out(names[c.caller] + "\t" + c.callee_name + "\t" +
          (c.kind == truth::call_kind::outside    ? "outside"
           : c.kind == truth::call_kind::implicit ? "implicit"
                                                  : "indirect") +
          "\t" + place(c) + "\n");
}

void write_edges(const report::report& r, const sink& out) {
  out(result_rows::edges_header);
  // A drawn edge is written with cause none, whatever cause it carries.
  for (const report::row& row : r.rows)
    for (const call_judge::edge& e : row.calls.edges)
      out(result_rows::line_of(result_rows::edge_row{
          row.configuration, e.graph, e.caller, e.callee, e.verdict, e.call_site,
          e.verdict == call_judge::edge_verdict::drawn ? call_judge::edge_cause::none : e.cause}));
}

namespace {

std::string collected(const std::function<void(const sink&)>& write) {
  std::string text;
  // Each part is copied at once, so its view need only last for the call.
  write([&](std::string_view part) { text += part; });
  return text;
}

}  // namespace

std::string write_truth(const truth::program& t) {
  return collected([&](const sink& out) { write_truth(t, out); });
}

std::string write_truth_apart(const truth::program& t) {
  return collected([&](const sink& out) { write_truth_apart(t, out); });
}

std::string write_edges(const report::report& r) {
  return collected([&](const sink& out) { write_edges(r, out); });
}

std::string write_summary(const std::vector<summary::row>& rows) {
  std::string text = result_rows::summary_header;
  for (const summary::row& s : rows) text += result_rows::line_of(s);
  return text;
}

}  // namespace tsv_writer
