// callgraph_report: the documentation generator's call and caller graphs of a C or C++ project,
// held against the compiler's own call graph. main only wires the stages together: the compile
// database and the configurations read, the truth compiled, the generator run in each
// configuration, its graphs read back and judged, and the writers.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "audit.h"
#include "model/call_judge.h"
#include "model/call_structure.h"
#include "model/report.h"
#include "model/summary.h"
#include "model/truth.h"
#include "model/suite.h"
#include "model/versions.h"
#include "model/verdict.h"
#include "options.h"
#include "tools_audit.h"
#include "readers/callgraph_xml.h"
#include "readers/compile_database.h"
#include "readers/configuration.h"
#include "readers/dot_graph.h"
#include "readers/file_text.h"
#include "readers/gcc_callgraph.h"
#include "readers/gcc_ipa_dump.h"
#include "readers/html_pages.h"
#include "readers/suite_cases.h"
#include "runs/doxygen_run.h"
#include "runs/processes.h"
#include "runs/truth_compile.h"
#include "writers/html_writer.h"
#include "writers/reproducer.h"
#include "writers/structure_svg.h"
#include "writers/suite_writer.h"
#include "writers/table_writer.h"
#include "writers/tsv_writer.h"
#include "writers/versions_writer.h"

namespace {

namespace fs = std::filesystem;
using audit::clock_type;
using audit::judging;
using audit::seconds_since;
using paths::under;
using audit::write_file;
using audit::progress;
using audit::has_zibs_structure;
using audit::prepare_out;
using audit::out_path;
using audit::jobs_for;

int fail(const std::string& why) {
  std::fprintf(stderr, "callgraph_report: %s\n", why.c_str());
  return 2;
}

// Every run so far, so that a configuration with the settings of an earlier one is not run twice.
class runs {
 public:
  runs(std::string doxygen, int jobs, const judging& by, bool has_structure, progress& shown)
      : doxygen_(std::move(doxygen)), jobs_(jobs), by_(by), has_structure_(has_structure),
        shown_(shown) {}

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
    clock_type::time_point start = clock_type::now();
    std::vector<doxygen_run::outcome> outcomes =
        doxygen_run::run_all(requests, doxygen_, jobs_, [&](std::size_t n) {
          shown_.say("configurations run", n, requests.size());
        });
    generator_seconds += seconds_since(start);
    for (const doxygen_run::outcome& o : outcomes)
      generator_memory = std::max(generator_memory, o.peak_memory_kib);
    for (std::size_t i = 0; i < fresh.size(); ++i)
      done_.push_back({fresh[i]->settings,
                       {fresh[i]->directory,
                        audit::read_run(fresh[i]->name, fresh[i]->directory, fresh[i]->settings,
                                 outcomes[i], by_, has_structure_, clock)}});
    std::vector<done> results;
    for (const wanted& w : batch) results.push_back(*find(w.settings));
    return results;
  }

  std::size_t count() const { return done_.size(); }

  double generator_seconds = 0;
  long generator_memory = 0;
  audit::stage_clock clock;

 private:
  const done* find(const configuration::setting_map& s) const {
    for (const auto& [settings, d] : done_)
      if (settings == s) return &d;
    return nullptr;
  }

  std::string doxygen_;
  int jobs_;
  const judging& by_;
  bool has_structure_;
  progress& shown_;
  std::vector<std::pair<configuration::setting_map, done>> done_;
};

std::string described(const std::string& from, const std::string& changes) {
  if (from == "-") return changes.empty() ? "the common base alone" : changes;
  return from + (changes.empty() ? "" : ", then " + changes);
}

std::string joined(const std::vector<std::pair<std::string, std::string>>& settings) {
  std::string text;
  for (const auto& [name, value] : settings) text += (text.empty() ? "" : " ") + name + "=" + value;
  return text;
}

// The smallest combinations of the candidates first, in the order they are listed; the first
// that draws every call of zib's structure wins. Empty `found` when none does.
struct search_result {
  runs::done winner;
  std::vector<std::pair<std::string, std::string>> found;
  std::size_t tried = 0;
  std::vector<std::string> ties;  // other combinations of the same size that draw every call
};

search_result find_least(const configuration::configuration& c, runs& all, const fs::path& output) {
  search_result result;
  std::size_t n = c.candidates.size();
  for (std::size_t size = 1; size <= n && result.found.empty(); ++size) {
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

// The configurations asked for: all, or those named and those they start from.
std::string select(std::vector<configuration::configuration>& all,
                   const std::vector<std::string>& only) {
  if (only.empty()) return "";
  std::set<std::string> wanted;
  for (const std::string& name : only) {
    auto found = std::find_if(all.begin(), all.end(),
                              [&](const configuration::configuration& c) { return c.name == name; });
    if (found == all.end()) return "--only: no configuration is named " + name;
    for (std::string n = name; n != "-";) {
      wanted.insert(n);
      n = std::find_if(all.begin(), all.end(), [&](const configuration::configuration& c) {
            return c.name == n;
          })->from;
    }
  }
  std::erase_if(all, [&](const configuration::configuration& c) { return !wanted.count(c.name); });
  return "";
}

// What both audits take from the command line the same way.
std::string configurations_path(const options::options& o) {
  return o.configurations.empty() ? CALLGRAPH_CONFIGURATIONS : o.configurations;
}

constexpr char no_generator[] =
    "needs doxygen and graphviz's dot on the path: apt-get install doxygen graphviz";

// A generator as given: a path, or a name looked up on PATH; empty where it is not there.
std::string generator_path(const std::string& given) {
  if (given.find('/') == std::string::npos) return processes::found_on_path(given);
  std::error_code failed;
  fs::path p = fs::absolute(given, failed);
  return access(p.c_str(), X_OK) == 0 ? p.string() : "";
}

// What one audit keeps for the comparison of generators.
struct kept {
  versions::run run;
  bool has_structure = false;
  std::vector<suite::case_result> cases;  // the suite's
  std::vector<std::string> configurations;
  std::map<std::pair<std::size_t, std::size_t>, fs::path> examples;  // (case, configuration)
};

int audit_project(const options::options& o, const std::string& doxygen, const fs::path& out,
                  kept& keep) {
  // The configurations.
  std::string configurations_file = configurations_path(o);
  std::error_code failed;
  if (!fs::is_regular_file(configurations_file, failed))
    return fail(configurations_file + ": no such configurations file");

  // The compile databases, and the entries under the source root.
  audit::project p = audit::read_project(o.compile_commands, o.source_root);
  if (!p.error.empty()) return fail(p.error);
  const fs::path& root = p.root;
  const std::vector<compile_database::entry>& judged_entries = p.entries;
  const std::vector<fs::path>& database_folders = p.database_folders;
  report::report r;
  r.source_root = root.string();
  r.skipped_entries = p.skipped_entries;

  std::vector<fs::path> excluded;
  for (const fs::path& folder : database_folders)
    if (under(folder, root) || folder == root) excluded.push_back(folder);
  if (under(out, root)) excluded.push_back(out);
  configuration::read_result read =
      configuration::read(file_text(configurations_file), audit::common_base(root, excluded));
  if (!read.error.empty()) return fail(configurations_file + ":" + read.error);
  if (std::string error = select(read.configurations, o.only); !error.empty()) return fail(error);
  if (std::string error = prepare_out(out); !error.empty()) return fail(error);

  int jobs = jobs_for(o);
  progress shown;

  // The truth.
  clock_type::time_point start = clock_type::now();
  fs::remove_all(out / "truth", failed);
  truth_compile::compiled truth_units = truth_compile::compile(
      judged_entries, (out / "truth").string(), jobs,
      [&](std::size_t n) { shown.say("units compiled", n, judged_entries.size()); });
  const std::vector<truth_compile::unit>& units = truth_units.units;
  r.options_left_out = truth_units.left_out;
  report::stage_cost compiling{"compiling the truth", seconds_since(start), 0};
  for (const truth_compile::unit& u : units) compiling.peak_memory_kib = std::max(compiling.peak_memory_kib, u.peak_memory_kib);

  start = clock_type::now();
  judging by;
  if (!audit::read_truth(units, root, by, r.not_compiled)) {
    shown.clear();
    for (const std::string& n : r.not_compiled) std::fprintf(stderr, "%s\n", n.c_str());
    return fail("no unit of the compile database compiled: nothing can be judged");
  }
  std::size_t compiled = units.size() - r.not_compiled.size();
  r.truth = by.truth;
  r.has_structure = has_zibs_structure(by.truth);

  // The sources no entry compiles, whose functions are not judged.
  std::set<std::string> defining;
  for (const truth::function& f : by.truth.functions) defining.insert(f.file);
  std::set<std::string> entry_files;
  for (const compile_database::entry& e : judged_entries) entry_files.insert(e.file);
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, failed), end;
       !failed && it != end; it.increment(failed)) {
    if (std::find(excluded.begin(), excluded.end(), it->path()) != excluded.end()) {
      it.disable_recursion_pending();
      continue;
    }
    std::string shown_file = paths::shown_path(it->path().string(), root.string());
    if (it->is_regular_file(failed) && audit::is_source(it->path()) && !entry_files.count(it->path().string()) &&
        !defining.count(shown_file)) {
      r.not_in_database.push_back(shown_file);
      by.context.files_not_judged.emplace(shown_file, "not compiled by any entry of the database");
    }
  }
  std::sort(r.not_in_database.begin(), r.not_in_database.end());
  double truth_reading = seconds_since(start);

  // The generator's runs: every configuration with settings of its own at once, then the
  // searches, each of which needs the verdicts of the combinations before it.
  runs all(doxygen, jobs, by, r.has_structure, shown);
  all.clock.reading = truth_reading;
  std::vector<runs::wanted> fixed;
  for (const configuration::configuration& c : read.configurations)
    if (c.candidates.empty()) fixed.push_back({c.name, out / c.name, c.settings});
  std::vector<runs::done> fixed_runs = all.run(fixed);

  r.generator = doxygen_run::version_of(doxygen);
  std::size_t next_fixed = 0;
  for (const configuration::configuration& c : read.configurations) {
    runs::done d;
    std::vector<std::pair<std::string, std::string>> found_settings;
    if (c.candidates.empty()) {
      d = fixed_runs[next_fixed++];
    } else if (!r.has_structure) {
      r.notes.push_back(c.name + ": not searched: it looks for the settings that draw zib's six "
                                 "calls, and this program does not have them");
      continue;
    } else {
      search_result s = find_least(c, all, out);
      if (s.found.empty()) {
        d.row.configuration = c.name;
        d.row.not_run = "no combination of " + std::to_string(c.candidates.size()) +
                        " candidates draws all six calls (" + std::to_string(s.tried) + " tried)";
        d.row.verdict = verdict::judge({}, {}, {});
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
    // folder holds its own Doxyfile, html/ and xml/.
    fs::path directory = out / c.name;
    if (!d.directory.empty() && d.directory != directory) {
      fs::remove_all(directory, failed);
      fs::copy(d.directory, directory, fs::copy_options::recursive, failed);
    }
    fs::create_directories(directory, failed);
    d.row.configuration = c.name;
    d.row.description = described(c.from, c.changes);
    if (!c.candidates.empty() && d.row.ran)
      d.row.description = c.from + ", then " + joined(found_settings) + ", found by the runs";
    r.rows.push_back(d.row);
  }
  shown.clear();

  r.costs = {compiling,
             {"the generator's runs", all.generator_seconds, all.generator_memory},
             {"reading", all.clock.reading, all.clock.reading_memory},
             {"judging", all.clock.judging, all.clock.judging_memory}};

  // What could not be judged.
  for (const std::string& n : r.not_compiled)
    r.incomplete.push_back("not compiled: " + n.substr(0, n.find('\n')));
  for (const std::string& s : r.skipped_entries)
    r.incomplete.push_back("an entry of the database names " + s + ", which is gone");
  bool any_ran = false;
  for (const report::row& row : r.rows) {
    any_ran |= row.ran;
    if (!row.ran) r.incomplete.push_back(row.configuration + ": not run: " + row.not_run);
  }

  int status = r.incomplete.empty() ? 0 : 1;
  if (!any_ran) status = 2;
  if (r.has_structure)
    for (const report::row& row : r.rows) {
      std::string error;
      if (!structure_svg::write(row, (out / row.configuration / "structure.svg").string(), error)) {
        std::fprintf(stderr, "callgraph_report: %s: %s\n", row.configuration.c_str(), error.c_str());
        status = std::max(status, 1);
      }
    }
  std::vector<summary::row> rows = summary::rows_of(r);
  bool written = write_file(out / "summary.tsv", tsv_writer::write_summary(rows)) &&
                 write_file(out / "index.html", html_writer::write(r, rows)) &&
                 write_file(out / "truth.tsv", tsv_writer::write_truth(r.truth)) &&
                 write_file(out / "truth_apart.tsv", tsv_writer::write_truth_apart(r.truth)) &&
                 write_file(out / "edges.tsv", tsv_writer::write_edges(r));
  if (r.has_structure) written = written && write_file(out / "verdicts.tsv", tsv_writer::write(r));
  if (!written) return fail("cannot write into " + out.string());

  std::printf("%s, %zu runs; %zu units compiled for the truth\n\n", r.generator.c_str(),
              all.count(), compiled);
  if (r.has_structure) std::printf("%s\n", table_writer::write(r).c_str());
  std::printf("%s", table_writer::write_summary(r, rows).c_str());
  if (!r.has_structure)
    for (const std::string& note : r.notes) std::printf("%s\n", note.c_str());
  if (!r.incomplete.empty()) {
    std::printf("\nNOT EVERYTHING WAS JUDGED:\n");
    for (const std::string& line : r.incomplete) std::printf("  %s\n", line.c_str());
  }
  std::printf("\n%s\n", table_writer::write_costs(r.costs).c_str());
  std::printf("summary: %s\nevery edge: %s\nthe compiler's call graph: %s\npage: %s\n",
              (out / "summary.tsv").c_str(), (out / "edges.tsv").c_str(),
              (out / "truth.tsv").c_str(), (out / "index.html").c_str());
  if (r.has_structure) std::printf("zib's six calls: %s\n", (out / "verdicts.tsv").c_str());
  keep.run = {versions::version_in(r.generator), rows, r.rows};
  keep.has_structure = r.has_structure;
  return status;
}


// The case suite: every case compiled for its truth and judged under every configuration, the
// generator's runs of all cases at once; each case and configuration whose graphs differ from the
// compiler's calls becomes a ready example in reproducers/.
int audit_suite(const options::options& o, const std::string& doxygen, const fs::path& out,
                kept& keep) {
  std::string configurations_file = configurations_path(o);
  std::error_code failed;
  if (!fs::is_regular_file(configurations_file, failed))
    return fail(configurations_file + ": no such configurations file");
  suite_cases::suite cases = suite_cases::read(o.suite);
  if (!cases.error.empty()) return fail(cases.error);
  configuration::read_result read =
      configuration::read(file_text(configurations_file), audit::common_base("/", {}));
  if (!read.error.empty()) return fail(configurations_file + ":" + read.error);
  std::vector<std::string> only = o.only;
  if (only.empty()) {
    // The suite's own choice: the configurations a user most likely runs.
    only = {"defaults+EXTRACT_ALL", "full", "full+CLANG_ASSISTED_PARSING+std"};
    for (const std::string& name : only)
      if (std::none_of(read.configurations.begin(), read.configurations.end(),
                       [&](const configuration::configuration& c) { return c.name == name; }))
        return fail(configurations_file + " has no configuration " + name + ": give --only");
    std::erase_if(read.configurations, [&](const configuration::configuration& c) {
      return std::find(only.begin(), only.end(), c.name) == only.end();
    });
  } else if (std::string error = select(read.configurations, only); !error.empty()) {
    return fail(error);
  }
  std::erase_if(read.configurations,
                [](const configuration::configuration& c) { return !c.candidates.empty(); });
  std::vector<std::string> names;
  for (const configuration::configuration& c : read.configurations) names.push_back(c.name);

  if (std::string error = prepare_out(out); !error.empty()) return fail(error);
  int jobs = jobs_for(o);
  progress shown;

  // The truth of every case, compiled at once.
  std::vector<std::size_t> case_of;
  std::vector<compile_database::entry> entries = audit::case_entries(cases, case_of);
  fs::remove_all(out / "truth", failed);
  std::vector<truth_compile::unit> units = truth_compile::compile(
      entries, (out / "truth").string(), jobs,
      [&](std::size_t n) { shown.say("units compiled", n, entries.size()); }).units;
  std::vector<suite::case_result> results(cases.cases.size());
  std::vector<judging> by(cases.cases.size());
  for (std::size_t i = 0; i < cases.cases.size(); ++i) {
    std::vector<truth_compile::unit> own;
    for (std::size_t u = 0; u < units.size(); ++u)
      if (case_of[u] == i) own.push_back(units[u]);
    results[i].folder = &cases.cases[i];
    audit::read_truth(own, cases.cases[i].directory, by[i], results[i].not_compiled);
    results[i].truth = by[i].truth;
  }

  // The generator's runs of every case and configuration, at once.
  std::vector<doxygen_run::request> requests;
  for (const suite_cases::case_folder& c : cases.cases)
    for (const configuration::configuration& conf : read.configurations) {
      configuration::setting_map settings = conf.settings;
      settings["INPUT"] = c.directory;
      requests.push_back({(out / "cases" / c.category / c.name / conf.name).string(), settings});
    }
  std::vector<doxygen_run::outcome> outcomes = doxygen_run::run_all(
      requests, doxygen, jobs, [&](std::size_t n) { shown.say("runs", n, requests.size()); });
  audit::stage_clock clock;
  std::size_t k = 0;
  for (std::size_t i = 0; i < cases.cases.size(); ++i)
    for (const configuration::configuration& conf : read.configurations) {
      results[i].rows.push_back(audit::read_run(conf.name, requests[k].directory,
                                                requests[k].settings, outcomes[k], by[i], false,
                                                clock));
      ++k;
    }
  shown.clear();
  std::string generator = doxygen_run::version_of(doxygen);

  // The ready examples; one of an earlier run that no longer differs is a fault gone.
  std::set<fs::path> earlier;
  for (fs::recursive_directory_iterator it(out / "reproducers", failed), end; !failed && it != end;
       it.increment(failed))
    if (it.depth() == 1 && it->is_directory()) earlier.insert(it->path());
  failed.clear();
  std::vector<std::string> written, gone, not_written;
  for (std::size_t i = 0; i < results.size(); ++i)
    for (std::size_t c = 0; c < results[i].rows.size(); ++c) {
      const suite::case_result& r = results[i];
      if (!suite::differs(r.rows[c])) continue;
      fs::path directory = out / "reproducers" / names[c] / (r.folder->category + "-" + r.folder->name);
      std::string error;
      if (reproducer::write(*r.folder, r.rows[c], r.truth, requests[i * names.size() + c].settings,
                            generator, directory.string(), error)) {
        written.push_back(directory.string());
        keep.examples[{i, c}] = directory;
      }
      else
        not_written.push_back(error);
      earlier.erase(directory);
    }
  for (const fs::path& old : earlier) {
    gone.push_back(old.parent_path().filename().string() + "/" + old.filename().string());
    fs::remove_all(old, failed);
    fs::remove(old.string() + ".tar.gz", failed);
  }

  std::vector<std::string> incomplete;
  bool any_ran = false;
  for (const suite::case_result& r : results) {
    for (const std::string& n : r.not_compiled)
      incomplete.push_back(r.folder->category + "/" + r.folder->name + ": not compiled: " +
                           n.substr(0, n.find('\n')));
    for (const report::row& row : r.rows) {
      any_ran |= row.ran;
      if (!row.ran)
        incomplete.push_back(r.folder->category + "/" + r.folder->name + " [" + row.configuration +
                             "]: not run: " + row.not_run);
    }
  }
  incomplete.insert(incomplete.end(), not_written.begin(), not_written.end());
  if (!write_file(out / "suite.tsv", suite_writer::write_tsv(results)) ||
      !write_file(out / "index.html", suite_writer::write_html(results, names, generator)))
    return fail("cannot write into " + out.string());

  std::printf("%s, %zu cases, %zu runs\n\n%s", generator.c_str(), cases.cases.size(),
              requests.size(), suite_writer::write_table(results, names).c_str());
  for (const std::string& g : gone)
    std::printf("fault gone: %s no longer reproduces; its example is removed\n", g.c_str());
  if (!incomplete.empty()) {
    std::printf("\nNOT EVERYTHING WAS JUDGED:\n");
    for (const std::string& line : incomplete) std::printf("  %s\n", line.c_str());
  }
  std::printf("\n%zu ready examples: %s\nsuite: %s\npage: %s\n", written.size(),
              (out / "reproducers").c_str(), (out / "suite.tsv").c_str(),
              (out / "index.html").c_str());
  std::vector<std::vector<summary::row>> per_case;
  for (const suite::case_result& r : results) {
    report::report one;
    one.rows = r.rows;
    one.truth = r.truth;
    per_case.push_back(summary::rows_of(one));
  }
  keep.run = {versions::version_in(generator), versions::summed(per_case), {}};
  // Each case's edges, under its configurations, named by both.
  for (const suite::case_result& r : results)
    for (report::row row : r.rows) {
      row.configuration += " " + r.folder->category + "/" + r.folder->name;
      keep.run.configurations.push_back(std::move(row));
    }
  keep.cases = std::move(results);
  keep.configurations = names;
  if (!any_ran) return 2;
  return incomplete.empty() ? 0 : 1;
}

// The audit once per generator: the first's files in the out folder, each other's in
// doxygen-<version>/ inside it; then versions.tsv, the comparison on the terminal and in
// index.html, and each ready example told which generators show its fault.
int audit_each_generator(const options::options& o) {
  std::vector<std::string> given = o.generators;
  if (given.empty()) given = {"doxygen"};
  if (processes::found_on_path("dot").empty()) return fail(no_generator);
  std::vector<std::string> paths;
  for (const std::string& g : given) {
    std::string path = generator_path(g);
    if (path.empty())
      return fail(g == "doxygen" ? no_generator : "--generator " + g + ": no such program");
    paths.push_back(path);
  }
  fs::path out = out_path(o);
  std::vector<kept> runs(paths.size());
  int status = 0;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    fs::path folder = out;
    if (i > 0) {
      folder = out / ("doxygen-" + versions::version_in(doxygen_run::version_of(paths[i])));
      std::printf("\n== %s: %s\n\n", doxygen_run::version_of(paths[i]).c_str(), folder.c_str());
      std::fflush(stdout);
    }
    int one = o.suite.empty() ? audit_project(o, paths[i], folder, runs[i])
                              : audit_suite(o, paths[i], folder, runs[i]);
    if (one == 2 && runs[i].run.version.empty()) return one;  // bad input: said already
    status = std::max(status, one);
  }
  if (runs.size() < 2) return status;

  std::vector<versions::run> compared;
  for (const kept& k : runs) compared.push_back(k.run);
  std::vector<versions::group> changes = versions::compare(compared);
  if (!o.suite.empty()) {
    // Each example says which generators show its fault.
    for (std::size_t g = 0; g < runs.size(); ++g)
      for (const auto& [at, directory] : runs[g].examples) {
        std::string text = "\n## Generators\n\n";
        for (std::size_t h = 0; h < runs.size(); ++h) {
          bool shows = at.first < runs[h].cases.size() && at.second < runs[h].cases[at.first].rows.size() &&
                       suite::differs(runs[h].cases[at.first].rows[at.second]);
          text += "- doxygen " + runs[h].run.version + ": " +
                  (shows ? "reproduces" : "does not reproduce (its graphs match the compiler's calls)") + "\n";
        }
        std::ofstream(directory / "README.md", std::ios::app) << text;
        std::string error;
        if (!reproducer::pack(directory.string(), error)) {
          std::fprintf(stderr, "callgraph_report: %s\n", error.c_str());
          status = std::max(status, 1);
        }
      }
  }
  std::string html = versions_writer::write_html(compared, changes, runs.front().has_structure);
  std::string index = file_text((out / "index.html").string());
  std::size_t end = index.rfind("</body>");
  if (end != std::string::npos) index.insert(end, html);
  if (!write_file(out / "versions.tsv", versions_writer::write_tsv(compared)) ||
      !write_file(out / "index.html", index))
    return fail("cannot write into " + out.string());
  std::printf("\n== the generators compared\n\n%s\nversions: %s\n",
              versions_writer::write_table(compared, changes).c_str(), (out / "versions.tsv").c_str());
  return status;
}
}  // namespace

int main(int argc, char** argv) {
  options::parsed parsed = options::parse(std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.values.help) {
    std::fputs(options::usage, stdout);
    return 0;
  }
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "callgraph_report: %s (see --help)\n", parsed.error.c_str());
    return 2;
  }
  try {
    if (parsed.values.tools) return tools_audit::run(parsed.values);
    return audit_each_generator(parsed.values);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}
