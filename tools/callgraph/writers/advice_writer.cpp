/*
 * Turns measured rows into text in five shapes: a terminal headline, a TSV, a terminal table, an
 * HTML section and a Doxyfile with a block appended. The functions share no state; each builds a
 * string from its arguments and leaves writing it out to the caller. The TSV and both tables take
 * their order from best_first, so they list the changes alike, and they look up figures by kind of
 * graph through kind_of. The terminal headline goes into the HTML section too, escaped, so a
 * change to its wording shows in both places.
 */
#include "writers/advice_writer.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <tuple>

#include "writers/html_text.h"
#include "writers/table_writer.h"

namespace advice_writer {

namespace {

using html_text::escaped;

// Three decimals, so 0.0124 becomes "0.012"; a negative value brings its own minus sign, which is
// why callers add only the plus.
std::string fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// Null where no row is of that kind, which callers must test. The pointer goes into `rows`, so it
// holds only while that vector lives unchanged.
const summary::row* kind_of(const std::vector<summary::row>& rows, const char* graph) {
  for (const summary::row& r : rows)
    if (r.graph == graph) return &r;
  return nullptr;
}

// One group of undrawn edges with the same verdict and cause text; the example is the first such
// edge met.
struct cause {
  std::size_t count = 0;
  std::string verdict, text, example;
};

// The largest causes among a kind of graph's edges that are not drawn, largest first.
std::vector<cause> largest_causes(const report::row& row, dot_graph::graph_kind kind, std::size_t most) {
  // Keyed by verdict and cause together, so one cause that led to two verdicts is counted as two
  // groups.
  std::map<std::pair<std::string, std::string>, cause> by;
  for (const call_judge::edge& e : row.calls.edges) {
    if (e.graph != kind || e.verdict == call_judge::edge_verdict::drawn) continue;
    cause& c = by[{call_judge::name_of(e.verdict), call_judge::text_of(e.cause)}];
    // The test sees the count from before the increment, so the texts and the example are filled
    // in once, by the group's first edge.
    if (c.count++ == 0) {
      c.verdict = call_judge::name_of(e.verdict);
      c.text = call_judge::text_of(e.cause);
      c.example = e.caller + " -> " + e.callee;
    }
  }
  std::vector<cause> causes;
  for (auto& [key, c] : by) causes.push_back(c);
  // The counts are compared with a and b swapped, which puts large ones first, while verdict and
  // text stay in rising order. No two groups share both texts, so ties on the count are still
  // settled the same way on each run: counts 3, 5, 3 give 5, then the two 3s by verdict and text.
  std::sort(causes.begin(), causes.end(), [](const cause& a, const cause& b) {
    return std::tie(b.count, a.verdict, a.text) < std::tie(a.count, b.verdict, b.text);
  });
  if (causes.size() > most) causes.resize(most);
  return causes;
}

// "precision 0.896 (+0.012)".
std::string compared(const char* what, const std::string& now, const std::string& before) {
  // An absent figure shows as a dash. The change is worked out from the two printed texts, so it
  // agrees with what the reader sees: 0.896 now against 0.884 before gives "(+0.012)". Equal or
  // absent figures get no change at all.
  std::string text = std::string(what) + " " + (now.empty() ? "-" : now);
  if (!now.empty() && !before.empty() && now != before) {
    double change = std::atof(now.c_str()) - std::atof(before.c_str());
    text += std::string(" (") + (change >= 0 ? "+" : "") + fixed(change) + ")";
  }
  return text;
}

// Changes that ran come before those that did not, then higher scores first; the stable sort keeps
// equal ones in the order they were tried. The pointers go into `tried`, which must outlive the
// result.
std::vector<const advice::measured*> best_first(const std::vector<advice::measured>& tried) {
  std::vector<const advice::measured*> order;
  for (const advice::measured& m : tried) order.push_back(&m);
  std::stable_sort(order.begin(), order.end(), [](const advice::measured* a, const advice::measured* b) {
    if (a->ran != b->ran) return a->ran;
    return a->score > b->score;
  });
  return order;
}

}  // namespace

std::string write_headline(const report::row& row, const std::vector<summary::row>& rows, const turned_on& on) {
  std::string text;
  // Only where both kinds had to be turned on does the file draw neither; with one of them on, the
  // line for the other kind names its settings instead.
  if (!on.call.empty() && !on.caller.empty()) {
    std::string settings = on.call;
    // Merges the two lists without repeats: "HAVE_DOT = YES, CALL_GRAPH = YES" and "HAVE_DOT =
    // YES, CALLER_GRAPH = YES" give HAVE_DOT once, then CALL_GRAPH and CALLER_GRAPH. For the last
    // setting the search finds no separator, so min cuts it at the end of the text and the next
    // `begin` ends the loop.
    for (std::size_t begin = 0; begin < on.caller.size();) {
      std::size_t end = std::min(on.caller.find(", ", begin), on.caller.size());
      std::string one = on.caller.substr(begin, end - begin);
      if (settings.find(one) == std::string::npos) settings += ", " + one;
      begin = end + 2;
    }
    text += table_writer::wrapped("Your Doxyfile draws no call or caller graph. The figures are of the graphs it "
                                  "draws with " + settings + ":");
  }
  for (auto [kind, graph] : {std::pair{dot_graph::graph_kind::call, "call"},
                             std::pair{dot_graph::graph_kind::caller, "caller"}}) {
    const summary::row* r = kind_of(rows, graph);
    if (!r) continue;
    const std::string& needs = kind == dot_graph::graph_kind::call ? on.call : on.caller;
    // The true calls are those drawn, missed or without a graph; invented ones are not among them.
    // With 80 drawn, 15 missed and 5 without a graph it reads "80 drawn of 100 true calls".
    std::string line = std::string("your ") + graph + " graphs" + (needs.empty() ? "" : " with " + needs) +
                       ": precision " +
                       (r->precision.empty() ? "-" : r->precision) + ", recall " +
                       (r->recall.empty() ? "-" : r->recall) + "; " + std::to_string(r->drawn) +
                       " drawn of " + std::to_string(r->drawn + r->missed + r->no_graph) +
                       " true calls";
    std::string causes;
    for (const cause& c : largest_causes(row, kind, 3))
      causes += "; " + std::to_string(c.count) + " " + c.verdict + ": " + c.text + ", such as " + c.example;
    text += table_writer::wrapped(line + causes);
  }
  return text;
}

// The user's own configuration stays first whatever its score. A configuration gets a row for each
// kind of graph even where it has no figures, so scripts can count on two rows apiece.
std::string write_tsv(const advice::measured& own, const std::vector<advice::measured>& tried) {
  std::string text = advice_header;
  std::vector<const advice::measured*> all = {&own};
  for (const advice::measured* m : best_first(tried)) all.push_back(m);
  for (const advice::measured* m : all)
    for (const char* graph : {"call", "caller"}) {
      const summary::row* r = kind_of(m->rows, graph);
      std::string name = m->change.name.empty() ? "doxyfile" : m->change.name;
      text += name + "\t" + m->change.changes + "\t" + graph + "\t";
      if (!m->ran || !r) {
        // Four tabs leave the five figure columns empty and keep the row at the header's eight
        // columns.
        text += "\t\t\t\t\n";
        continue;
      }
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.1f", m->seconds);
      text += r->precision + "\t" + r->recall + "\t" + std::to_string(r->invented) + "\t" +
              std::to_string(r->missed) + "\t" + seconds + "\n";
    }
  return text;
}

std::string write_table(const advice::measured& own, const std::vector<advice::measured>& tried) {
  if (tried.empty()) return "advice: nothing the causes point at can be changed\n";
  const summary::row* own_call = kind_of(own.rows, "call");
  std::string text = "advice, best first (call graphs; the score weighs precision against the true "
                     "calls drawn):\n";
  for (const advice::measured* m : best_first(tried)) {
    // The run of the advised changes together is known by this name alone, and is labelled so
    // whether it helped or not. The three labels are padded to eight characters to keep the names
    // in line.
    bool together = m->change.name == "doxyfile+advised";
    // Named as the tables name its run; its lines as the Doxyfile takes them, where the name
    // does not say them.
    std::string head = "  " + std::string(together ? "together" : m->helped ? "helps   " : "no gain ") + " ";
    std::string line = m->change.name;
    if (!m->ran) {
      // A change that ran but lacks call graph figures, or has none of the user's own to compare
      // with, is listed by name only.
      line += ": not run: " + m->not_run;
    } else if (const summary::row* r = kind_of(m->rows, "call"); r && own_call) {
      line += ": score " + fixed(m->score) + " (" + (m->score >= own.score ? "+" : "") +
              fixed(m->score - own.score) + "), " + compared("precision", r->precision, own_call->precision) +
              ", " + compared("recall", r->recall, own_call->recall);
    }
    text += table_writer::wrapped(head, line);
    // A name made of "doxyfile+" and the changes already tells the reader what to set, so the
    // lines are printed only for other names.
    if (m->change.name != "doxyfile+" + m->change.changes)
      for (const std::string& l : m->change.lines) text += table_writer::wrapped("             " + l);
  }
  return text;
}

std::string write_html(const report::row& row, const std::vector<summary::row>& rows,
                       const std::vector<std::string>& changed, const advice::measured* own,
                       const std::vector<advice::measured>& tried,
                       const coverage::finding& judged_part, const turned_on& on) {
  std::string page = "<h2>Your configuration</h2>\n";
  if (judged_part.little)
    page += "<p class=\"warning\"><strong>" + escaped(judged_part.headline) + "</strong><br>The likeliest "
            "reason: " + escaped(judged_part.reason) + ".</p>\n";
  page += "<pre>" + escaped(write_headline(row, rows, on)) + "</pre>\n";
  // The table needs the user's own score for the sentence below it, so it is left out without
  // `own` as well as without any change tried.
  if (own && !tried.empty()) {
    page += "<h3>What to change, as measured</h3>\n<table>\n<tr><th>change</th><th></th>"
            "<th>score</th><th>call graphs: precision</th><th>recall</th><th>invented</th>"
            "<th>missed</th><th>seconds</th></tr>\n";
    for (const advice::measured* m : best_first(tried)) {
      page += "<tr><th>" + escaped(m->change.name) + "<br><code>" + escaped(m->change.changes) + "</code><br><small>" +
              escaped(m->change.why) + "</small></th><td>" + (m->helped ? "helps" : "no gain") + "</td>";
      const summary::row* r = kind_of(m->rows, "call");
      if (!m->ran || !r) {
        // The six columns spanned are score, precision, recall, invented, missed and seconds.
        page += "<td colspan=\"6\">not run: " + escaped(m->not_run) + "</td></tr>\n";
        continue;
      }
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.1f", m->seconds);
      page += "<td class=\"n\">" + fixed(m->score) + "</td><td class=\"n\">" + r->precision +
              "</td><td class=\"n\">" + r->recall + "</td><td class=\"n\">" +
              std::to_string(r->invented) + "</td><td class=\"n\">" + std::to_string(r->missed) +
              "</td><td class=\"n\">" + seconds + "</td></tr>\n";
    }
    // Both links are relative, so the two files have to lie in the page's own folder.
    page += "</table>\n<p>Your own configuration scores " + fixed(own->score) +
            ". <a href=\"advice.tsv\">advice.tsv</a>; <a href=\"Doxyfile.advised\">Doxyfile.advised</a> "
            "is your file with the changes that helped appended.</p>\n";
  }
  if (!changed.empty()) {
    page += "<h3>What the audit changed to judge it, and why</h3>\n<ul>\n";
    for (const std::string& c : changed) page += "<li>" + escaped(c) + "</li>\n";
    page += "</ul>\n";
  }
  return page;
}

std::string advised_doxyfile(const std::string& original,
                             const std::vector<std::pair<std::string, std::string>>& needed,
                             const advice::measured& own, const std::vector<advice::measured>& helped) {
  std::string text = original;
  // The block below opens with a newline; ending the user's last line first makes that a blank
  // line between the two.
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += "\n# Changes callgraph_report measured to make the call and caller graphs right\n"
          "# (its advice.tsv). Your settings above are as they were; these come after them.\n";
  if (!needed.empty()) text += "# What the graphs it judged were drawn with:\n";
  // The reason becomes a comment above its setting. Only its start gets a comment sign, so it must
  // be a single line.
  for (const auto& [line, why] : needed) text += "#   " + why + "\n" + line + "\n";
  // The needed settings stay in the file even where no change helped.
  if (helped.empty()) return text + "# None of the changes tried drew the graphs better.\n";
  text += "# Your configuration scored " + fixed(own.score) + ".\n";
  // Doxygen lets a later assignment of a setting replace an earlier one, so these override the
  // user's lines above, and the order of `helped` decides between two changes to one setting.
  for (const advice::measured& m : helped) {
    text += "#   " + m.change.changes + ": scored " + fixed(m.score) + " alone (" + m.change.why + ")\n";
    for (const std::string& line : m.change.lines) text += line + "\n";
  }
  return text;
}

}  // namespace advice_writer
