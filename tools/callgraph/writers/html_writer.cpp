/*
 * Builds the report as one HTML page in a string and leaves storing it to the caller. The helpers
 * each return a fragment and share no state; write joins them in page order: opening counts, chart
 * and summary table, the matrix where the report has a structure, then a section for each
 * configuration. The links are relative, so the page belongs in the folder that holds the
 * configurations' folders and the .tsv files. Fragments built for one configuration can be
 * compared as text, which write uses to avoid repeating equal lists.
 */
#include "writers/html_writer.h"

#include <map>
#include <string>
#include <vector>

#include "writers/html_text.h"
#include "writers/table_writer.h"
#include "writers/wrong_pictures.h"

namespace html_writer {

namespace {

// The cap holds for each group of one verdict and cause, and for each list after them, not for a
// configuration as a whole.
constexpr std::size_t shown_per_list = 20;

using html_text::escaped;
using html_text::path_part;

// The verdict's name is both the visible word and the CSS class, so a renamed verdict also needs
// its rule in write's style block. The page is escaped but not passed through path_part, which
// leaves a '#' in it free to mark an anchor.
std::string verdict_cell(const std::string& configuration, const char* graph,
                         const verdict::graph_verdict& v) {
  std::string name = verdict::name_of(v.result);
  std::string text = std::string(graph) + " " + name;
  if (v.page.empty()) return "<span class=\"" + name + "\">" + escaped(text) + "</span>";
  return "<a class=\"" + name + "\" href=\"" + path_part(configuration) + "/html/" +
         escaped(v.page) + "\">" + escaped(text) + "</a>";
}

// `wrong` says that the column counts errors, not that this count is one: 3 in such a column gets
// the classes "n wrong", 0 stays plain "n".
std::string number_cell(std::size_t n, bool wrong) {
  return std::string("<td class=\"n") + (wrong && n > 0 ? " wrong" : "") + "\">" +
         std::to_string(n) + "</td>";
}

std::string summary_table(const std::vector<summary::row>& rows) {
  std::string page =
      "<table>\n<tr><th>configuration</th><th>graph</th><th>functions</th><th>graphs</th>"
      "<th>drawn</th><th>missed</th><th>no-graph</th><th>reference</th><th>invented</th>"
      "<th>not-judged</th><th>precision</th><th>recall</th></tr>\n";
  for (const summary::row& s : rows) {
    page += "<tr><th><a href=\"" + path_part(s.configuration) + "/Doxyfile\">" +
            escaped(s.configuration) + "</a></th><td>" + s.graph + "</td>" +
            number_cell(s.functions, false);
    // The nine columns from graphs to recall are spanned by one cell; a column added to the header
    // after functions has to be added to this number too.
    if (!s.ran) {
      page += "<td colspan=\"9\">not run</td></tr>\n";
      continue;
    }
    page += number_cell(s.graphs, false) + number_cell(s.drawn, false) +
            number_cell(s.missed, true) + number_cell(s.no_graph, false) +
            number_cell(s.reference, true) + number_cell(s.invented, true) +
            number_cell(s.not_judged, false) + "<td class=\"n\">" + s.precision +
            "</td><td class=\"n\">" + s.recall + "</td></tr>\n";
  }
  return page + "</table>\n";
}

// The columns come from the first row's calls, so r.rows must not be empty, and every row has to
// hold the same calls in the same order for its cells to stand under the right heading.
std::string matrix(const report::report& r) {
  std::string page =
      "<h2>zib's six calls</h2>\n<p>For each call of zib's structure: the caller's call graph, "
      "then the callee's caller graph, each linking the page that holds it.</p>\n<table>\n"
      "<tr><th>configuration</th>";
  for (const verdict::call_verdict& c : r.rows.front().verdict.calls)
    page += "<th>" + escaped(c.caller) + "<br>&rarr; " + escaped(c.callee) + "</th>";
  page += "<th>\"some calls are ignored\"</th></tr>\n";
  for (const report::row& row : r.rows) {
    std::string directory = path_part(row.configuration);
    page += "<tr><th>" + escaped(row.configuration) + " <a href=\"" + directory +
            "/structure.svg\">picture</a><br><small>" + escaped(row.description) + "</small></th>";
    // With six calls the cell spans 7 columns, the last being the message's. The number is taken
    // from this row's own verdict, so its calls have to be filled in even where the configuration
    // did not run.
    if (!row.ran) {
      page += "<td colspan=\"" + std::to_string(row.verdict.calls.size() + 1) + "\">not run: " +
              escaped(row.not_run) + "</td></tr>\n";
      continue;
    }
    // Two verdicts share a cell, the caller's call graph above the callee's caller graph; they
    // stack because the page's style makes links and spans in a cell blocks.
    for (const verdict::call_verdict& c : row.verdict.calls)
      page += "<td>" + verdict_cell(row.configuration, "call", c.call_graph) +
              verdict_cell(row.configuration, "caller", c.caller_graph) + "</td>";
    verdict::message m = verdict::message_of(row.verdict);
    page += std::string("<td") + (m == verdict::message::holds ? " class=\"wrong\"" : "") + ">" +
            verdict::name_of(m) + "</td></tr>\n";
  }
  page += "</table>\n";
  // A copy, since the report is const and the configurations' notes are appended after its own.
  // The text stays raw until the list is written, so each note is escaped exactly once.
  std::vector<std::string> notes = r.notes;
  for (const report::row& row : r.rows)
    for (const std::string& note : row.verdict.notes) notes.push_back(row.configuration + ": " + note);
  if (!notes.empty()) {
    page += "<ul>\n";
    for (const std::string& note : notes) page += "<li>" + escaped(note) + "</li>\n";
    page += "</ul>\n";
  }
  return page;
}

// A configuration's wrong calls, by verdict and cause; the first entries of each group.
std::string wrong_calls(const report::row& row) {
  using call_judge::edge_verdict;
  // write compares this whole text between configurations to find equal ones, so nothing that
  // names the configuration or links into its folder may go in here. It stays empty when there is
  // no edge of the verdicts below and the five lists are empty.
  std::string page;
  // This order is the order on the page. An edge with any other verdict, such as one rightly
  // drawn, is passed over.
  for (edge_verdict v : {edge_verdict::missed, edge_verdict::reference, edge_verdict::invented,
                         edge_verdict::no_graph, edge_verdict::not_judged}) {
    // The pointers lead into row.calls.edges, which outlives the map. Causes come out sorted by
    // their text, an empty one first, while the edges of one cause keep the row's order.
    std::map<std::string, std::vector<const call_judge::edge*>> by_cause;
    for (const call_judge::edge& e : row.calls.edges)
      if (e.verdict == v) by_cause[call_judge::text_of(e.cause)].push_back(&e);
    // Missed, reference and invented count against the generator and share the red class; the
    // other two take their own name as class.
    bool wrong = v != edge_verdict::no_graph && v != edge_verdict::not_judged;
    for (const auto& [cause, edges] : by_cause) {
      page += "<h4><span class=\"" + std::string(wrong ? "wrong" : call_judge::name_of(v)) + "\">" +
              std::string(call_judge::name_of(v)) + "</span>: " +
              escaped(cause.empty() ? "cause unknown" : cause) + " (" +
              std::to_string(edges.size()) + ")</h4>\n<ul>\n";
      for (std::size_t i = 0; i < edges.size() && i < shown_per_list; ++i) {
        const call_judge::edge& e = *edges[i];
        page += "<li>" + std::string(dot_graph::name_of(e.graph)) +
                " graph: " + escaped(e.caller) + " &rarr; " + escaped(e.callee) +
                (e.where.empty() ? "" : " <small>" + escaped(e.where) + "</small>") + "</li>\n";
      }
      // Exactly 20 edges get no such line; 23 show 20 and then "and 3 more". The heading above
      // gives the full count either way.
      if (edges.size() > shown_per_list)
        page += "<li>and " + std::to_string(edges.size() - shown_per_list) +
                " more (<a href=\"edges.tsv\">edges.tsv</a>)</li>\n";
      page += "</ul>\n";
    }
  }
  // Appends to `page` directly, under the same cap as the edges. An empty list leaves no heading
  // behind, which keeps the result empty for a configuration with nothing to tell.
  auto listed = [&](const char* what, const std::vector<std::string>& items) {
    if (items.empty()) return;
    page += "<h4>" + std::string(what) + " (" + std::to_string(items.size()) + ")</h4>\n<ul>\n";
    for (std::size_t i = 0; i < items.size() && i < shown_per_list; ++i)
      page += "<li>" + escaped(items[i]) + "</li>\n";
    if (items.size() > shown_per_list)
      page += "<li>and " + std::to_string(items.size() - shown_per_list) + " more</li>\n";
    page += "</ul>\n";
  };
  listed("merged definitions", row.calls.merged);
  listed("documented twice", row.calls.twice);
  listed("documented again in a copy no unit compiles, taken for the compiled one", row.calls.copies);
  listed("drawn, and the compiler has no such function", row.calls.unmatched);
  listed("a function a macro writes around its body, taken as the compiler's", row.calls.macro_written);
  return page;
}

// Precision and recall of each configuration's graphs as bars, the answer at a glance.
std::string chart(const std::vector<summary::row>& rows) {
  constexpr int label_width = 330, bar_width = 240, row_height = 16;
  std::size_t shown = 0;
  // Adds 1 for each row that ran. The drawing loop skips the same rows, so the height computed
  // from this count fits: 3 rows give (3 + 1) * 16 + 4 = 68 pixels, the extra row holding the
  // headings.
  for (const summary::row& r : rows) shown += r.ran;
  if (shown == 0) return "";
  std::string svg = "<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    std::to_string(label_width + 2 * bar_width + 40) + "\" height=\"" +
                    std::to_string((shown + 1) * row_height + 4) + "\" font-family=\"sans-serif\" font-size=\"11\">\n"
                    "<text x=\"" + std::to_string(label_width) + "\" y=\"12\">precision</text>"
                    "<text x=\"" + std::to_string(label_width + bar_width + 20) + "\" y=\"12\">recall</text>\n";
  int y = row_height;
  for (const summary::row& r : rows) {
    if (!r.ran) continue;
    svg += "<text x=\"0\" y=\"" + std::to_string(y + 11) + "\">" + escaped(r.configuration + ", " + r.graph) + "</text>";
    // Precision starts at 330 and recall at 330 + 240 + 20 = 590, the same positions as the two
    // headings.
    int x = label_width;
    for (const std::string& value : {r.precision, r.recall}) {
      // A value must be empty or a number, as std::stod throws on other text, and is taken as a
      // share from 0 to 1: 0.75 fills 180 of the 240 pixels in the middle colour. An empty one
      // gets no bar and the text "-".
      double v = value.empty() ? 0 : std::stod(value);
      svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y + 2) + "\" width=\"" +
             std::to_string(bar_width) + "\" height=\"11\" fill=\"#eee\"/><rect x=\"" + std::to_string(x) + "\" y=\"" +
             std::to_string(y + 2) + "\" width=\"" + std::to_string(static_cast<int>(v * bar_width)) +
             "\" height=\"11\" fill=\"" + (v >= 0.95 ? "#2a7" : v >= 0.5 ? "#47a" : "#c44") + "\"/><text x=\"" +
             std::to_string(x + 3) + "\" y=\"" + std::to_string(y + 11) + "\">" + (value.empty() ? "-" : value) + "</text>";
      x += bar_width + 20;
    }
    svg += "\n";
    y += row_height;
  }
  return svg + "</svg>\n";
}

// A link to a page of the generator's, its anchor kept: "dir/a b.html#x" -> "dir/a%20b.html#x".
std::string page_link(const std::string& page) {
  // The two sides of the '#' are encoded apart, so that the mark itself reaches the link
  // unchanged.
  std::size_t anchor = page.find('#');
  if (anchor == std::string::npos) return path_part(page);
  return path_part(page.substr(0, anchor)) + "#" + path_part(page.substr(anchor + 1));
}

// The pictures of the graphs a configuration gets most wrong, by cause, loaded as the reader
// opens them.
std::string pictures(const report::row& row) {
  if (row.pictures.empty()) return "";
  std::string html = "<details><summary>Pictures of the " + std::to_string(row.pictures.size()) + " graphs it gets most wrong";
  // The total is added only when some wrong graphs have no picture: 12 pictures out of 40 read
  // "the 12 graphs it gets most wrong, of 40".
  if (row.graphs_wrong > row.pictures.size()) html += ", of " + std::to_string(row.graphs_wrong);
  html += "</summary>\n" + wrong_pictures::legend_html();
  // Groups follow the cause's text, not how wrong their graphs are; inside a group the pictures
  // keep the row's order.
  std::map<std::string, std::vector<const report::row::picture*>> by_cause;
  for (const report::row::picture& p : row.pictures) by_cause[p.cause].push_back(&p);
  for (const auto& [cause, shown] : by_cause) {
    html += "<h4>" + escaped(cause) + "</h4>\n";
    for (const report::row::picture* p : shown) {
      // Unlike verdict_cell, this puts no configuration folder before the file or the page, so
      // both paths must already start from the folder of the written page.
      std::string picture = "<img loading=\"lazy\" src=\"" + path_part(p->file) + "\" alt=\"" + escaped(p->function) + "\">";
      std::string name = escaped(p->function);
      // Each picture leads to the generator's own page of the function, where there is one.
      if (!p->page.empty()) {
        picture = "<a href=\"" + page_link(p->page) + "\">" + picture + "</a>";
        name = "<a href=\"" + page_link(p->page) + "\">" + name + "</a>";
      }
      html += "<figure>" + picture + "<figcaption>" + name + ", its " +
              dot_graph::name_of(p->kind) + " graph: " + std::to_string(p->wrong) +
              " edges wrong</figcaption></figure>\n";
    }
  }
  return html + "</details>\n";
}

}  // namespace

// `rows` feeds only the chart and the summary table, `r` everything else, so both have to come
// from the same run for the figures to agree.
std::string write(const report::report& r, const std::vector<summary::row>& rows) {
  std::size_t direct = 0;
  // Only direct calls count as call sites in the opening sentence; other kinds in the truth are
  // left out of that number.
  for (const truth::call& c : r.truth.calls) direct += c.kind == truth::call_kind::direct;
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Call graphs of " + escaped(r.source_root) + ": the generator's against the "
      "compiler's</title>\n<style>\n"
      "body { font-family: sans-serif; margin: 1em; }\n"
      "table { border-collapse: collapse; max-width: 100%; }\n"
      "td, th { border: 1px solid #bbb; padding: 0.15em 0.4em; vertical-align: top; }\n"
      "th { text-align: left; font-weight: normal; }\n"
      "th small { display: block; max-width: 22em; }\n"
      "tr:first-child th { font-weight: bold; }\n"
      "td.n { text-align: right; font-variant-numeric: tabular-nums; }\n"
      "td a, td span { display: block; white-space: nowrap; }\n"
      "a.drawn, span.drawn { color: #666; text-decoration: none; }\n"
      ".wrong, .ignored { color: #c00; font-weight: bold; }\n"
      ".no-graph { color: #999; }\n"
      ".incomplete { border: 2px solid #c00; padding: 0.5em; }\n"
      "figure { display: inline-block; margin: 0.5em; vertical-align: top; }\n"
      "figure img { max-width: 45em; }\n"
      "li small { color: #666; }\n"
      "</style>\n</head>\n<body>\n"
      "<h1>Call graphs of " + escaped(r.source_root) + "</h1>\n<p>" + escaped(r.generator) +
      "'s call and caller graphs against the compiler's call graph: " + std::to_string(direct) +
      " call sites between " + std::to_string(r.truth.functions.size()) +
      " functions (<a href=\"truth.tsv\">truth.tsv</a>); every edge in "
      "<a href=\"edges.tsv\">edges.tsv</a>, these counts in <a href=\"summary.tsv\">summary.tsv</a>."
      "</p>\n";
  if (!r.options_left_out.empty()) {
    page += "<p>Options of the database that GCC does not know, left out of the truth:";
    for (const std::string& o : r.options_left_out) page += " <code>" + escaped(o) + "</code>";
    page += "</p>\n";
  }
  if (!r.incomplete.empty()) {
    page += "<div class=\"incomplete\"><b>Not everything was judged:</b><ul>\n";
    for (const std::string& line : r.incomplete) page += "<li>" + escaped(line) + "</li>\n";
    page += "</ul></div>\n";
  }
  // Goes in as markup, unescaped, so whoever fills it must have escaped any plain text in it.
  page += r.preface_html;
  // For example, 90 drawn, 6 reference, 4 invented and 30 missed give precision 90 / 100 = 0.90
  // and recall 90 / 120 = 0.75; no-graph and not-judged edges enter neither.
  page += "<h2>Summary</h2>\n" + chart(rows) + summary_table(rows) +
          "<p>drawn: a true call, drawn; missed: a true call left out of the graph drawn for it; "
          "no-graph: a true call whose caller (callee) got no such graph; reference: drawn where "
          "the code takes the callee's address and calls nothing; invented: drawn, and no such "
          "call; not-judged: drawn, and the compiler has no such function. precision = drawn / "
          "(drawn + reference + invented); recall = drawn / (drawn + missed).</p>\n";
  // The check for rows is needed because matrix reads the first one without looking.
  if (r.has_structure && !r.rows.empty()) page += matrix(r);
  // matrix already lists these notes along with the configurations' own, so they are written here
  // only for a report without a structure.
  if (!r.has_structure && !r.notes.empty()) {
    page += "<ul>\n";
    for (const std::string& note : r.notes) page += "<li>" + escaped(note) + "</li>\n";
    page += "</ul>\n";
  }

  page += "<h2>What each configuration gets wrong</h2>\n";
  for (std::size_t i = 0; i < r.rows.size(); ++i) {
    const report::row& row = r.rows[i];
    // The id is made by the same path_part call as the "#" links further down; change one and the
    // other has to follow.
    page += "<h3 id=\"" + path_part(row.configuration) + "\">" + escaped(row.configuration) +
            "</h3>\n";
    if (!row.ran) {
      page += "<p>not run: " + escaped(row.not_run) + "</p>\n";
      continue;
    }
    if (row.generator_errors > 0 || row.generator_warnings > 0) {
      page += "<p>The generator logged " + std::to_string(row.generator_errors) + " errors and " +
              std::to_string(row.generator_warnings) + " warnings (<a href=\"" +
              path_part(row.configuration) + "/doxygen.log\">doxygen.log</a>)" +
              (row.generator_said.empty() ? "." : "; the first:") + "</p>\n";
      if (!row.generator_said.empty()) {
        page += "<pre>";
        for (const std::string& line : row.generator_said) page += escaped(line) + "\n";
        page += "</pre>\n";
      }
    }
    if (std::string advice = table_writer::uncompiled_advice(row, r.truth); !advice.empty())
      page += "<p>Of the edges not judged, " + escaped(advice) + ".</p>\n";
    std::string lists = wrong_calls(row);
    const report::row* same = nullptr;
    // Takes the earliest configuration that ran and has identical text, so if the second and third
    // both equal the first, both link to the first and no link leads to another "as". Two
    // configurations with empty lists also match, so the "nothing missed" sentence appears only
    // for the first of them. The lists are built again for each comparison, so the work grows with
    // the square of the number of configurations.
    for (std::size_t j = 0; j < i && !same; ++j)
      if (r.rows[j].ran && wrong_calls(r.rows[j]) == lists) same = &r.rows[j];
    if (same)
      page += "<p>as <a href=\"#" + path_part(same->configuration) + "\">" +
              escaped(same->configuration) + "</a></p>\n";
    else if (lists.empty())
      page += "<p>nothing missed, referenced or invented</p>\n";
    else
      page += lists;
    // Added even when the lists were replaced by a link, since the pictures and their pages are
    // this configuration's own.
    page += pictures(row);
  }
  return page + "</body>\n</html>\n";
}

}  // namespace html_writer
