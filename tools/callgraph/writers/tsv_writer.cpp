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
  return c.file.empty() ? "\t" : c.file + "\t" + std::to_string(c.line);
}

// A field holds no tab or line break.
std::string field(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\n') c = ' ';
  return text;
}

}  // namespace

std::string write_truth(const truth::program& t) {
  std::string text = truth_header;
  std::vector<std::string> names = truth::shown_names(t);
  for (const truth::call& c : t.calls)
    if (c.kind == truth::call_kind::direct)
      text += names[c.caller] + "\t" + names[c.callee] + "\t" + place(c) + "\n";
  return text;
}

std::string write_truth_apart(const truth::program& t) {
  std::string text = truth_apart_header;
  std::vector<std::string> names = truth::shown_names(t);
  for (const truth::call& c : t.calls)
    if (c.kind != truth::call_kind::direct)
      text += names[c.caller] + "\t" + c.callee_name + "\t" +
              (c.kind == truth::call_kind::outside    ? "outside"
               : c.kind == truth::call_kind::implicit ? "implicit"
                                                      : "indirect") +
              "\t" + place(c) + "\n";
  return text;
}

std::string write_edges(const report::report& r) {
  std::string text = edges_header;
  for (const report::row& row : r.rows)
    for (const call_judge::edge& e : row.calls.edges)
      text += row.configuration + "\t" +
              (e.graph == dot_graph::graph_kind::call ? "call" : "caller") + "\t" +
              field(e.caller) + "\t" + field(e.callee) + "\t" + call_judge::name_of(e.verdict) +
              "\t" + field(e.call_site) + "\t" +
              (e.verdict == call_judge::edge_verdict::drawn ? "" : field(call_judge::text_of(e.cause))) + "\n";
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
