/*
 * Renders a report as plain text for the terminal without changing it or printing anything itself.
 * One entry point builds the table, with a cell for each call, then a key, a legend for the column
 * numbers and the notes. The other walks the judged edges and shortens a configuration whose
 * judgement equals an earlier one to a single line. Table rows that are too long are cut, while
 * notes and edge lines are broken at blanks, so their text is kept whole.
 */
#include "table_writer.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace table_writer {

namespace {

constexpr std::size_t width = 100;

// There is no default label, so a compiler can warn when an enumerator is added; no_graph leaves
// the switch and shares the final return.
char letter_of(verdict::shown s) {
  switch (s) {
    case verdict::shown::drawn:
      return 'd';
    case verdict::shown::ignored:
      return 'I';
    case verdict::shown::no_graph:
      break;
  }
  return '-';
}

// The dots count towards `most`: cut("abcdefgh", 6) gives "abc...". `most` must be at least 3, as
// the unsigned subtraction would wrap below that.
std::string cut(std::string text, std::size_t most) {
  if (text.size() > most) text = text.substr(0, most - 3) + "...";
  return text;
}

// Breaks a note at blanks into lines of at most `width`, the later ones indented four more
// than the first.
std::string wrapped(const std::string& note) {
  std::size_t indent = note.find_first_not_of(' ');
  // A note of blanks alone, or an empty one, becomes an empty line; without this return, substr
  // would be given npos and throw.
  if (indent == std::string::npos) return "\n";
  std::string text, line = note.substr(0, indent);
  const std::string continuation(indent + 4, ' ');
  bool line_has_words = false;
  std::istringstream words(note.substr(indent));
  for (std::string word; words >> word;) {
    // The 1 is the blank before the word: a line of 95 and a word of 5 make 101, so the word moves
    // down. The first word of a line is exempt, so a word longer than `width` gets a line of its
    // own instead of leaving an empty one before it.
    if (line_has_words && line.size() + 1 + word.size() > width) {
      text += line + "\n";
      line = continuation;
      line_has_words = false;
    }
    // Splitting with >> swallows every run of whitespace, so several blanks or a newline inside a
    // note come out as one blank.
    line += (line_has_words ? " " : "") + word;
    line_has_words = true;
  }
  return text + line + "\n";
}

// Text that already fills the column comes back without a blank after it, so the caller has to ask
// for a width that leaves a gap.
std::string padded(const std::string& text, std::size_t to) {
  return text.size() >= to ? text : text + std::string(to - text.size(), ' ');
}

}  // namespace

std::string write(const report::report& r) {
  // 13 is the length of "configuration", so the heading fits even when all names are short. With
  // the two added below, a longest name of 20 makes a column of 22.
  std::size_t name_width = 13;
  for (const report::row& row : r.rows) name_width = std::max(name_width, row.configuration.size());
  name_width += 2;

  // The first row sets the number of columns and later the legend, so all rows that ran must hold
  // the same calls in the same order. If it has no calls, the heading shows no call columns and
  // the legend is empty.
  std::size_t calls = r.rows.empty() ? 0 : r.rows.front().verdict.calls.size();
  std::string text = padded("configuration", name_width);
  // Four wide, to match the two letters and two blanks that each call adds to a row below.
  for (std::size_t i = 0; i < calls; ++i) text += padded("c" + std::to_string(i + 1), 4);
  text += "ignored?\n";

  for (const report::row& row : r.rows) {
    std::string line = padded(row.configuration, name_width);
    if (!row.ran) {
      line += "not run: " + row.not_run;
    } else {
      for (const verdict::call_verdict& c : row.verdict.calls) {
        line += letter_of(c.call_graph.result);
        line += letter_of(c.caller_graph.result);
        line += "  ";
      }
      line += verdict::name_of(verdict::message_of(row.verdict));
    }
    // A long reason for not running may lose its end here; the notes repeat it in full.
    text += cut(line, width) + "\n";
  }

  text += "\nEach cell: the caller's call graph, then the callee's caller graph; d drawn, I ignored\n"
          "(the graph leaves the call out), - no graph drawn for that routine. ignored?: whether\n"
          "\"some calls are ignored\" holds: yes, no (all drawn in both graphs), or no graph (none\n"
          "left out, but some graphs are missing).\n";
  if (!r.rows.empty()) {
    std::string legend;
    for (std::size_t i = 0; i < calls; ++i) {
      const verdict::call_verdict& c = r.rows.front().verdict.calls[i];
      std::string item = "c" + std::to_string(i + 1) + " " + c.caller + " -> " + c.callee;
      std::string joined = legend.empty() ? item : legend + "   " + item;
      // Only the last line of the legend counts against the width. With a newline at 98 the line
      // starts at 99, so a joined text of 180 is 81 columns and still fits.
      std::size_t line_start = legend.rfind('\n') == std::string::npos ? 0 : legend.rfind('\n') + 1;
      if (joined.size() - line_start > width) legend += "\n" + item;
      else legend = joined;
    }
    text += legend + "\n";
  }

  // A copy, since the report is const and the notes of the rows are added behind its own.
  std::vector<std::string> notes = r.notes;
  for (const report::row& row : r.rows) {
    if (!row.ran) notes.push_back(row.configuration + ": not run: " + row.not_run);
    if (row.generator_errors > 0)
      notes.push_back(row.configuration + ": the generator logged " +
                      std::to_string(row.generator_errors) + " errors (" + row.configuration +
                      "/doxygen.log)");
    for (const std::string& note : row.verdict.notes) notes.push_back(row.configuration + ": " + note);
  }
  if (!notes.empty()) text += "\n";
  for (const std::string& note : notes) text += wrapped(note);
  return text;
}

std::string write_edges(const report::report& r) {
  std::size_t direct = 0, apart = 0;
  // The conditional yields one of the two counters itself, which is then incremented; outside and
  // indirect calls both go to `apart`.
  for (const truth::call& c : r.truth.calls) (c.kind == truth::call_kind::direct ? direct : apart)++;
  std::string text = wrapped(
      "Every edge drawn, against the compiler's call graph (truth.tsv: " +
      std::to_string(direct) + " call sites between " + std::to_string(r.truth.functions.size()) +
      " functions of src/; " + std::to_string(apart) +
      " more leave src/ or go through a pointer and are never judged as missed)." +
      (r.not_compiled.empty() ? ""
                              : " Not compiled, so not judged: " + [&] {
                                  std::string files;
                                  for (const std::string& f : r.not_compiled)
                                    files += (files.empty() ? "" : ", ") + f;
                                  return files;
                                }() + "."));

  auto graph_name = [](dot_graph::graph_kind g) {
    return g == dot_graph::graph_kind::call ? "call graphs" : "caller graphs";
  };
  // The order in which the counts are printed. Drawn has to stay first, because the separator
  // below is chosen by testing for it.
  const call_judge::edge_verdict verdicts[] = {call_judge::edge_verdict::drawn, call_judge::edge_verdict::missed,
                                          call_judge::edge_verdict::reference,
                                          call_judge::edge_verdict::invented};
  for (std::size_t i = 0; i < r.rows.size(); ++i) {
    const report::row& row = r.rows[i];
    if (!row.ran) continue;
    text += "\n";
    // The search stops at the first earlier row with an equal judgement, so three equal rows a, b
    // and c give "b: as a" and "c: as a".
    const report::row* same = nullptr;
    for (std::size_t j = 0; j < i && !same; ++j) {
      const call_judge::judgement& a = r.rows[j].calls;
      const call_judge::judgement& b = row.calls;
      // The sizes are compared before the loop indexes both lists with one counter. Edges must
      // also agree in order; their positions and causes are not compared. A row that did not run
      // never matches.
      bool equal = r.rows[j].ran && a.edges.size() == b.edges.size() && a.merged == b.merged &&
                   a.twice == b.twice && a.not_judged == b.not_judged;
      for (std::size_t k = 0; equal && k < a.edges.size(); ++k)
        equal = a.edges[k].graph == b.edges[k].graph && a.edges[k].caller == b.edges[k].caller &&
                a.edges[k].callee == b.edges[k].callee &&
                a.edges[k].verdict == b.edges[k].verdict;
      if (equal) same = &r.rows[j];
    }
    if (same) {
      text += row.configuration + ": as " + same->configuration + "\n";
      continue;
    }

    std::string counts = row.configuration + ":";
    for (dot_graph::graph_kind g : {dot_graph::graph_kind::call, dot_graph::graph_kind::caller}) {
      counts += std::string(g == dot_graph::graph_kind::call ? " " : "; ") + graph_name(g);
      for (call_judge::edge_verdict v : verdicts) {
        int n = 0;
        // The comparison is a bool and adds 1 for each edge of this kind and verdict.
        for (const call_judge::edge& e : row.calls.edges) n += e.graph == g && e.verdict == v;
        counts += std::string(v == call_judge::edge_verdict::drawn ? " " : ", ") + std::to_string(n) +
                  " " + call_judge::name_of(v);
      }
    }
    text += wrapped(counts);
    // An edge judged the same in both kinds of graph is said once.
    std::vector<std::pair<const call_judge::edge*, bool>> said;  // edge, in both kinds
    for (const call_judge::edge& e : row.calls.edges) {
      if (e.verdict == call_judge::edge_verdict::drawn) continue;
      // The graphs must differ, so an edge missed in the call graph and then in the caller graph
      // sets the flag on its first entry, while a repeat within one kind gets its own entry. The
      // position printed is that of the first.
      auto same = std::find_if(said.begin(), said.end(), [&](const auto& s) {
        return s.first->caller == e.caller && s.first->callee == e.callee &&
               s.first->verdict == e.verdict && s.first->graph != e.graph;
      });
      if (same != said.end()) same->second = true;
      else said.push_back({&e, false});
    }
    for (const auto& [e, both] : said) {
      std::string where = e->where;
      if (e->verdict == call_judge::edge_verdict::missed) where = "called at " + where;
      else if (where.empty()) where = "no line of the caller names it";
      else where = "named at " + where;
      std::string graphs = both ? "both graphs"
                                : e->graph == dot_graph::graph_kind::call ? "the call graphs"
                                                                          : "the caller graphs";
      // The two leading blanks are the indent that wrapping keeps, so a continued line starts six
      // columns in.
      text += wrapped(std::string("  ") + call_judge::name_of(e->verdict) + " in " + graphs + ": " +
                      e->caller + " -> " + e->callee + ", " + where);
    }
    for (const std::string& m : row.calls.merged) text += wrapped("  merged: " + m);
    for (const std::string& t : row.calls.twice) text += wrapped("  documented twice: " + t);
    for (const std::string& n : row.calls.not_judged) text += wrapped("  not judged: " + n);
  }
  return text;
}

}  // namespace table_writer
