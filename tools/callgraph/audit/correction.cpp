#include "audit/correction.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <system_error>

#include "audit/progress.h"
#include "base/atomic_file.h"
#include "model/corrected_graphs.h"
#include "readers/file_text.h"
#include "runs/processes.h"
#include "writers/corrected_pages.h"
#include "writers/html_text.h"

namespace audit {

namespace fs = std::filesystem;
using dot_graph::graph_kind;

namespace {

std::string setting(const doxyfile_settings::values& s, const std::string& name, const std::string& otherwise) {
  auto found = s.find(name);
  return found == s.end() || found->second.empty() ? otherwise : found->second.front();
}

int number(const doxyfile_settings::values& s, const std::string& name, int otherwise) {
  std::string text = setting(s, name, "");
  return text.empty() || text.find_first_not_of("0123456789") != std::string::npos ? otherwise : std::stoi(text);
}

// A member's graph's files are named after its page and anchor: "d9/de5/classA.html#a1b..." ->
// "d9/de5/classA_a1b..._cgraph" (without an extension).
std::string graph_stem(const std::string& page, const std::string& extension, graph_kind kind) {
  std::size_t hash = page.find('#');
  std::string file = page.substr(0, hash), anchor = hash == std::string::npos ? "" : page.substr(hash + 1);
  if (file.ends_with(extension)) file.resize(file.size() - extension.size());
  return file + "_" + anchor + (kind == graph_kind::call ? "_cgraph" : "_icgraph");
}

// The way from the folder of page `page` up to the HTML folder: "" or "../../".
std::string prefix_of(const std::string& page) {
  std::string prefix;
  for (char c : page.substr(0, page.find('#')))
    if (c == '/') prefix += "../";
  return prefix;
}

std::string page_file(const std::string& page) { return page.substr(0, page.find('#')); }
std::string file_name(const std::string& path) { return fs::path(path).filename().string(); }

// Copies the HTML folder, all but `skip` (the corrected folder, where it is inside).
step::status copy_folder(const fs::path& from, const fs::path& to) {
  std::error_code failed;
  fs::remove_all(to, failed);
  if (failed) return step::status::failed(to.string() + ": " + failed.message());
  fs::create_directories(to, failed);
  for (fs::directory_iterator it(from, failed), end; !failed && it != end; it.increment(failed)) {
    if (it->path() == to) continue;
    fs::copy(it->path(), to / it->path().filename(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, failed);
    if (failed) return step::status::failed(to.string() + ": " + failed.message());
  }
  if (failed) return step::status::failed(from.string() + ": " + failed.message());
  return step::done();
}

struct planned {
  graph_kind kind;
  std::size_t function;  // documented
  std::string stem;      // its files, under the HTML folder, without extension
  bool is_new = false, removed = false;
  std::size_t added_calls = 0, removed_edges = 0;
};

std::string note_of(const planned& p, const std::string& audit_link) {
  auto counted = [](std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::string said = p.is_new ? "Drawn from the compiler's call graph, where the generator drew none: "
                              : "Drawn from the compiler's call graph: ";
  return "<p class=\"corrected\"><small>" + said + counted(p.added_calls, "call", "calls") + " added, " +
         counted(p.removed_edges, "drawn edge", "drawn edges") + " removed (<a href=\"" + audit_link +
         "\">the audit</a>).</small></p>";
}

}  // namespace

correction correct(const correction_request& asked, const judging& by, stage_clock& clock) {
  clock_type::time_point start = clock_type::now();
  correction result;
  report::row& row = result.row;
  row.configuration = asked.name + "+corrected";
  row.description = asked.name + ", every call and caller graph drawn again from the compiler's call graph";
  doxygen_run::outcome ran{true, "", 0};
  generator_output read = read_output(asked.name, asked.directory, {}, ran, asked.run_in, asked.xml_output);
  if (!read.row.ran) {
    row.not_run = read.row.not_run;
    return result;
  }
  fs::path run_in = asked.run_in.empty() ? asked.directory : fs::path(asked.run_in);
  callgraph_xml::settings used =
      callgraph_xml::read_settings((asked.directory / asked.xml_output).lexically_normal().string());
  generator_input::output_layout layout = generator_input::layout_of(used.values, run_in);
  const fs::path html = layout.html;
  const std::string& extension = layout.extension;
  fs::path corrected = html == asked.directory ? html / "corrected" : html.parent_path() / "corrected";
  if (corrected == html) corrected = html.parent_path() / "corrected-html";
  result.folder = corrected;
  std::string format = setting(used.values, "DOT_IMAGE_FORMAT", "png");
  format = format.substr(0, format.find(':'));
  if (format != "svg") format = "png";
  corrected_graphs::limits limits{number(used.values, "MAX_DOT_GRAPH_DEPTH", 0),
                                  number(used.values, "DOT_GRAPH_MAX_NODES", 50)};
  std::map<graph_kind, bool> asked_for = {{graph_kind::call, setting(used.values, "CALL_GRAPH", "NO") == "YES"},
                                          {graph_kind::caller, setting(used.values, "CALLER_GRAPH", "NO") == "YES"}};

  report::row judged = judge_output(read, by, false, clock);
  if (step::status copied = copy_folder(html, corrected); !copied) {
    row.not_run = "the corrected documentation cannot be written: " + copied.why();
    return result;
  }

  // The generator's graphs, and how it drew them.
  std::map<std::pair<graph_kind, std::string>, const dot_graph::graph*> drawn;
  std::vector<corrected_pages::source> sources;
  for (const dot_graph::graph& g : read.graphs.graphs) {
    drawn[{g.kind, g.page}] = &g;
    sources.push_back({g.kind, g.page, file_text((html / (graph_stem(g.page, extension, g.kind) + ".dot")).string())});
  }
  corrected_pages::look look = corrected_pages::look_of(sources);
  sources.clear();

  const std::vector<callgraph_xml::function>& documented = read.documented;
  std::vector<corrected_pages::node> nodes;
  for (const callgraph_xml::function& f : documented) nodes.push_back({f.page, f.qualified_name});
  corrected_graphs::calls calls(judged.calls, documented.size());

  // Each graph drawn again where it differs from the generator's; its source written.
  std::vector<planned> plan;
  std::vector<processes::command> drawing;
  fs::path work = asked.directory / ".correcting";
  std::error_code failed;
  fs::remove_all(work, failed);
  fs::create_directories(work, failed);
  for (std::size_t m = 0; m < documented.size(); ++m) {
    for (graph_kind k : {graph_kind::call, graph_kind::caller}) {
      auto existing = drawn.find({k, documented[m].page});
      bool had = existing != drawn.end();
      if (!had && !asked_for[k]) continue;
      corrected_graphs::graph g = corrected_graphs::draw(k, m, calls, limits);
      std::set<std::pair<std::string, std::string>> before, after;
      if (had)
        for (const dot_graph::call& c : existing->second->calls) before.insert({c.caller_page, c.callee_page});
      for (const auto& [a, b] : g.edges) after.insert({nodes[g.nodes[a]].page, nodes[g.nodes[b]].page});
      if (!had && g.trivial()) continue;
      if (had && before == after) {
        ++result.kept;
        continue;
      }
      planned p{k, m, graph_stem(documented[m].page, extension, k)};
      p.is_new = !had;
      p.removed = g.trivial();
      for (const auto& e : after) p.added_calls += !before.count(e);
      for (const auto& e : before) p.removed_edges += !after.count(e);
      result.calls_added += p.added_calls;
      result.edges_removed += p.removed_edges;
      for (const char* old : {".dot", ".md5", ".map", ".svg", ".png"}) fs::remove(corrected / (p.stem + old), failed);
      if (!p.removed) {
        std::string source = corrected_pages::graph_source(g, nodes, look);
        std::string drawn_from = (work / (std::to_string(plan.size()) + ".dot")).string();
        step::status written = atomic_file::write(corrected / (p.stem + ".dot"), source);
        if (written)
          written = atomic_file::write(drawn_from, format == "svg" ? corrected_pages::for_drawing(source, prefix_of(documented[m].page))
                                                                   : source);
        if (!written) {
          row.not_run = "the corrected documentation cannot be written: " + written.why();
          return result;
        }
        processes::command c;
        c.arguments = {"dot", "-T" + format, "-o", (corrected / (p.stem + "." + format)).string()};
        if (format == "png") c.arguments.insert(c.arguments.end(), {"-Tcmapx", "-o", (corrected / (p.stem + ".map")).string()});
        c.arguments.push_back(drawn_from);
        c.directory = work.string();
        c.output = (work / (std::to_string(plan.size()) + ".log")).string();
        drawing.push_back(c);
      }
      plan.push_back(p);
    }
  }
  std::vector<processes::finished> finished = processes::run_all(drawing, std::max(1, asked.jobs));
  for (std::size_t i = 0; i < finished.size(); ++i)
    if (!finished[i].ran) {
      row.not_run = "graphviz could not draw a corrected graph (" + drawing[i].arguments.back() + "): " + finished[i].why;
      return result;
    }

  // Each page changed once for all its graphs.
  std::map<std::string, std::vector<const planned*>> by_page;
  for (const planned& p : plan) by_page[page_file(documented[p.function].page)].push_back(&p);
  fs::path audit_page = fs::absolute(asked.audit_page);
  for (const auto& [page, graphs] : by_page) {
    fs::path path = corrected / page;
    std::string text = file_text(path.string());
    std::string prefix = prefix_of(documented[graphs.front()->function].page);
    std::string audit_link =
        fs::path(audit_page).lexically_relative(fs::absolute(path).parent_path()).generic_string() + "#" +
        html_text::path_part(asked.name);
    for (const planned* p : graphs) {
      std::string picture = file_name(p->stem + "." + format);
      if (p->removed) {
        text = corrected_pages::without(text, picture);
        ++result.removed;
        continue;
      }
      std::string map = format == "png" ? file_text((corrected / (p->stem + ".map")).string()) : "";
      auto [width, height] = format == "svg" ? corrected_pages::svg_size(file_text((corrected / (p->stem + ".svg")).string()))
                                             : std::pair<int, int>{0, 0};
      if (p->is_new) {
        std::string anchor = documented[p->function].page.substr(documented[p->function].page.find('#') + 1);
        corrected_pages::block_request block{p->kind, picture, format, "a" + file_name(p->stem), map, prefix, width, height};
        std::string with = corrected_pages::with_graph(text, anchor, p->kind, corrected_pages::block_for(block));
        if (with == text) {
          // No place the generator would draw it: its files go.
          for (const char* drawn_file : {".dot", ".map", ".svg", ".png"}) fs::remove(corrected / (p->stem + drawn_file), failed);
          result.calls_added -= p->added_calls;
          continue;
        }
        text = std::move(with);
        ++result.added;
      } else {
        text = format == "svg" ? corrected_pages::sized(text, picture, width, height)
                               : corrected_pages::mapped(text, picture, map, prefix);
        ++result.redrawn;
      }
      text = corrected_pages::noted(text, picture, note_of(*p, audit_link));
    }
    if (step::status written = atomic_file::write(path, text); !written) {
      row.not_run = "the corrected documentation cannot be written: " + written.why();
      return result;
    }
  }
  fs::remove_all(work, failed);

  // The corrected documentation judged as the generator's is.
  generator_output again = read;
  again.graphs = dot_graph::read_directory(corrected.string(), extension);
  if (!again.graphs.error.empty()) {
    row.not_run = "the corrected graphs cannot be read: " + again.graphs.error;
    return result;
  }
  again.row.configuration = row.configuration;
  again.row.generator_errors = again.row.generator_warnings = 0;
  again.row.generator_said.clear();
  again.log.clear();
  std::string description = row.description;
  row = judge_output(std::move(again), by, asked.has_structure, clock);
  row.description = description;
  row.html_folder = corrected.lexically_relative(asked.directory).generic_string();
  if (!asked.keep_sources) {
    std::vector<fs::path> sources;
    for (fs::recursive_directory_iterator it(corrected, failed), end; !failed && it != end; it.increment(failed))
      if (it->path().extension() == ".dot") sources.push_back(it->path());
    for (const fs::path& p : sources) fs::remove(p, failed);
  }
  result.seconds = seconds_since(start);
  return result;
}

std::string said_of(const correction& c) {
  if (!c.row.ran) return c.row.configuration + ": not written: " + c.row.not_run + "\n";
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", c.seconds);
  return c.row.configuration + ": " + c.folder.string() + ": " + std::to_string(c.redrawn) + " graphs drawn again, " +
         std::to_string(c.added) + " added, " + std::to_string(c.removed) + " taken out, " + std::to_string(c.kept) +
         " as the generator drew them; " + std::to_string(c.calls_added) + " calls added, " +
         std::to_string(c.edges_removed) + " drawn edges removed; " + seconds + " s\n";
}

}  // namespace audit
