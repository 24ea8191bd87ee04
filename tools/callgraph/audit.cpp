#include "audit.h"

#include <sys/resource.h>

#include <set>
#include <sstream>

#include "model/verdict.h"
#include "readers/callgraph_xml.h"
#include "readers/dot_graph.h"
#include "readers/file_text.h"
#include "readers/gcc_callgraph.h"
#include "readers/gcc_ipa_dump.h"
#include "readers/html_pages.h"

namespace audit {

namespace fs = std::filesystem;

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

long own_peak_memory_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

bool is_source(const fs::path& p) {
  static const std::set<std::string> extensions = {".c", ".cc", ".cpp", ".cxx", ".c++", ".C"};
  return extensions.count(p.extension().string()) > 0;
}

bool under(const fs::path& path, const fs::path& root) {
  fs::path relative = path.lexically_relative(root);
  return !relative.empty() && *relative.begin() != "..";
}

configuration::setting_map common_base(const fs::path& root, const std::vector<fs::path>& excluded) {
  std::string exclude;
  for (const fs::path& p : excluded) exclude += (exclude.empty() ? "" : ",") + p.string();
  configuration::setting_map base = {
      {"INPUT", root.string()},
      {"RECURSIVE", "YES"},
      {"FILE_PATTERNS", "*.c,*.cc,*.cxx,*.cpp,*.c++,*.h,*.hh,*.hxx,*.hpp,*.h++,*.inc,*.ipp"},
      {"HAVE_DOT", "YES"},
      {"CALL_GRAPH", "YES"},
      {"CALLER_GRAPH", "YES"},
      {"GENERATE_HTML", "YES"},
      {"GENERATE_XML", "YES"},
      {"DOT_CLEANUP", "NO"},
      {"QUIET", "YES"}};
  if (!exclude.empty()) base["EXCLUDE"] = exclude;
  return base;
}

bool read_truth(const std::vector<truth_compile::unit>& units, const fs::path& root,
                judging& by, std::vector<std::string>& not_compiled) {
  std::vector<truth::unit_files> unit_files;
  by.context.source_root = root.string();
  for (const truth_compile::unit& u : units) {
    std::string shown_file = truth::shown_path(u.file, root.string());
    if (!u.compiled) {
      not_compiled.push_back(shown_file + ": " + u.errors);
      std::string first = u.errors.substr(0, u.errors.find('\n'));
      by.context.files_not_judged[shown_file] = "did not compile (" + first + ")";
      continue;
    }
    truth::unit_files f;
    std::string error;
    if (!gcc_callgraph::read(file_text(u.callgraph), f.callgraph, error)) {
      not_compiled.push_back(shown_file + ": its call-graph file cannot be read: " + error);
      by.context.files_not_judged[shown_file] = "its call-graph file cannot be read";
      continue;
    }
    std::string dump = file_text(u.dump);
    f.references = gcc_ipa_dump::address_references(dump);
    f.artificial = gcc_ipa_dump::artificial_functions(dump);
    f.directory = u.directory;
    unit_files.push_back(std::move(f));
  }
  if (unit_files.empty()) return false;
  by.truth = truth::build(unit_files, root.string());
  // The sources the truth names, for the lines the generator may have read as calls.
  std::set<std::string> files;
  for (const truth::function& f : by.truth.functions) files.insert(f.file);
  std::error_code failed;
  for (const std::string& file : files)
    if (fs::path p = root.parent_path() / file; fs::is_regular_file(p, failed)) {
      std::vector<std::string>& lines = by.context.sources[file];
      std::istringstream in(file_text(p.string()));
      for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
  return true;
}

report::row read_run(const std::string& name, const fs::path& directory,
                     const configuration::setting_map& asked, const doxygen_run::outcome& run,
                     const judging& by, bool has_structure, stage_clock& clock) {
  clock_type::time_point start = clock_type::now();
  report::row row;
  row.configuration = name;
  row.ran = run.ran;
  row.not_run = run.not_run;
  dot_graph::directory graphs;
  callgraph_xml::functions functions;
  std::vector<callgraph_xml::function> documented;
  std::string log = doxygen_run::log_of(directory.string());
  row.generator_errors = doxygen_run::error_lines(log);
  if (row.ran) {
    callgraph_xml::settings used = callgraph_xml::read_settings((directory / "xml").string());
    graphs = dot_graph::read_directory((directory / "html").string());
    functions = callgraph_xml::read_directory((directory / "xml").string());
    std::string error = !used.error.empty()     ? used.error
                        : !graphs.error.empty() ? graphs.error
                                                : functions.error;
    if (!error.empty()) {
      row.ran = false;
      row.not_run = "its output cannot be read: " + error;
    } else if (configuration::refusal refused =
                   configuration::setting_not_taken(asked, used.values);
               !refused.setting.empty()) {
      row.ran = false;
      row.not_run = refused.why;
      std::vector<std::string> said = doxygen_run::lines_mentioning(log, refused.setting);
      if (!said.empty()) row.not_run += " (it says: " + said.front() + ")";
    } else {
      documented = html_pages::documented((directory / "html").string(), functions.list);
      row.changed_settings = used.changed;
      row.macros = functions.macros;
    }
  }
  clock.reading += seconds_since(start);
  clock.reading_memory = own_peak_memory_kib();
  start = clock_type::now();
  // A run that does not count has no graphs: its calls read no-graph.
  if (!row.ran) graphs.graphs.clear();
  if (has_structure)
    row.verdict = verdict::judge(graphs.graphs, row.ran ? functions.list : decltype(functions.list){},
                                 doxygen_run::skipped_graphs(log));
  if (row.ran)
    row.calls = call_judge::judge(graphs.graphs, documented, by.truth, by.context, functions.macros);
  clock.judging += seconds_since(start);
  clock.judging_memory = own_peak_memory_kib();
  return row;
}

}  // namespace audit
