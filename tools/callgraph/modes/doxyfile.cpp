// The user's own Doxyfile judged as it is: read as the generator reads it, run with only what the
// audit needs changed (into the out folder, never the user's tree) while the truth compiles, its
// graphs judged for the functions the generator is given; and, asked to advise, each change the
// faults point at run on top of it and measured, then those that helped together.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "audit.h"
#include "model/advice.h"
#include "model/generator_input.h"
#include "model/summary.h"
#include "modes/modes.h"
#include "readers/doxyfile_settings.h"
#include "readers/file_text.h"
#include "writers/advice_writer.h"
#include "writers/html_writer.h"
#include "writers/table_writer.h"
#include "writers/tsv_writer.h"

namespace modes {

namespace {

namespace fs = std::filesystem;
using audit::fail;
using audit::runs;

// The user's configuration as the generator reads it.
struct users_configuration {
  fs::path path;                       // the Doxyfile, absolute
  fs::path run_in;                     // where the generator runs: its relative paths' folder
  std::string original;                // the file as it is
  std::string resolved;                // as `doxygen -x` prints it: every setting away from
                                       // the defaults, @INCLUDE, += and $(VARIABLE) applied
  doxyfile_settings::values settings;  // the same, read
  doxyfile_settings::values defaults;  // the generator's own, for what the file leaves out
  std::set<std::string> given;         // the files it gives the generator
};

std::string value_of(const users_configuration& c, const std::string& name) {
  return doxyfile_settings::first(c.settings, name, doxyfile_settings::first(c.defaults, name));
}

// The file read by the generator itself (`doxygen -x`, run where it would run), then which files
// it gives it.
std::string read_configuration(const options::options& o, const std::string& doxygen,
                               users_configuration& c) {
  std::error_code failed;
  c.run_in = fs::absolute(o.doxyfile_root.empty() ? "." : o.doxyfile_root, failed).lexically_normal();
  if (!o.doxyfile_root.empty() && !fs::is_directory(c.run_in, failed))
    return "--doxyfile-root " + o.doxyfile_root + ": no such folder";
  c.path = fs::path(o.doxyfile).is_absolute() ? fs::path(o.doxyfile) : c.run_in / o.doxyfile;
  c.path = c.path.lexically_normal();
  if (!fs::is_regular_file(c.path, failed)) return o.doxyfile + ": no such file";
  c.original = file_text(c.path.string());
  processes::printed ran = processes::run_for_output({doxygen, "-x", c.path.string()}, c.run_in.string());
  const std::string& said = ran.text;
  if (!ran.ran) {
    std::size_t error = said.find("error:");
    std::string why = error == std::string::npos ? "" : said.substr(error, said.find('\n', error) - error);
    return o.doxyfile + ": the generator refuses it" + (why.empty() ? "" : ": " + why);
  }
  // Its warnings come before the settings; the settings begin at the heading it writes.
  std::size_t begin = said.find("# Difference with default Doxyfile");
  c.resolved = begin == std::string::npos ? said : said.substr(begin);
  doxyfile_settings::read_result read = doxyfile_settings::read(c.resolved);
  if (!read.error.empty()) return o.doxyfile + ": as the generator prints it, line " + read.error;
  c.settings = read.settings;
  // The generator's defaults, as its own template gives them.
  c.defaults = doxyfile_settings::read(processes::output_of({doxygen, "-s", "-g", "-"})).settings;
  doxyfile_settings::values used = c.defaults;
  for (const auto& [name, values] : c.settings) used[name] = values;
  generator_input::input in = generator_input::files_given(used, c.run_in);
  if (!in.error.empty()) return o.doxyfile + ": " + in.error;
  c.given = in.files;
  return "";
}

// What the audit must change to judge the graphs, and why; the rest stays the user's.
struct change {
  std::string setting, value, why;
};

std::vector<change> changes_needed(const users_configuration& c, const fs::path& directory) {
  std::vector<change> needed;
  auto need = [&](const std::string& setting, const std::string& value, const std::string& why) {
    if (value_of(c, setting) != value) needed.push_back({setting, value, why});
  };
  need("HAVE_DOT", "YES", "graphviz's dot draws the graphs");
  need("CALL_GRAPH", "YES", "the call graphs are judged");
  need("CALLER_GRAPH", "YES", "the caller graphs are judged");
  need("GENERATE_HTML", "YES", "the graphs are written with the HTML");
  need("HTML_OUTPUT", "html", "the audit reads the graphs from html/ in its own folder");
  need("GENERATE_XML", "YES", "the audit reads from the XML which function each node is");
  need("XML_OUTPUT", "xml", "the audit reads the XML from xml/ in its own folder");
  need("DOT_CLEANUP", "NO", "the graphs' sources are kept for the audit to read");
  // Nothing is written into the user's tree.
  needed.push_back({"OUTPUT_DIRECTORY", directory.string(), "the output goes into the out folder"});
  for (const char* file : {"WARN_LOGFILE", "GENERATE_TAGFILE"})
    if (std::string given = value_of(c, file); !given.empty())
      needed.push_back({file, (directory / fs::path(given).filename()).string(),
                        "written into the out folder, not beside the sources"});
  for (const char* folder : {"LATEX_OUTPUT", "RTF_OUTPUT", "MAN_OUTPUT", "DOCBOOK_OUTPUT"})
    if (std::string given = value_of(c, folder); fs::path(given).is_absolute())
      needed.push_back({folder, fs::path(given).filename().string(),
                        "written into the out folder, not beside the sources"});
  return needed;
}

configuration::setting_map settings_of(const std::vector<change>& changes) {
  configuration::setting_map s;
  for (const change& c : changes)
    if (c.setting != "OUTPUT_DIRECTORY") s[c.setting] = c.value;
  return s;
}

// Each macro's definition as GCC has it after reading the units that use it: "NAME(x)=body".
std::vector<std::string> macro_definitions(const std::vector<std::string>& names,
                                           const audit::project& p, const fs::path& out, int jobs) {
  if (names.empty()) return {};
  fs::path folder = out / "macros";
  std::error_code failed;
  fs::remove_all(folder, failed);
  fs::create_directories(folder, failed);
  std::vector<processes::command> commands;
  for (std::size_t i = 0; i < p.entries.size(); ++i)
    commands.push_back(truth_compile::macro_definitions(
        p.entries[i], (folder / (std::to_string(i + 1) + ".h")).string()));
  processes::run_all(commands, jobs);
  std::map<std::string, std::string> found;
  for (const processes::command& c : commands) {
    std::istringstream in(file_text(c.output));
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("#define ", 0) != 0) continue;
      std::string rest = line.substr(8);
      std::size_t name_end = rest.find_first_of(" (");
      std::string name = rest.substr(0, name_end);
      if (found.count(name) || std::find(names.begin(), names.end(), name) == names.end()) continue;
      std::string head = rest, body;
      if (name_end != std::string::npos && rest[name_end] == '(') {
        std::size_t close = rest.find(')', name_end);
        head = rest.substr(0, close + 1);
        body = close + 1 < rest.size() ? rest.substr(close + 1) : "";
      } else if (name_end != std::string::npos) {
        head = name;
        body = rest.substr(name_end);
      }
      std::size_t start = body.find_first_not_of(' ');
      found[name] = head + "=" + (start == std::string::npos ? "" : body.substr(start));
    }
  }
  std::vector<std::string> definitions;
  for (const std::string& n : names)
    if (auto d = found.find(n); d != found.end()) definitions.push_back(d->second);
  return definitions;
}

// One run of the user's configuration with `extra` lines, judged.
advice::measured measure(const advice::candidate& change, const runs::done& d) {
  advice::measured m;
  m.change = change;
  m.ran = d.row.ran;
  m.not_run = d.row.not_run;
  report::report one;
  one.rows = {d.row};
  m.rows = summary::rows_of(one);
  m.seconds = d.seconds;
  m.score = advice::score(m.rows);
  return m;
}

}  // namespace

int doxyfile(const options::options& o) {
  std::string doxygen = audit::generator_path("doxygen");
  if (doxygen.empty() || processes::found_on_path("dot").empty()) return fail(audit::no_generator);
  fs::path out = audit::out_path(o);
  audit::project project = audit::read_project(o.compile_commands, o.source_root);
  if (!project.error.empty()) return fail(project.error);
  users_configuration user;
  if (std::string error = read_configuration(o, doxygen, user); !error.empty()) return fail(error);
  // Judged: the functions of the files the generator is given that the database compiles.
  auto judged = [&](const std::string& shown) {
    return user.given.count((project.root.parent_path() / shown).lexically_normal().string()) > 0;
  };
  if (std::none_of(user.given.begin(), user.given.end(),
                   [&](const std::string& f) { return paths::under(f, project.root); }))
    return fail(o.doxyfile + ": its INPUT names nothing the compile database compiles (under " +
                project.root.string() + ")");
  if (std::string error = audit::prepare_out(out); !error.empty()) return fail(error);
  if (std::string error = audit::written(out / "Doxyfile.resolved", user.resolved); !error.empty())
    return fail(error);

  report::report r;
  r.source_root = project.root.string();
  r.skipped_entries = project.skipped_entries;
  r.generator = doxygen_run::version_of(doxygen);
  fs::path directory = out / "doxyfile";
  std::vector<change> changes = changes_needed(user, directory);
  std::vector<std::string> changed;
  for (const change& c : changes)
    changed.push_back(c.setting + " = " + c.value + " (yours: " +
                      (value_of(user, c.setting).empty() ? "not set" : value_of(user, c.setting)) +
                      "): " + c.why);

  // The user's run beside the truth.
  audit::progress shown;
  int jobs = audit::jobs_for(o);
  runs all(doxygen, jobs, shown);
  std::vector<runs::wanted> own = {
      {"doxyfile", directory, settings_of(changes), user.resolved, user.run_in.string()}};
  audit::judging by;
  runs::together both =
      all.run_beside_truth(project.entries, out / "truth", project.root, own, by, r.not_compiled);
  r.options_left_out = both.truth.left_out;
  r.costs.push_back({"compiling the truth", both.truth_seconds, both.truth_memory});
  all.clock.reading += both.reading_seconds;
  if (!both.truth_read) {
    shown.clear();
    for (const std::string& n : r.not_compiled) std::fprintf(stderr, "%s\n", n.c_str());
    return fail("no unit of the compile database compiled: nothing can be judged");
  }
  by.truth = truth::restricted(by.truth, judged);
  if (by.truth.functions.empty()) {
    shown.clear();
    return fail(o.doxyfile + ": its INPUT names nothing the compile database compiles");
  }
  r.truth = by.truth;
  audit::written(out / "truth" / "source-root", project.root.string() + "\n");
  r.units_compiled = both.truth.units.size() - r.not_compiled.size();
  r.has_structure = audit::has_zibs_structure(by.truth);
  runs::done mine = all.take(own, both.runs, by, r.has_structure).front();
  mine.row.description = "your configuration, with what the audit needs";
  r.rows.push_back(mine.row);
  advice::measured own_measure = measure({}, mine);

  // The advice: each change the causes point at, then those that helped together.
  std::vector<advice::measured> tried;
  if (o.advise && mine.row.ran) {
    advice::evidence e = advice::evidence_of(mine.row, doxygen_run::log_of(directory.string()));
    e.macros = macro_definitions(mine.row.calls.macros_read_as_functions, project, out, jobs);
    bool libclang = processes::output_of({doxygen, "-V"}).find("clang support") != std::string::npos;
    std::vector<advice::candidate> candidates = advice::candidates(
        e, [&](const std::string& s) { return value_of(user, s); }, libclang,
        project.database_folders.front().string());
    auto run_candidates = [&](const std::vector<advice::candidate>& batch) {
      std::vector<runs::wanted> wanted;
      for (const advice::candidate& c : batch) {
        configuration::setting_map settings = settings_of(changes);
        for (const auto& [k, v] : c.asked) settings[k] = v;
        std::string text = user.resolved + "\n# Tried by callgraph_report: " + c.changes + "\n";
        for (const std::string& line : c.lines) text += line + "\n";
        wanted.push_back({c.name, out / c.name, settings, text, user.run_in.string()});
      }
      std::vector<runs::done> done = all.run(wanted);
      std::vector<advice::measured> measured;
      for (std::size_t i = 0; i < batch.size(); ++i) {
        measured.push_back(measure(batch[i], done[i]));
        measured.back().helped = measured.back().ran && measured.back().score > own_measure.score;
        done[i].row.configuration = batch[i].name;
        done[i].row.description = batch[i].changes;
        r.rows.push_back(done[i].row);
      }
      return measured;
    };
    tried = run_candidates(candidates);
    std::vector<advice::measured> helped;
    for (const advice::measured& m : tried)
      if (m.helped) helped.push_back(m);
    if (!helped.empty()) {
      std::vector<advice::measured> together = run_candidates({advice::combined(helped, "doxyfile+advised")});
      tried.insert(tried.end(), together.begin(), together.end());
    }
  }
  shown.clear();
  r.costs.push_back({"the generator's runs", all.generator_seconds, all.generator_memory});
  r.costs.push_back({"reading", all.clock.reading, all.clock.reading_memory});
  r.costs.push_back({"judging", all.clock.judging, all.clock.judging_memory});
  audit::note_what_was_not_judged(r);
  audit::note_configurations_without_graphs(r);

  // The files: the advice first, the summary and the page last.
  std::vector<summary::row> rows = summary::rows_of(r);
  std::vector<summary::row> own_rows = own_measure.rows;
  std::vector<advice::measured> helped;
  for (const advice::measured& m : tried)
    if (m.helped && m.change.name != "doxyfile+advised") helped.push_back(m);
  r.preface_html = advice_writer::write_html(r.rows.front(), own_rows, changed,
                                             o.advise ? &own_measure : nullptr, tried);
  std::vector<std::pair<std::string, std::string>> files = {
      {"truth.tsv", tsv_writer::write_truth(r.truth)},
      {"truth_apart.tsv", tsv_writer::write_truth_apart(r.truth)},
      {"edges.tsv", tsv_writer::write_edges(r)}};
  if (o.advise) {
    files.emplace_back("advice.tsv", advice_writer::write_tsv(own_measure, tried));
    files.emplace_back("Doxyfile.advised", advice_writer::advised_doxyfile(user.original, own_measure, helped));
  }
  files.emplace_back("summary.tsv", tsv_writer::write_summary(rows));
  files.emplace_back("index.html", html_writer::write(r, rows));
  if (std::string error = audit::write_files(out, files); !error.empty()) return fail(error);

  // The terminal: the user's graphs first, then the advice, then the details.
  std::printf("%s", advice_writer::write_headline(r.rows.front(), own_rows).c_str());
  if (o.advise) std::printf("\n%s", advice_writer::write_table(own_measure, tried).c_str());
  std::printf("\nchanged to judge it (the rest is yours):\n");
  for (const std::string& c : changed) std::printf("%s", table_writer::wrapped("  " + c).c_str());
  std::printf("\n%s, %zu runs; %zu units compiled for the truth; %zu functions judged\n\n",
              r.generator.c_str(), all.count(), r.units_compiled, r.truth.functions.size());
  std::printf("%s", table_writer::write_summary(r, rows).c_str());
  for (const std::string& note : r.notes) std::printf("%s", table_writer::wrapped(note).c_str());
  if (std::string logs = table_writer::write_generator_logs(r); !logs.empty())
    std::printf("\n%s", logs.c_str());
  if (std::string not_judged = table_writer::write_not_judged(r); !not_judged.empty())
    std::printf("\n%s", not_judged.c_str());
  if (!r.incomplete.empty()) {
    std::printf("\nNOT EVERYTHING WAS JUDGED:\n");
    for (const std::string& line : r.incomplete) std::printf("  %s\n", line.c_str());
  }
  std::printf("\n%s\n", table_writer::write_costs(r.costs).c_str());
  std::printf("summary: %s\nevery edge: %s\npage: %s\n", (out / "summary.tsv").c_str(),
              (out / "edges.tsv").c_str(), (out / "index.html").c_str());
  if (o.advise)
    std::printf("advice: %s\nyour file with the changes that helped: %s\n",
                (out / "advice.tsv").c_str(), (out / "Doxyfile.advised").c_str());
  if (!r.rows.front().ran) return 2;
  return r.incomplete.empty() ? 0 : 1;
}

}  // namespace modes
