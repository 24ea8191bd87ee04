#include "table_writer.h"

#include <algorithm>
#include <cstdio>

namespace table_writer {

namespace {

constexpr std::size_t width = 100;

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

std::string cut(std::string text, std::size_t most) {
  if (text.size() > most) text = text.substr(0, most - 3) + "...";
  return text;
}

// Breaks a note at blanks into lines of at most `width`, the later ones indented.
std::string wrapped(const std::string& note) {
  std::string text, line;
  std::size_t start = 0;
  while (start < note.size()) {
    std::size_t end = note.find(' ', start);
    if (end == std::string::npos) end = note.size();
    std::string word = note.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      text += line + "\n";
      line = "    ";
    }
    line += (line.empty() || line == "    " ? "" : " ") + word;
  }
  return text + line + "\n";
}

std::string padded(const std::string& text, std::size_t to) {
  return text.size() >= to ? text : text + std::string(to - text.size(), ' ');
}

}  // namespace

std::string write(const report::report& r) {
  std::size_t name_width = 13;
  for (const report::row& row : r.rows) name_width = std::max(name_width, row.configuration.size());
  name_width += 2;

  std::size_t calls = r.rows.empty() ? 0 : r.rows.front().verdict.calls.size();
  std::string text = padded("configuration", name_width);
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
      std::size_t line_start = legend.rfind('\n') == std::string::npos ? 0 : legend.rfind('\n') + 1;
      if (joined.size() - line_start > width) legend += "\n" + item;
      else legend = joined;
    }
    text += legend + "\n";
  }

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

}  // namespace table_writer
