/*
 * Turns edge, summary and suite rows into tab-separated lines and parses such tables back. Each
 * reader takes its fields by position, so the column order in line_of, the header string and the
 * smallest field count a reader accepts have to change together. The readers share rows_of for
 * splitting the text, and pass over a line that is too short instead of failing.
 */
#include "model/result_rows.h"

#include <cstdlib>
#include <sstream>

namespace result_rows {

namespace {

// Empty fields are kept, because the readers go by position: "a\t\tb" gives "a", "" and "b", and a
// line ending in a tab gives an empty last field.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t begin = 0;
  for (std::size_t tab; (tab = line.find('\t', begin)) != std::string::npos; begin = tab + 1)
    fields.push_back(line.substr(begin, tab - begin));
  fields.push_back(line.substr(begin));
  return fields;
}

// Each line of a table but its header, as its fields.
std::vector<std::vector<std::string>> rows_of(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) rows.push_back(fields_of(line));
  return rows;
}

// An empty field gives 0, so the blank counts of a configuration that did not run read back as 0.
std::size_t number(const std::string& s) { return static_cast<std::size_t>(std::strtoul(s.c_str(), nullptr, 10)); }

}  // namespace

std::string field(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\n') c = ' ';
  return text;
}

std::string line_of(const edge_row& e) {
  return e.configuration + "\t" + dot_graph::name_of(e.graph) + "\t" + field(e.caller) + "\t" + field(e.callee) +
         "\t" + call_judge::name_of(e.verdict) + "\t" + field(e.call_site) + "\t" +
         field(call_judge::text_of(e.cause)) + "\n";
}

std::vector<edge_row> edge_rows_of(const std::string& text) {
  std::vector<edge_row> rows;
  for (const std::vector<std::string>& f : rows_of(text)) {
    edge_row e;
    // The size test has to come first, as it guards f[1] and f[4]; the two lookups also fill
    // e.graph and e.verdict.
    if (f.size() < 7 || !dot_graph::kind_named(f[1], e.graph) || !call_judge::verdict_named(f[4], e.verdict)) continue;
    e.configuration = f[0];
    e.caller = f[2];
    e.callee = f[3];
    e.call_site = f[5];
    e.cause = call_judge::cause_named(f[6]);
    rows.push_back(std::move(e));
  }
  return rows;
}

std::string line_of(const summary::row& s) {
  std::string text = s.configuration + "\t" + s.graph + "\t" + std::to_string(s.functions);
  // Nine tabs after the three fields already written make twelve fields, the fewest
  // summary_rows_of accepts.
  if (!s.ran) return text + "\t\t\t\t\t\t\t\t\t\n";
  for (std::size_t n : {s.graphs, s.drawn, s.missed, s.no_graph, s.reference, s.invented, s.not_judged})
    text += "\t" + std::to_string(n);
  return text + "\t" + s.precision + "\t" + s.recall + "\n";
}

std::vector<summary::row> summary_rows_of(const std::string& text) {
  std::vector<summary::row> rows;
  for (const std::vector<std::string>& f : rows_of(text)) {
    if (f.size() < 12) continue;
    summary::row s;
    s.configuration = f[0];
    s.graph = f[1];
    s.functions = number(f[2]);
    // A run without a single graph has "0" here, which is not empty, so it still reads as run.
    s.ran = !f[3].empty();
    s.graphs = number(f[3]);
    s.drawn = number(f[4]);
    s.missed = number(f[5]);
    s.no_graph = number(f[6]);
    s.reference = number(f[7]);
    s.invented = number(f[8]);
    s.not_judged = number(f[9]);
    s.precision = f[10];
    s.recall = f[11];
    rows.push_back(s);
  }
  return rows;
}

std::string line_of(const suite_row& s) {
  std::string text = s.category + "\t" + s.case_name + "\t" + s.configuration + "\t" + s.graph;
  // The tab is written even where the count is not, which keeps the line at nine fields.
  for (std::size_t n : {s.drawn, s.missed, s.no_graph, s.reference, s.invented})
    text += s.ran ? "\t" + std::to_string(n) : "\t";
  return text + "\n";
}

std::vector<suite_row> suite_rows_of(const std::string& text) {
  std::vector<suite_row> rows;
  for (const std::vector<std::string>& f : rows_of(text)) {
    if (f.size() < 9) continue;
    rows.push_back({f[0], f[1], f[2], f[3], !f[4].empty(), number(f[4]), number(f[5]), number(f[6]), number(f[7]),
                    number(f[8])});
  }
  return rows;
}

}  // namespace result_rows
