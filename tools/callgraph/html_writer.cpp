#include "html_writer.h"

namespace html_writer {

namespace {

std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// A configuration's name is also its directory; '+' and '=' are fine in a path but not
// everywhere in a URL.
std::string path_part(const std::string& name) {
  std::string out;
  const char* hex = "0123456789ABCDEF";
  for (unsigned char c : name) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_' || c == '.';
    if (plain) out += static_cast<char>(c);
    else out += std::string("%") + hex[c >> 4] + hex[c & 15];
  }
  return out;
}

std::string verdict_cell(const std::string& configuration, const char* graph,
                         const verdict::graph_verdict& v) {
  std::string name = verdict::name_of(v.result);
  std::string text = std::string(graph) + ": " + name;
  if (v.page.empty()) return "<span class=\"" + name + "\">" + escaped(text) + "</span>";
  return "<a class=\"" + name + "\" href=\"" + path_part(configuration) + "/html/" +
         escaped(v.page) + "\">" + escaped(text) + "</a>";
}

}  // namespace

std::string write(const report::report& r) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>zib: the generator's call and caller graphs</title>\n<style>\n"
      "body { font-family: sans-serif; }\n"
      "table { border-collapse: collapse; }\n"
      "td, th { border: 1px solid #bbb; padding: 0.2em 0.5em; vertical-align: top; }\n"
      "td a, td span { display: block; white-space: nowrap; }\n"
      ".ignored { color: #c00; font-weight: bold; }\n"
      ".no-graph { color: #888; }\n"
      "</style>\n</head>\n<body>\n"
      "<h1>Which calls the generator's graphs show</h1>\n<p>" + escaped(r.generator) +
      ". For each call of zib's structure: the caller's call graph, then the callee's caller graph."
      " Each verdict links the page that holds that graph.</p>\n<table>\n<tr><th>configuration</th>";
  if (!r.rows.empty())
    for (const verdict::call_verdict& c : r.rows.front().verdict.calls)
      page += "<th>" + escaped(c.caller) + " &rarr; " + escaped(c.callee) + "</th>";
  page += "<th>\"some calls are ignored\"</th><th>picture</th></tr>\n";

  for (const report::row& row : r.rows) {
    std::string directory = path_part(row.configuration);
    page += "<tr><th><a href=\"" + directory + "/Doxyfile\">" + escaped(row.configuration) +
            "</a><br><small>" + escaped(row.description) + "</small></th>";
    if (!row.ran) {
      page += "<td colspan=\"" + std::to_string(row.verdict.calls.size() + 2) + "\">not run: " +
              escaped(row.not_run) + "</td></tr>\n";
      continue;
    }
    for (const verdict::call_verdict& c : row.verdict.calls)
      page += "<td>" + verdict_cell(row.configuration, "call graph", c.call_graph) +
              verdict_cell(row.configuration, "caller graph", c.caller_graph) + "</td>";
    page += std::string("<td>") + verdict::name_of(verdict::message_of(row.verdict)) + "</td>";
    page += "<td><a href=\"" + directory + "/structure.svg\">structure</a></td></tr>\n";
  }
  page += "</table>\n";

  std::vector<std::string> notes = r.notes;
  for (const report::row& row : r.rows)
    for (const std::string& note : row.verdict.notes) notes.push_back(row.configuration + ": " + note);
  if (!notes.empty()) {
    page += "<h2>Notes</h2>\n<ul>\n";
    for (const std::string& note : notes) page += "<li>" + escaped(note) + "</li>\n";
    page += "</ul>\n";
  }
  return page + "</body>\n</html>\n";
}

}  // namespace html_writer
