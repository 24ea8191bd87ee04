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

std::string write_truth(const truth::program& t) {
  std::string text = truth_header;
  for (const truth::call& c : t.calls)
    if (c.kind == truth::call_kind::direct)
      text += t.functions[c.caller].name + "\t" + c.callee_name + "\t" + c.file + "\t" +
              std::to_string(c.line) + "\n";
  return text;
}

std::string write_truth_apart(const truth::program& t) {
  std::string text = truth_apart_header;
  for (const truth::call& c : t.calls)
    if (c.kind != truth::call_kind::direct)
      text += t.functions[c.caller].name + "\t" + c.callee_name + "\t" +
              (c.kind == truth::call_kind::outside    ? "outside"
               : c.kind == truth::call_kind::implicit ? "implicit"
                                                      : "indirect") +
              "\t" + c.file +
              "\t" + std::to_string(c.line) + "\n";
  return text;
}

std::string write_edges(const report::report& r) {
  std::string text = edges_header;
  for (const report::row& row : r.rows)
    for (const call_judge::edge& e : row.calls.edges)
      text += row.configuration + "\t" +
              (e.graph == dot_graph::graph_kind::call ? "call" : "caller") + "\t" + e.caller +
              "\t" + e.callee + "\t" + call_judge::name_of(e.verdict) + "\n";
  return text;
}

std::string write_summary(const std::vector<summary::row>& rows) {
  std::string text = summary_header;
  for (const summary::row& s : rows) {
    text += s.configuration + "\t" + s.graph + "\t" + std::to_string(s.functions);
    if (!s.ran) {
      text += "\t\t\t\t\t\t\t\t\t\n";
      continue;
    }
    for (std::size_t n : {s.graphs, s.drawn, s.missed, s.no_graph, s.reference, s.invented,
                          s.not_judged})
      text += "\t" + std::to_string(n);
    text += "\t" + s.precision + "\t" + s.recall + "\n";
  }
  return text;
}

}  // namespace tsv_writer
