/*
 * Lays out the audit's report as text for a terminal: the matrix of calls, the summary of figures,
 * and the details after it. Two helpers keep lines near the common width: cut shortens table rows,
 * wrapped breaks prose at blanks. The parts with nothing to say return an empty string, which
 * write_details tests before it adds a blank line or a heading. Apart from the costs and some sums
 * made here, the figures come ready from the report, the summary rows and the coverage functions.
 */
#include "writers/table_writer.h"

#include "model/coverage.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace table_writer {

namespace {

constexpr std::size_t width = 100;

// The no_graph case leaves the switch rather than returning, so a value outside the listed ones
// also ends as '-' and the function returns a letter on each path.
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

// The three dots count towards the limit: at 100, a longer text keeps its first 97 bytes. The
// limit must be at least 3, or the subtraction wraps around.
std::string cut(std::string text, std::size_t most) {
  if (text.size() > most) text = text.substr(0, most - 3) + "...";
  return text;
}

}  // namespace

// The note's own leading blanks become the head, which the other overload keeps; reading word by
// word would lose them. A note that is empty or blank gives just a line break.
std::string wrapped(const std::string& note) {
  std::size_t indent = note.find_first_not_of(' ');
  if (indent == std::string::npos) return "\n";
  return wrapped(note.substr(0, indent), note.substr(indent));
}

std::string wrapped(const std::string& head, const std::string& rest) {
  std::string text, line = head;
  // Later lines start four columns further in than the head's first character that is not blank. A
  // head of two blanks gives six; a head made up of blanks counts with its full size, because
  // there is no such character to find.
  const std::string continuation(head.find_first_not_of(' ') == std::string::npos ? head.size() + 4
                                                                                   : head.find_first_not_of(' ') + 4,
                                 ' ');
  bool line_has_words = false;
  std::istringstream words(rest);
  for (std::string word; words >> word;) {
    // A break needs a word already on the line. A single word wider than the line therefore stays
    // whole and overruns it, instead of leaving an empty line before it.
    if (line_has_words && line.size() + 1 + word.size() > width) {
      text += line + "\n";
      line = continuation;
      line_has_words = false;
    }
    // The first word follows the head or the indent directly, so a head that needs a blank after
    // it has to bring its own. Runs of blanks inside the text shrink to one.
    line += (line_has_words ? " " : "") + word;
    line_has_words = true;
  }
  return text + line + "\n";
}

// Names the first edge and the first thing said as samples; both are guarded, as front() on an
// empty list is undefined.
std::string write_faults(const report::report& r) {
  std::string text;
  for (const report::row& row : r.rows)
    for (const call_judge::judgement::fault& f : row.calls.faults)
      text += wrapped("A fault of the audit's own, not the generator's: " + row.configuration + ": " + f.broken + " (" +
                      std::to_string(f.edges.size()) + (f.edges.size() == 1 ? " edge" : " edges") +
                      (f.edges.empty() ? "" : ", such as " + f.edges.front()) +
                      (f.said.empty() ? "" : " (" + f.said.front() + ")") +
                      "). Those edges are left out of the figures; the details are below.");
  return text.empty() ? text : text + "\n";
}

namespace {

std::string padded(const std::string& text, std::size_t to) {
  return text.size() >= to ? text : text + std::string(to - text.size(), ' ');
}

}  // namespace

std::string write(const report::report& r) {
  // 13 is the length of the heading "configuration", the least the column may be; the 2 added
  // below is the gap to the next column.
  std::size_t name_width = 13;
  for (const report::row& row : r.rows) name_width = std::max(name_width, row.configuration.size());
  name_width += 2;

  // The first row stands for the others: its calls give the number of columns and, further down,
  // the legend. Each row that ran must hold the same calls in the same order.
  std::size_t calls = r.rows.empty() ? 0 : r.rows.front().verdict.calls.size();
  std::string text = padded("configuration", name_width);
  for (std::size_t i = 0; i < calls; ++i) text += padded("c" + std::to_string(i + 1), 4);
  text += "ignored?\n";

  for (const report::row& row : r.rows) {
    std::string line = padded(row.configuration, name_width);
    if (!row.ran) {
      // The reason may be cut here to fit the line; it comes again in full among the notes.
      line += "not run: " + row.not_run;
    } else {
      for (const verdict::call_verdict& c : row.verdict.calls) {
        // Two letters and two blanks make up the four columns that the heading gives each call.
        line += letter_of(c.call_graph.result);
        line += letter_of(c.caller_graph.result);
        line += "  ";
      }
      line += verdict::name_of(verdict::message_of(row.verdict));
    }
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
      // Only the legend's last line counts towards the width, so the length is measured from the
      // character after its last line break. That offset holds for joined too, because joined
      // begins with the legend.
      std::size_t line_start = legend.rfind('\n') == std::string::npos ? 0 : legend.rfind('\n') + 1;
      if (joined.size() - line_start > width) legend += "\n" + item;
      else legend = joined;
    }
    text += legend + "\n";
  }

  std::vector<std::string> notes = r.notes;
  for (const report::row& row : r.rows) {
    if (!row.ran) notes.push_back(row.configuration + ": not run: " + row.not_run);
    for (const std::string& note : row.verdict.notes) notes.push_back(row.configuration + ": " + note);
  }
  if (!notes.empty()) text += "\n";
  for (const std::string& note : notes) text += wrapped(note);
  return text;
}

std::string write_summary(const report::report& r, const std::vector<summary::row>& rows) {
  std::size_t name_width = 13;
  for (const summary::row& row : rows) name_width = std::max(name_width, row.configuration.size());
  name_width += 2;
  // Names too long for the row go on a line of their own, the rows indented under them.
  const bool names_apart = name_width + 66 > width;
  // Four matches the blanks written under the heading in this layout, which keeps the figures in
  // line with their column names.
  if (names_apart) name_width = 4;
  const char* const headers[] = {"graph", "graphs", "drawn", "missed", "no-graph", "ref",
                                 "invent", "n-j", "prec", "recall"};
  // These add up to 66, the number tested above, so a changed column must change both. A longest
  // name of 32 characters makes 34 with its gap and just fits in 100; one of 33 moves the names to
  // their own lines.
  const std::size_t widths[] = {7, 7, 6, 7, 9, 5, 7, 5, 6, 7};
  auto right = [](const std::string& text, std::size_t to) {
    return text.size() >= to ? text : std::string(to - text.size(), ' ') + text;
  };
  std::string text = names_apart ? "configuration\n    " : padded("configuration", name_width);
  for (std::size_t i = 0; i < std::size(headers); ++i)
    text += i == 0 ? padded(headers[i], widths[i]) : right(headers[i], widths[i]);
  text += "\n";
  std::string previous;
  for (const summary::row& row : rows) {
    // The name is written when it differs from the row before, so a configuration's rows must
    // follow one another for it to appear once.
    if (names_apart && row.configuration != previous) text += row.configuration + "\n";
    previous = row.configuration;
    std::string line = padded(names_apart ? "" : row.configuration, name_width) +
                       padded(row.graph, widths[0]);
    if (!row.ran) {
      line += "  not run";
    } else {
      // The order has to match the headings from "graphs" to "n-j". The index is shifted by one
      // below because the first width belongs to the kind of graph.
      std::size_t values[] = {row.graphs,    row.drawn,    row.missed,    row.no_graph,
                              row.reference, row.invented, row.not_judged};
      for (std::size_t i = 0; i < std::size(values); ++i)
        line += right(std::to_string(values[i]), widths[i + 1]);
      line += right(row.precision, widths[8]) + right(row.recall, widths[9]);
    }
    text += cut(line, width) + "\n";
  }
  std::size_t direct = 0;
  // Calls of another kind are not counted as call sites in the sentence under the table.
  for (const truth::call& c : r.truth.calls) direct += c.kind == truth::call_kind::direct;
  text += wrapped(
      "Per configuration and kind of graph, against the compiler's call graph (" +
      std::to_string(direct) + " call sites between " + std::to_string(r.truth.functions.size()) +
      " functions under " + r.source_root + "): graphs, how many of them got such a graph; drawn, "
      "a true call drawn; missed, left out of a graph drawn for it; no-graph, no such graph of "
      "the caller (callee); ref, a taken address drawn as a call; invent, drawn and invented: "
      "no such call at all; n-j, not judged (the compiler has no such function). prec = drawn / "
      "(drawn + ref + invent), recall = drawn / (drawn + missed).");
  return text;
}

std::string write_generator_logs(const report::report& r) {
  std::string text;
  for (const report::row& row : r.rows) {
    if (row.generator_errors == 0 && row.generator_warnings == 0) continue;
    text += wrapped(row.configuration + ": the generator logged " +
                    std::to_string(row.generator_errors) + " errors and " +
                    std::to_string(row.generator_warnings) + " warnings (" + row.configuration +
                    "/doxygen.log)" + (row.generator_said.empty() ? "" : "; the first:"));
    // The four blanks of indent come off the limit, so the whole line still ends within the width.
    for (const std::string& line : row.generator_said) text += "    " + cut(line, width - 4) + "\n";
  }
  return text;
}

std::string uncompiled_advice(const report::row& row, const truth::program& truth) {
  std::vector<coverage::folder_count> folders = coverage::folders_not_compiled(row, truth);
  std::size_t in_them = 0;
  for (const coverage::folder_count& f : folders) in_them += f.edges;
  // Speaks up when more than half of the edges not judged lie in these folders: of 10, 5 give no
  // advice and 6 do. Doubling the sum avoids the rounding of an integer division.
  if (folders.empty() || in_them * 2 <= coverage::not_judged(row)) return "";
  std::string text = "most of these are in files no unit of the database compiles, in ";
  // Names at most three folders, in the order they were given, and counts the rest: five folders
  // end in "and 2 more folders".
  for (std::size_t i = 0; i < folders.size() && i < 3; ++i)
    text += (i ? ", " : "") + folders[i].folder + "/ (" + std::to_string(folders[i].edges) + ")";
  if (folders.size() > 3) text += " and " + std::to_string(folders.size() - 3) + " more folders";
  return text + ": leave them out of the generator's input (EXCLUDE), or compile them";
}

std::string write_not_judged(const report::report& r) {
  std::string text;
  for (const report::row& row : r.rows) {
    // cause -> folder -> file -> edges
    std::map<std::string, std::map<std::string, std::map<std::string, std::size_t>>> by_cause;
    std::size_t all = 0;
    for (const call_judge::edge& e : row.calls.edges) {
      if (e.verdict != call_judge::edge_verdict::not_judged) continue;
      // Drops what follows the last colon, so "src/a.c:12" counts under the file "src/a.c" in the
      // folder "src". Without a colon the whole text is taken as the file.
      std::string file = e.where.substr(0, e.where.rfind(':'));
      std::string folder = std::filesystem::path(file).parent_path().generic_string();
      ++by_cause[call_judge::text_of(e.cause)][folder][file];
      ++all;
    }
    if (all == 0) continue;
    text += row.configuration + ": " + std::to_string(all) +
            " edges not judged, by cause and where the end not judged is:\n";
    std::vector<std::pair<std::size_t, std::string>> causes;
    for (const auto& [cause, folders] : by_cause) {
      std::vector<std::pair<std::size_t, std::string>> places;
      std::size_t count = 0;
      for (const auto& [folder, files] : folders) {
        std::size_t n = 0;
        for (const auto& [file, edges] : files) n += edges;
        count += n;
        // A folder with a single file is shown as that file, which says more; one with several
        // becomes "src/ (3 files)".
        places.emplace_back(n, files.size() == 1 ? files.begin()->first
                                                 : folder + "/ (" + std::to_string(files.size()) +
                                                       " files)");
      }
      // Largest first, and equal counts by name, so the order is fully settled and the same report
      // gives the same text.
      std::sort(places.begin(), places.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
      });
      // The two leading blanks matter: wrapped takes them as the indent and starts the later lines
      // at six.
      std::string line = "  " + std::to_string(count) + " " + cause + ":";
      for (std::size_t i = 0; i < places.size() && i < 4; ++i)
        line += (i ? ", " : " ") + places[i].second + " " + std::to_string(places[i].first);
      if (places.size() > 4) line += ", and " + std::to_string(places.size() - 4) + " more places";
      causes.emplace_back(count, line);
    }
    std::sort(causes.begin(), causes.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    // Each line is wrapped after sorting, since the sort compares the plain text where counts are
    // equal.
    for (const auto& [count, line] : causes) text += wrapped(line);
    if (std::string advice = uncompiled_advice(row, r.truth); !advice.empty()) text += wrapped("  " + advice);
  }
  return text;
}

std::string write_costs(const std::vector<report::stage_cost>& costs) {
  std::string text = "stage                      wall (s)  peak memory (MiB)\n";
  for (const report::stage_cost& c : costs) {
    char line[128];
    // The field widths repeat those of the heading: 26 for the stage, a blank and 8 for the time,
    // two blanks and 17 for the memory. Memory comes in KiB, so 524288 is printed as 512.0.
    std::snprintf(line, sizeof line, "%-26s %8.2f  %17.1f\n", c.stage.c_str(), c.seconds,
                  static_cast<double>(c.peak_memory_kib) / 1024.0);
    text += line;
  }
  return text;
}

// Each part brings its own blank line in front, so one that is left out leaves no gap. The costs
// come last and are written even when nothing else is.
std::string write_details(const report::report& r) {
  std::string text;
  if (std::string logs = write_generator_logs(r); !logs.empty()) text += "\n" + logs;
  if (std::string not_judged = write_not_judged(r); !not_judged.empty()) text += "\n" + not_judged;
  if (!r.options_left_out.empty()) {
    std::string options;
    for (const std::string& o : r.options_left_out) options += (options.empty() ? "" : ", ") + o;
    text += "\noptions of the database GCC does not know, left out of the truth: " + options + "\n";
  }
  if (!r.incomplete.empty()) {
    text += "\nNOT EVERYTHING WAS JUDGED:\n";
    // These lines are neither cut nor wrapped, so what was left unjudged can be read in full.
    for (const std::string& line : r.incomplete) text += "  " + line + "\n";
  }
  return text + "\n" + write_costs(r.costs) + "\n";
}

}  // namespace table_writer
