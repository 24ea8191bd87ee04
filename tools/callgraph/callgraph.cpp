// The call-graph experiment: runs the documentation generator over zib's sources in every
// configuration of a configurations file, reads back the graphs it drew, and says which of zib's
// calls each configuration's call and caller graphs show.
//
// It then holds every edge of those graphs against the compiler's own call graph (TRUTH_DIRECTORY,
// made by the callgraph_truth target).
//
// Usage: callgraph_report CONFIGURATIONS SOURCE_DIRECTORY OUTPUT_DIRECTORY TRUTH_DIRECTORY [JOBS]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "call_judge.h"
#include "callgraph_xml.h"
#include "configuration.h"
#include "dot_graph.h"
#include "doxygen_run.h"
#include "file_text.h"
#include "html_pages.h"
#include "html_writer.h"
#include "report.h"
#include "structure_svg.h"
#include "table_writer.h"
#include "truth.h"
#include "tsv_writer.h"
#include "verdict.h"

namespace {

namespace fs = std::filesystem;

bool write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

std::string found_on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream directories(path ? path : "");
  for (std::string directory; std::getline(directories, directory, ':');) {
    fs::path candidate = fs::path(directory.empty() ? "." : directory) / program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}


// The settings under every configuration: the graphs on, HTML and XML out, graph sources kept.
configuration::setting_map common_base(const fs::path& sources) {
  return {{"INPUT", (sources / "src").string()}, {"HAVE_DOT", "YES"},
          {"CALL_GRAPH", "YES"},                 {"CALLER_GRAPH", "YES"},
          {"GENERATE_HTML", "YES"},              {"GENERATE_XML", "YES"},
          {"DOT_CLEANUP", "NO"},                 {"QUIET", "YES"}};
}

// What every run's edges are judged by: the compiler's call graph and the sources it came from.
struct judging {
  bool has_truth = false;
  truth::program truth;
  std::vector<std::string> not_compiled;
  call_judge::sources sources;
};

// Reads one finished run back into a row. A run counts only where the generator took every
// setting asked of it; otherwise it ran some other configuration.
report::row read_run(const std::string& name, const fs::path& directory,
                     const configuration::setting_map& asked, const doxygen_run::outcome& run,
                     const judging& by) {
  report::row row;
  row.configuration = name;
  row.ran = run.ran;
  row.not_run = run.not_run;
  dot_graph::directory graphs;
  callgraph_xml::functions functions;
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
    }
  }
  // A run that does not count has no graphs: its calls read no-graph.
  if (row.ran)
    row.verdict = verdict::judge(graphs.graphs, functions.list, doxygen_run::skipped_graphs(log));
  else
    row.verdict = verdict::judge({}, {}, {});
  if (row.ran && by.has_truth) {
    row.calls = call_judge::judge(graphs.graphs,
                                  html_pages::documented((directory / "html").string(),
                                                         functions.list),
                                  by.truth, by.not_compiled, by.sources);
  }
  return row;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The compiler's call graph, and the sources of src/ its lines point into.
judging read_truth(const fs::path& truth_directory, const fs::path& sources, std::string& error) {
  judging by;
  by.has_truth = truth::read_directory(truth_directory.string(), sources.string(), by.truth,
                                       by.not_compiled, error);
  for (const auto& entry : fs::directory_iterator(sources / "src"))
    by.sources["src/" + entry.path().filename().string()] = lines_of(file_text(entry.path()));
  return by;
}

// Every run so far, so that a configuration with the settings of an earlier one is not run twice.
class runs {
 public:
  runs(std::string doxygen, int jobs, const judging& by)
      : doxygen_(std::move(doxygen)), jobs_(jobs), by_(by) {}

  struct wanted {
    std::string name;
    fs::path directory;
    configuration::setting_map settings;
  };
  struct done {
    fs::path directory;
    report::row row;
  };

  // Runs those of `batch` not run before, all at once; gives each one's finished run.
  std::vector<done> run(const std::vector<wanted>& batch) {
    std::vector<doxygen_run::request> requests;
    std::vector<const wanted*> fresh;
    for (const wanted& w : batch)
      if (!find(w.settings) && std::none_of(fresh.begin(), fresh.end(), [&](const wanted* f) {
            return f->settings == w.settings;
          })) {
        requests.push_back({w.directory.string(), w.settings});
        fresh.push_back(&w);
      }
    std::vector<doxygen_run::outcome> outcomes = doxygen_run::run_all(requests, doxygen_, jobs_);
    for (std::size_t i = 0; i < fresh.size(); ++i)
      done_.push_back({fresh[i]->settings,
                       {fresh[i]->directory,
                        read_run(fresh[i]->name, fresh[i]->directory, fresh[i]->settings,
                                 outcomes[i], by_)}});
    std::vector<done> results;
    for (const wanted& w : batch) results.push_back(*find(w.settings));
    return results;
  }

  std::size_t count() const { return done_.size(); }

 private:
  const done* find(const configuration::setting_map& s) const {
    for (const auto& [settings, d] : done_)
      if (settings == s) return &d;
    return nullptr;
  }

  std::string doxygen_;
  int jobs_;
  const judging& by_;
  std::vector<std::pair<configuration::setting_map, done>> done_;
};

std::string described(const std::string& from, const std::string& changes) {
  if (from == "-") return changes.empty() ? "the common base alone" : changes;
  return from + (changes.empty() ? "" : ", then " + changes);
}

// The smallest combinations of the candidates first, in the order they are listed; the first
// that draws every call wins. Empty `found` when none does.
struct search_result {
  runs::done winner;
  std::vector<std::pair<std::string, std::string>> found;
  std::size_t tried = 0;
  std::vector<std::string> ties;  // other combinations of the same size that draw every call
};

std::string joined(const std::vector<std::pair<std::string, std::string>>& settings) {
  std::string text;
  for (const auto& [name, value] : settings) text += (text.empty() ? "" : " ") + name + "=" + value;
  return text;
}

search_result find_least(const configuration::configuration& c, runs& all, const fs::path& output) {
  search_result result;
  std::size_t n = c.candidates.size();
  for (std::size_t size = 1; size <= n && result.found.empty(); ++size) {
    // Every combination of `size` candidates, in lexicographic order of their positions.
    std::vector<std::vector<std::pair<std::string, std::string>>> combinations;
    std::vector<bool> chosen(n, false);
    std::fill(chosen.begin(), chosen.begin() + static_cast<long>(size), true);
    do {
      std::vector<std::pair<std::string, std::string>> combination;
      for (std::size_t i = 0; i < n; ++i)
        if (chosen[i]) combination.push_back(c.candidates[i]);
      combinations.push_back(combination);
    } while (std::prev_permutation(chosen.begin(), chosen.end()));

    std::vector<runs::wanted> batch;
    for (const auto& combination : combinations) {
      configuration::setting_map settings = c.settings;
      std::string name = c.from;
      for (const auto& [setting, value] : combination) {
        settings[setting] = value;
        name += "+" + setting;
      }
      batch.push_back({name, output / "search" / name, settings});
    }
    std::vector<runs::done> finished = all.run(batch);
    result.tried += finished.size();
    for (std::size_t i = 0; i < finished.size(); ++i) {
      if (!finished[i].row.ran || !verdict::draws_all(finished[i].row.verdict)) continue;
      if (result.found.empty()) {
        result.found = combinations[i];
        result.winner = finished[i];
      } else {
        result.ties.push_back(joined(combinations[i]));
      }
    }
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || argc > 6) {
    std::fprintf(stderr,
                 "usage: %s CONFIGURATIONS SOURCE_DIRECTORY OUTPUT_DIRECTORY TRUTH_DIRECTORY "
                 "[JOBS]\n",
                 argv[0]);
    return 2;
  }
  fs::path configurations_file = argv[1], sources = fs::weakly_canonical(fs::absolute(argv[2])),
           output = fs::absolute(argv[3]);
  fs::path truth_directory = fs::absolute(argv[4]);
  int jobs = argc == 6 ? std::atoi(argv[5]) : static_cast<int>(std::thread::hardware_concurrency());

  std::string doxygen = found_on_path("doxygen");
  if (doxygen.empty() || found_on_path("dot").empty()) {
    std::fprintf(stderr,
                 "callgraph: needs doxygen and graphviz's dot: apt-get install doxygen graphviz\n");
    return 1;
  }
  configuration::read_result read =
      configuration::read(file_text(configurations_file), common_base(sources));
  if (!read.error.empty()) {
    std::fprintf(stderr, "callgraph: %s:%s\n", configurations_file.c_str(), read.error.c_str());
    return 1;
  }

  // Every configuration with settings of its own at once; the searches after, as each needs
  // the verdicts of the combinations before it.
  std::string truth_error;
  judging by = read_truth(truth_directory, sources, truth_error);
  if (!by.has_truth)
    std::fprintf(stderr, "callgraph: no call is judged: %s\n", truth_error.c_str());
  runs all(doxygen, jobs, by);
  std::vector<runs::wanted> fixed;
  for (const configuration::configuration& c : read.configurations)
    if (c.candidates.empty()) fixed.push_back({c.name, output / c.name, c.settings});
  std::vector<runs::done> fixed_runs = all.run(fixed);

  report::report r;
  r.generator = doxygen_run::version_of(doxygen);
  r.has_truth = by.has_truth;
  r.truth = by.truth;
  r.not_compiled = by.not_compiled;
  std::size_t next_fixed = 0;
  for (const configuration::configuration& c : read.configurations) {
    runs::done d;
    std::vector<std::pair<std::string, std::string>> found_settings;
    if (c.candidates.empty()) {
      d = fixed_runs[next_fixed++];
    } else {
      search_result s = find_least(c, all, output);
      if (s.found.empty()) {
        d.row = read_run(c.name, output / c.name, c.settings, {}, {});
        d.row.not_run = "no combination of " + std::to_string(c.candidates.size()) +
                        " candidates draws all six calls (" + std::to_string(s.tried) +
                        " tried)";
      } else {
        d = s.winner;
        found_settings = s.found;
        r.notes.push_back(c.name + ": " + c.from + ", then " + joined(s.found) +
                          ": the smallest combination of the candidates (" +
                          joined(c.candidates) + ") that draws all six calls; " +
                          std::to_string(s.tried) + " combinations tried" +
                          (s.ties.empty() ? "" : "; as small: " + s.ties.front()));
        for (std::size_t i = 1; i < s.ties.size(); ++i) r.notes.back() += ", " + s.ties[i];
      }
    }
    // A run reused under another name gets a copy of its own, so every configuration's
    // directory holds its own Doxyfile, html/ and xml/.
    fs::path directory = output / c.name;
    if (!d.directory.empty() && d.directory != directory) {
      std::error_code ignored;
      fs::remove_all(directory, ignored);
      fs::copy(d.directory, directory, fs::copy_options::recursive);
    }
    fs::create_directories(directory);
    d.row.configuration = c.name;
    d.row.description = described(c.from, c.changes);
    if (!c.candidates.empty() && d.row.ran)
      d.row.description = c.from + ", then " + joined(found_settings) + ", found by the runs";
    r.rows.push_back(d.row);
  }

  int status = 0;
  for (const report::row& row : r.rows) {
    std::string error;
    if (!structure_svg::write(row, (output / row.configuration / "structure.svg").string(), error)) {
      std::fprintf(stderr, "callgraph: %s: %s\n", row.configuration.c_str(), error.c_str());
      status = 1;
    }
  }
  bool written = write_file(output / "verdicts.tsv", tsv_writer::write(r)) &&
                 write_file(output / "index.html", html_writer::write(r));
  if (r.has_truth)
    written = written && write_file(output / "truth.tsv", tsv_writer::write_truth(r.truth)) &&
              write_file(output / "truth_apart.tsv", tsv_writer::write_truth_apart(r.truth)) &&
              write_file(output / "edges.tsv", tsv_writer::write_edges(r));
  if (!written) {
    std::fprintf(stderr, "callgraph: cannot write into %s\n", output.c_str());
    status = 1;
  }
  std::printf("%s, %zu runs\n\n%s", r.generator.c_str(), all.count(),
              table_writer::write(r).c_str());
  if (r.has_truth) std::printf("\n%s", table_writer::write_edges(r).c_str());
  std::printf("\nverdicts: %s\n", (output / "verdicts.tsv").c_str());
  if (r.has_truth)
    std::printf("the compiler's call graph: %s\nevery edge judged: %s\n",
                (output / "truth.tsv").c_str(), (output / "edges.tsv").c_str());
  std::printf("page: %s\n", (output / "index.html").c_str());
  return status;
}
