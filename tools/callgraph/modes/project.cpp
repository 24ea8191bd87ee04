// A project's audit under one generator: its compile databases and the configurations read,
// the truth compiled while the generator runs each configuration, the runs read back and
// judged, the searches of the least-of configurations, and the writers.
#include <algorithm>
#include <cstdio>
#include <set>

#include "audit/correction.h"
#include "audit/out_folder.h"
#include "audit/pictures.h"
#include "audit/progress.h"
#include "audit/project_input.h"
#include "audit/report_notes.h"
#include "audit/runs.h"
#include "audit/tool.h"
#include "audit/truth_reading.h"
#include "base/atomic_file.h"
#include "model/summary.h"
#include "model/verdict.h"
#include "modes/asked.h"
#include "modes/generator_audits.h"
#include "readers/file_text.h"
#include "writers/html_writer.h"
#include "writers/json_writer.h"
#include "writers/structure_svg.h"
#include "writers/table_writer.h"
#include "writers/tsv_writer.h"

namespace generator_audits {

namespace {

namespace fs = std::filesystem;
using audit::fail;
using audit::runs;
using paths::under;

std::string described(const std::string& from, const std::string& changes) {
  if (from == "-") return changes.empty() ? "the common base alone" : changes;
  return from + (changes.empty() ? "" : ", then " + changes);
}

std::string joined(const std::vector<std::pair<std::string, std::string>>& settings) {
  std::string text;
  for (const auto& [name, value] : settings) text += (text.empty() ? "" : " ") + name + "=" + value;
  return text;
}

// What the audit starts from: the project's units and the configurations asked for.
struct inputs {
  audit::project project;
  std::vector<fs::path> excluded;  // folders under the root that are not the project's sources
  std::vector<configuration::configuration> configurations;
  std::vector<std::string> notes;  // what the audit changed of them for this project
  std::vector<std::pair<fs::path, std::string>> databases;  // for libclang: folder, C++ standard
};

step::status read_inputs(const options::options& o, const fs::path& out, inputs& in) {
  std::string configurations_file = modes::configurations_path(o);
  std::error_code failed;
  if (!fs::is_regular_file(configurations_file, failed))
    return step::status::failed(configurations_file + ": no such configurations file");
  step::result<audit::project> read_units = audit::read_project(o.compile_commands, o.source_root);
  if (!read_units) return read_units.state();
  in.project = std::move(*read_units);
  in.excluded = audit::excluded_folders(in.project, out);
  step::result<std::vector<configuration::configuration>> read = configuration::read(
      file_text(configurations_file), audit::common_base(in.project.root, in.excluded));
  if (!read) return step::status::failed(configurations_file + ":" + read.why());
  in.configurations = std::move(*read);
  if (step::status selected = audit::select(in.configurations, o.only); !selected) return selected;
  in.databases = audit::give_c_units_a_c_standard(in.project, in.configurations,
                                                  out / "clang-database", in.notes);
  return step::done();
}

// The compile databases that give libclang each unit's standard, where a configuration names one.
step::status write_databases(const inputs& in) {
  for (const auto& [folder, standard] : in.databases)
    if (step::status written = audit::write_standards_database(in.project, folder, standard); !written)
      return written;
  return step::done();
}

// The smallest combinations of the candidates first, in the order they are listed; the first
// that draws every call of zib's structure wins. Empty `found` when none does.
struct search_result {
  runs::done winner;
  std::vector<std::pair<std::string, std::string>> found;
  std::size_t tried = 0;
  std::vector<std::string> ties;  // other combinations of the same size that draw every call
};

search_result find_least(const configuration::configuration& c, runs& all, const audit::judging& by,
                          const fs::path& output) {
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
    std::vector<runs::done> finished = all.run(batch, by, true);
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

// The truth compiled and every configuration with settings of its own run, all at once: the
// two are independent. The truth is read; the runs are read and judged by it.
struct first_stage {
  audit::judging by;
  truth_compile::compiled truth;
  std::vector<runs::done> fixed;
};

step::status compile_and_run(const inputs& in, const fs::path& out, runs& all,
                            report::report& r, first_stage& done) {
  std::vector<runs::wanted> fixed;
  for (const configuration::configuration& c : in.configurations)
    if (c.candidates.empty()) fixed.push_back({c.name, out / c.name, c.settings});
  // Done as soon as the truth is read, so that the runs are judged while they draw.
  auto prepare = [&](audit::judging& by) {
    audit::note_sources_not_compiled(in.project, in.excluded, by, r.not_in_database);
  };
  runs::truth_and_runs both = all.run_beside_truth(in.project.entries, out / "truth", in.project.root,
                                             fixed, done.by, r.not_compiled, prepare);
  done.truth = std::move(both.truth);
  r.options_left_out = done.truth.left_out;
  r.costs.push_back({"compiling the truth", both.truth_seconds, both.truth_memory});
  all.clock.reading += both.reading_seconds;
  audit::clock_type::time_point start = audit::clock_type::now();
  if (!both.truth_read) {
    for (const std::string& n : r.not_compiled) std::fprintf(stderr, "%s\n", n.c_str());
    return step::status::failed("no unit of the compile database compiled: nothing can be judged");
  }
  r.has_structure = audit::has_zibs_structure(done.by.truth);
  // --reduce reads the audit's source root back from it.
  if (step::status written = atomic_file::write(out / "truth" / "source-root", in.project.root.string() + "\n");
      !written)
    return written;
  all.clock.reading += audit::seconds_since(start);
  done.fixed = all.take(fixed, both.runs, done.by, r.has_structure);
  return step::done();
}

// Each configuration's row, in the file's order: its own run, or the winner of its search.
void add_rows(const inputs& in, const fs::path& out, runs& all, const audit::judging& by,
              std::vector<runs::done> fixed, report::report& r) {
  std::error_code failed;
  std::size_t next_fixed = 0;
  for (const configuration::configuration& c : in.configurations) {
    runs::done d;
    std::vector<std::pair<std::string, std::string>> found_settings;
    if (c.candidates.empty()) {
      d = std::move(fixed[next_fixed++]);
    } else if (!r.has_structure) {
      r.notes.push_back(c.name + ": not searched: it looks for the settings that draw zib's six "
                                 "calls, and this program does not have them");
      continue;
    } else {
      search_result s = find_least(c, all, by, out);
      if (s.found.empty()) {
        d.row.configuration = c.name;
        d.row.not_run = "no combination of " + std::to_string(c.candidates.size()) +
                        " candidates draws all six calls (" + std::to_string(s.tried) + " tried)";
        d.row.verdict = verdict::judge({}, {}, {});
      } else {
        d = std::move(s.winner);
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
    r.rows.push_back(std::move(d.row));
  }
}

// After each configuration that ran, its documentation corrected and judged; what to say of each.
std::vector<std::string> correct_rows(const fs::path& out, int jobs, const audit::judging& by, runs& all,
                                      audit::progress& shown, report::report& r) {
  std::vector<std::string> said;
  std::vector<report::row> rows;
  rows.reserve(r.rows.size() * 2);  // a row's reference below outlives the next push
  double seconds = 0;
  for (report::row& each : r.rows) {
    rows.push_back(std::move(each));
    const report::row& row = rows.back();
    if (!row.ran) continue;
    shown.say("correcting " + row.configuration, rows.size(), r.rows.size() * 2);
    audit::correction c = audit::correct(
        {row.configuration, out / row.configuration, "", "xml", out / "index.html", jobs, r.has_structure}, by, all.clock);
    seconds += c.seconds;
    said.push_back(audit::said_of(c));
    std::error_code failed;
    fs::create_directories(out / c.row.configuration, failed);  // for its picture
    rows.push_back(std::move(c.row));
  }
  r.rows = std::move(rows);
  r.costs.push_back({"correcting", seconds, audit::own_peak_memory_kib()});
  return said;
}

// The pictures and the files, then the terminal's report; the exit status.
int write_results(report::report& r, const fs::path& out, const runs& all, int jobs) {
  int status = r.incomplete.empty() ? 0 : 1;
  if (std::none_of(r.rows.begin(), r.rows.end(), [](const report::row& row) { return row.ran; }))
    status = 2;
  if (r.has_structure)
    for (const report::row& row : r.rows) {
      if (step::status drawn = structure_svg::write(row, (out / row.configuration / "structure.svg").string());
          !drawn) {
        std::fprintf(stderr, "callgraph_report: %s: %s\n", row.configuration.c_str(), drawn.why().c_str());
        status = std::max(status, 1);
      }
    }
  if (step::status written =
          audit::draw_pictures_while(r, out, jobs, [&] { return audit::write_tables(r, out, r.has_structure); });
      !written)
    return fail(written.why());
  // The summary and the page last: while they are not there, the results are not finished.
  std::vector<summary::row> rows = summary::rows_of(r);
  std::vector<audit::made_file> files = {
      {"summary.tsv", [&](const atomic_file::sink& out) { out(tsv_writer::write_summary(rows)); }},
      {"summary.json", [&](const atomic_file::sink& out) { out(json_writer::write_summary(r, rows)); }},
      {"index.html", [&](const atomic_file::sink& out) { out(html_writer::write(r, rows)); }}};
  if (step::status written = audit::write_results(out, files); !written) return fail(written.why());

  std::printf("%s", table_writer::write_faults(r).c_str());
  std::printf("%s, %zu runs; %zu units of the truth%s\n\n", r.generator.c_str(),
              all.count(), r.units_compiled, audit::from_cache(all).c_str());
  if (r.has_structure) std::printf("%s\n", table_writer::write(r).c_str());
  std::printf("%s", table_writer::write_summary(r, rows).c_str());
  if (!r.has_structure)
    for (const std::string& note : r.notes) std::printf("%s", table_writer::wrapped(note).c_str());
  std::printf("%s", table_writer::write_details(r).c_str());
  std::printf("summary: %s\nevery edge: %s\nthe compiler's call graph: %s\npage: %s\n",
              (out / "summary.tsv").c_str(), (out / "edges.tsv").c_str(),
              (out / "truth.tsv").c_str(), (out / "index.html").c_str());
  if (r.has_structure) std::printf("zib's six calls: %s\n", (out / "verdicts.tsv").c_str());
  return status;
}

}  // namespace

int project(const options::options& o, const std::string& doxygen, const fs::path& out, audit_record& keep,
            modes::session& s) {
  inputs in;
  if (step::status read = read_inputs(o, out, in); !read) return fail(read.why());
  if (step::status prepared = audit::prepare_out(out, s.earlier_results_removed); !prepared)
    return fail(prepared.why());
  if (step::status written = write_databases(in); !written) return fail(written.why());
  report::report r;
  r.notes = in.notes;
  r.source_root = in.project.root.string();
  r.skipped_entries = in.project.skipped_entries;
  r.generator = doxygen_run::version_of(doxygen);

  truth_cache::cache kept_truth(modes::cache_path(o));
  if (step::status opened = kept_truth.open(); !opened) return fail(opened.why());
  audit::progress shown;
  runs all(doxygen, modes::jobs_for(o), shown);
  all.keep_truth_in(&kept_truth);
  first_stage first;
  if (step::status ran = compile_and_run(in, out, all, r, first); !ran) {
    shown.clear();
    return fail(ran.why());
  }
  r.units_compiled = first.truth.units.size() - r.not_compiled.size();
  add_rows(in, out, all, first.by, std::move(first.fixed), r);
  std::vector<std::string> corrected;
  if (o.correct) corrected = correct_rows(out, modes::jobs_for(o), first.by, all, shown, r);
  r.truth = std::move(first.by.truth);  // judged by for the last time
  shown.clear();
  r.costs.push_back({"the generator's runs", all.generator_seconds, all.generator_memory});
  r.costs.push_back({"reading", all.clock.reading, all.clock.reading_memory});
  r.costs.push_back({"judging", all.clock.judging, all.clock.judging_memory});
  audit::note_what_was_not_judged(r);
  audit::note_configurations_without_graphs(r);

  int status = write_results(r, out, all, modes::jobs_for(o));
  for (const std::string& line : corrected) std::printf("%s", table_writer::wrapped(line).c_str());
  std::vector<summary::row> rows = summary::rows_of(r);
  keep.run = {versions::version_in(r.generator), rows, r.rows};
  keep.has_structure = r.has_structure;
  return status;
}

}  // namespace generator_audits
