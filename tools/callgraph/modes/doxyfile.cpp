// The user's own Doxyfile judged as it is: read as the generator reads it, run with only what the
// audit needs changed (into the out folder, never the user's tree) while the truth compiles, its
// graphs judged for the functions the generator is given; and, asked to advise, each change the
// faults point at run on top of it and measured, then those that helped together.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <sstream>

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
#include "model/advice.h"
#include "model/coverage.h"
#include "model/generator_input.h"
#include "model/summary.h"
#include "modes/asked.h"
#include "modes/modes.h"
#include "readers/doxyfile_settings.h"
#include "readers/file_text.h"
#include "writers/advice_writer.h"
#include "writers/html_writer.h"
#include "writers/json_writer.h"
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

std::string figure_of(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// The variables of the environment that INPUT names as written and that are not set, which the
// generator reads as empty: "; it names $(SRCDIR), which is not set"; empty where none.
std::string unset_variables(const std::string& original) {
  std::string said;
  for (const std::string& name : doxyfile_settings::variables_of(original, "INPUT")) {
    const char* value = std::getenv(name.c_str());
    if (!value || !*value) said += std::string(said.empty() ? "" : ", ") + "$(" + name + ")";
  }
  if (said.empty()) return "";
  return "; it names " + said + (said.find(',') == std::string::npos ? ", which is" : ", which are") +
         " not set in the environment, and the generator reads it as empty";
}

// The file read by the generator itself (`doxygen -x`, run where it would run), then which files
// it gives it.
step::status read_configuration(const options::options& o, const std::string& doxygen,
                               users_configuration& c) {
  std::error_code failed;
  c.run_in = fs::absolute(o.doxyfile_root.empty() ? "." : o.doxyfile_root, failed).lexically_normal();
  if (!o.doxyfile_root.empty() && !fs::is_directory(c.run_in, failed))
    return step::status::failed("--doxyfile-root " + o.doxyfile_root + ": no such folder");
  // Taken from where the user stands; the root says only where the generator runs.
  c.path = fs::absolute(o.doxyfile, failed).lexically_normal();
  if (!fs::is_regular_file(c.path, failed)) return step::status::failed(o.doxyfile + ": no such file");
  c.original = file_text(c.path.string());
  // The generator's own template, asked beside the user's file: each run is mostly its start.
  std::future<std::string> template_text =
      std::async(std::launch::async, [&doxygen] { return processes::output_of({doxygen, "-s", "-g", "-"}); });
  processes::printed ran = processes::run_for_output({doxygen, "-x", c.path.string()}, c.run_in.string());
  const std::string& said = ran.text;
  if (!ran.ran) {
    std::size_t error = said.find("error:");
    std::string why = error == std::string::npos ? "" : said.substr(error, said.find('\n', error) - error);
    return step::status::failed(o.doxyfile + ": the generator refuses it" + (why.empty() ? "" : ": " + why));
  }
  // Its warnings come before the settings; the settings begin at the heading it writes.
  std::size_t begin = said.find("# Difference with default Doxyfile");
  c.resolved = begin == std::string::npos ? said : said.substr(begin);
  step::result<doxyfile_settings::doxyfile> read = doxyfile_settings::read(c.resolved);
  if (!read) return step::status::failed(o.doxyfile + ": as the generator prints it, line " + read.why());
  c.settings = read->settings;
  // The generator's defaults, as its own template gives them: where this reader cannot read
  // that, it would not read the user's settings as the generator does either.
  step::result<doxyfile_settings::doxyfile> defaults = doxyfile_settings::read(template_text.get());
  if (!defaults) return step::status::failed("the generator's own template, as it prints it, line " + defaults.why());
  c.defaults = defaults->settings;
  doxyfile_settings::values used = c.defaults;
  // FILE_PATTERNS given empty is the generator's own patterns, as it reads it.
  for (const auto& [name, values] : c.settings)
    if (!values.empty() || name != "FILE_PATTERNS") used[name] = values;
  step::result<std::set<std::string>> given = generator_input::files_given(used, c.run_in);
  if (!given) return step::status::failed(o.doxyfile + ": " + given.why() + unset_variables(c.original));
  c.given = std::move(*given);
  return step::done();
}

// What the audit must change to judge the graphs, and why; the rest stays the user's.
struct change {
  std::string setting, value, why;
};

// A folder of the output, named by the user, that stays inside OUTPUT_DIRECTORY.
bool inside(const std::string& folder) {
  fs::path p = fs::path(folder).lexically_normal();
  return !p.is_absolute() && (p.empty() || *p.begin() != "..");
}

// The last name of a folder's path ("/srv/docs/" -> "docs"), or `otherwise` where it has none.
std::string last_name(const std::string& folder, const std::string& otherwise) {
  for (fs::path p = fs::path(folder).lexically_normal(); !p.empty(); p = p.parent_path())
    if (p.has_filename() && p.filename() != "." && p.filename() != "..") return p.filename().string();
    else if (p == p.parent_path()) break;
  return otherwise;
}

std::vector<change> changes_needed(const users_configuration& c, const fs::path& directory) {
  std::vector<change> needed;
  auto need = [&](const std::string& setting, const std::string& value, const std::string& why) {
    if (value_of(c, setting) != value) needed.push_back({setting, value, why});
  };
  need("HAVE_DOT", "YES", "graphviz's dot draws the graphs");
  need("CALL_GRAPH", "YES", "the call graphs are judged");
  need("CALLER_GRAPH", "YES", "the caller graphs are judged");
  need("GENERATE_HTML", "YES", "the graphs are written with the HTML");
  need("GENERATE_XML", "YES", "the audit reads from the XML which function each node is");
  // Where the user asks for no XML, it is the audit's alone, and it reads no sources from it.
  if (value_of(c, "GENERATE_XML") != "YES")
    need("XML_PROGRAMLISTING", "NO", "the XML is the audit's alone, and it needs no copy of the sources");
  need("DOT_CLEANUP", "NO", "the graphs' sources are kept for the audit to read");
  // The HTML and the XML keep the user's folders, inside the out folder.
  for (const char* folder : {"HTML_OUTPUT", "XML_OUTPUT"})
    if (std::string given = value_of(c, folder); !inside(given))
      needed.push_back({folder, last_name(given, folder == std::string("HTML_OUTPUT") ? "html" : "xml"),
                        "written into the out folder, not beside the sources"});
  // Nothing is written into the user's tree.
  needed.push_back({"OUTPUT_DIRECTORY", directory.string(), "the output goes into the out folder"});
  for (const char* file : {"WARN_LOGFILE", "GENERATE_TAGFILE"})
    if (std::string given = value_of(c, file); !given.empty())
      needed.push_back({file, (directory / fs::path(given).filename()).string(),
                        "written into the out folder, not beside the sources"});
  for (const char* folder : {"LATEX_OUTPUT", "RTF_OUTPUT", "MAN_OUTPUT", "DOCBOOK_OUTPUT"})
    if (std::string given = value_of(c, folder); !inside(given))
      needed.push_back({folder, last_name(given, "output"),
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
  // Where they cannot be asked, the advice goes without the macros' changes.
  if (fs::create_directories(folder, failed); failed) return {};
  std::vector<processes::command> commands;
  for (std::size_t i = 0; i < p.entries.size(); ++i)
    commands.push_back(truth_compile::macro_definitions(
        p.entries[i], (folder / (std::to_string(i + 1) + ".h")).string()));
  std::vector<processes::finished> asked = processes::run_all(commands, jobs);
  std::map<std::string, std::string> found;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    // A unit the preprocessor stopped in names only part of what it defines.
    if (!asked[i].ran) continue;
    std::istringstream in(file_text(commands[i].output));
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
  // The row alone: a report of it would copy every call it judged.
  m.rows = summary::rows_of(d.row, 0);
  m.seconds = d.seconds;
  m.score = advice::score(m.rows);
  return m;
}

// One judging of the user's configuration, stage by stage: its input read and checked, its run
// beside the truth judged, the advice measured, then the files and the terminal.
class judging_of_doxyfile {
 public:
  judging_of_doxyfile(const options::options& o, const std::string& doxygen, session& s)
      : o_(o), session_(s), doxygen_(doxygen), out_(out_path(o)), jobs_(jobs_for(o)),
        kept_truth_(cache_path(o)), all_(doxygen, jobs_, shown_) {}

  int run() {
    if (step::status read = read_input(); !read) return fail(read.why());
    if (step::status opened = kept_truth_.open(); !opened) return fail(opened.why());
    all_.keep_truth_in(&kept_truth_);
    if (step::status judged = judge_users_run(); !judged) {
      shown_.clear();
      return fail(judged.why());
    }
    if (o_.advise && mine_.row.ran) advise();
    if (o_.correct && mine_.row.ran) correct();
    shown_.clear();
    note_costs();
    find_shortfalls();
    if (step::status written = write_files(); !written) return fail(written.why());
    print();
    if (!r_.rows.front().ran) return 2;
    if (!fell_short_.empty()) return 3;
    return r_.incomplete.empty() && !judged_part_.little ? 0 : 1;
  }

 private:
  bool judged(const std::string& shown) const {
    return user_.given.count(paths::absolute_of(shown, project_.root.string()).string()) > 0;
  }

  // The database and the Doxyfile read, and what the audit changes in it written down.
  step::status read_input() {
    std::future<std::string> version =
        std::async(std::launch::async, [doxygen = doxygen_] { return doxygen_run::version_of(doxygen); });
    step::result<audit::project> read = audit::read_project(o_.compile_commands, o_.source_root);
    if (!read) return read.state();
    project_ = std::move(*read);
    if (step::status read = read_configuration(o_, doxygen_, user_); !read) return read;
    auto given_under_root = [&] {
      return std::any_of(user_.given.begin(), user_.given.end(),
                         [&](const std::string& f) { return paths::under(f, project_.root); });
    };
    // Headers beside the sources (include/ beside src/): the root is taken wide enough to hold
    // what the generator is given, where that is not the whole file system.
    if (o_.source_root.empty() && !given_under_root() && !user_.given.empty()) {
      fs::path wider = project_.root;
      for (const std::string& f : user_.given)
        while (!paths::under(f, wider) && wider.has_relative_path()) wider = wider.parent_path();
      if (wider.has_relative_path()) {
        step::result<audit::project> again = audit::read_project(o_.compile_commands, wider.string());
        if (again) project_ = std::move(*again);
      }
    }
    if (!given_under_root())
      return step::status::failed(o_.doxyfile + ": its INPUT names nothing the compile database compiles (under " +
             project_.root.string() + ")");
    if (step::status prepared = audit::prepare_out(out_, session_.earlier_results_removed); !prepared)
      return prepared;
    if (step::status written = atomic_file::write(out_ / "Doxyfile.resolved", user_.resolved); !written)
      return written;
    r_.source_root = project_.root.string();
    r_.skipped_entries = project_.skipped_entries;
    r_.generator = version.get();
    changes_ = changes_needed(user_, directory());
    for (const change& c : changes_) {
      std::string yours = value_of(user_, c.setting);
      changed_.push_back(c.setting + " = " + c.value + " (yours: " + (yours.empty() ? "not set" : yours) +
                         "): " + c.why);
    }
    return step::done();
  }

  fs::path directory() const { return out_ / "doxyfile"; }

  // The compile database's folder as the user named it: relative to where the generator runs
  // where it was given relative, for a Doxyfile that goes with the project.
  std::string database_as_named() const {
    const fs::path& folder = project_.database_folders.front();
    if (fs::path(o_.compile_commands.front()).is_absolute()) return folder.string();
    fs::path relative = folder.lexically_relative(user_.run_in);
    return relative.empty() ? folder.string() : relative.generic_string();
  }

  // What the audit changed that the user's own run needs to draw the graphs judged, each with
  // why; the rest (its output, the XML, the graphs' sources) is the audit's alone.
  std::vector<std::pair<std::string, std::string>> drawing_needed() const {
    static const std::map<std::string, std::string> drawing = {
        {"HAVE_DOT", "graphviz's dot draws the graphs"},
        {"CALL_GRAPH", "a call graph of each function"},
        {"CALLER_GRAPH", "a caller graph of each function"},
        {"GENERATE_HTML", "the graphs are drawn on the HTML pages"}};
    std::vector<std::pair<std::string, std::string>> lines;
    for (const change& c : changes_)
      if (auto why = drawing.find(c.setting); why != drawing.end())
        lines.push_back({c.setting + " = " + c.value, why->second});
    return lines;
  }

  // What the user's own file lacks to draw each kind of graph.
  advice_writer::turned_on graphs_turned_on() const {
    advice_writer::turned_on on;
    auto off = [&](const char* setting) { return value_of(user_, setting) != "YES"; };
    auto needs = [&](const char* kind) {
      std::string settings;
      for (const char* s : {"GENERATE_HTML", "HAVE_DOT", kind})
        if (off(s)) settings += std::string(settings.empty() ? "" : ", ") + s + " = YES";
      return settings;
    };
    on.call = needs("CALL_GRAPH");
    on.caller = needs("CALLER_GRAPH");
    return on;
  }

  // Where the generator writes the XML under a run's folder: the user's XML_OUTPUT, or the
  // audit's change of it.
  std::string xml_output() const {
    for (const change& c : changes_)
      if (c.setting == "XML_OUTPUT") return c.value;
    return value_of(user_, "XML_OUTPUT").empty() ? "xml" : value_of(user_, "XML_OUTPUT");
  }

  // The user's run beside the truth, judged for the functions of the files it is given.
  step::status judge_users_run() {
    std::vector<runs::wanted> own = {{"doxyfile", directory(), settings_of(changes_), user_.resolved,
                                      user_.run_in.string(), xml_output(), o_.correct}};
    // Chosen as soon as the truth is read, so that the run is judged while it draws.
    bool any_read = false;
    auto prepare = [this, &any_read](audit::judging& by) {
      truth::program whole = std::move(by.truth);
      restrict_to(whole, [this](const std::string& s) { return judged(s); }, by);
      // Headers alone are judged too: their functions are defined in the files they leave out.
      any_read = std::any_of(whole.kept_lines.begin(), whole.kept_lines.end(),
                             [&](const auto& file) { return judged(file.first); });
      if (o_.advise) whole_ = std::move(whole);
    };
    runs::truth_and_runs both = all_.run_beside_truth(project_.entries, out_ / "truth", project_.root, own, by_,
                                                      r_.not_compiled, prepare);
    r_.options_left_out = both.truth.left_out;
    r_.costs.push_back({"compiling the truth", both.truth_seconds, both.truth_memory});
    all_.clock.reading += both.reading_seconds;
    if (!both.truth_read) {
      shown_.clear();
      for (const std::string& n : r_.not_compiled) std::fprintf(stderr, "%s\n", n.c_str());
      return step::status::failed("no unit of the compile database compiled: nothing can be judged");
    }
    if (by_.truth.functions.empty() && !any_read)
      return step::status::failed(o_.doxyfile + ": its INPUT names nothing the compile database compiles");
    r_.truth = by_.truth;
    // --reduce reads the audit's source root back from it.
    if (step::status written = atomic_file::write(out_ / "truth" / "source-root", project_.root.string() + "\n");
        !written)
      return written;
    r_.units_compiled = both.truth.units.size() - r_.not_compiled.size();
    r_.has_structure = audit::has_zibs_structure(by_.truth);
    mine_ = std::move(all_.take(own, both.runs, by_, r_.has_structure).front());
    mine_.row.description = "your configuration, with what the audit needs";
    r_.rows.push_back(mine_.row);
    own_ = measure({}, mine_);
    coverage::evidence e;
    e.extract_all = value_of(user_, "EXTRACT_ALL");
    for (const auto& [file, name] : mine_.row.names_written)
      e.names_written[paths::shown_path(file, project_.root.string())] = name;
    find_declared_apart(e);
    sources_not_given_ = e.sources_not_given;
    declarations_on_no_page_ = std::any_of(e.declared_apart.begin(), e.declared_apart.end(),
                                           [](const call_judge::judgement::declaration& d) { return !d.on_page; });
    judged_part_ = coverage::of(mine_.row, r_.truth, e);
    return step::done();
  }

  // `by` judging the functions of the files `judged` takes, of `whole`: the rest are said to be
  // defined apart.
  static void restrict_to(const truth::program& whole, const std::function<bool(const std::string&)>& judged,
                          audit::judging& by) {
    by.truth = truth::restricted(whole, judged, true);
    std::set<std::string> kept;
    for (const truth::function& f : by.truth.functions) kept.insert(f.name);
    by.context.defined_apart.clear();
    for (const truth::function& f : whole.functions)
      if (!kept.count(f.name)) by.context.defined_apart.emplace(f.name, f.file);
  }

  // The functions the generator documents from their declarations alone that are defined in
  // files it is not given, and of those files the compiled sources, as the user's file names a
  // path: what its graphs of those functions need.
  void find_declared_apart(coverage::evidence& e) const {
    std::set<std::string> compiled;
    for (const compile_database::entry& entry : project_.entries) compiled.insert(entry.file);
    std::set<std::string> found;
    for (const call_judge::judgement::declaration& d : mine_.row.calls.declarations) {
      bool apart = false;
      for (const std::string& shown : d.defined_in) {
        std::string file = paths::absolute_of(shown, project_.root.string()).string();
        if (user_.given.count(file)) continue;
        apart = true;
        if (compiled.count(file)) found.insert(file);
      }
      if (apart) e.declared_apart.push_back(d);
    }
    for (const std::string& file : found) {
      fs::path relative = fs::path(file).lexically_relative(user_.run_in);
      e.sources_not_given.push_back(relative.empty() || *relative.begin() == ".." ? file : relative.generic_string());
    }
  }

  // What a run given `inputs` besides the user's files is judged by: the functions of those files
  // too. Made once; all such runs give the same ones.
  const audit::judging& judging_with(const std::vector<std::string>& inputs) {
    if (inputs.empty()) return by_;
    if (!wider_) {
      std::set<std::string> added;
      for (const std::string& named : inputs)
        added.insert((fs::path(named).is_absolute() ? fs::path(named) : user_.run_in / named).lexically_normal().string());
      wider_ = std::make_unique<audit::judging>();
      wider_->context = by_.context;
      restrict_to(whole_, [&](const std::string& shown) {
        return judged(shown) || added.count(paths::absolute_of(shown, project_.root.string()).string()) > 0;
      }, *wider_);
    }
    return *wider_;
  }

  // Each change the causes point at, run on top of the user's file; then those that helped together.
  void advise() {
    advice::evidence e = advice::evidence_of(mine_.row, doxygen_run::log_of(directory().string()));
    // Each macro's definition asked of the compiler once, for both.
    const std::vector<std::string>& read_as_functions = mine_.row.calls.macros_read_as_functions;
    std::vector<std::string> names = read_as_functions;
    for (const std::string& m : mine_.row.calls.macros_the_build_defines)
      if (std::find(names.begin(), names.end(), m) == names.end()) names.push_back(m);
    for (const std::string& d : macro_definitions(names, project_, out_, jobs_)) {
      std::string name = d.substr(0, d.find_first_of("(="));
      bool function_like = std::find(read_as_functions.begin(), read_as_functions.end(), name) != read_as_functions.end();
      (function_like ? e.macros : e.build_definitions).push_back(d);
    }
    e.sources_not_given = sources_not_given_;
    e.declarations_on_no_page = declarations_on_no_page_;
    if (!table_writer::uncompiled_advice(mine_.row, r_.truth).empty())
      for (const coverage::folder_count& f : coverage::folders_not_compiled(mine_.row, r_.truth)) {
        fs::path folder = paths::absolute_of(f.folder, project_.root.string());
        fs::path named = folder.lexically_relative(user_.run_in);
        e.folders_not_compiled.push_back(named.empty() || *named.begin() == ".." ? folder.string()
                                                                                  : named.generic_string());
      }
    bool libclang = processes::output_of({doxygen_, "-V"}).find("clang support") != std::string::npos;
    tried_ = run_candidates(advice::candidates(
        e, [&](const std::string& s) { return value_of(user_, s); }, libclang,
        database_as_named()));
    std::vector<advice::measured> helped;
    for (const advice::measured& m : tried_)
      if (m.helped) helped.push_back(m);
    // One change alone is its own combination.
    if (helped.size() < 2) return;
    std::vector<advice::measured> together = run_candidates({advice::combined(helped, "doxyfile+advised")});
    tried_.insert(tried_.end(), together.begin(), together.end());
  }

  std::vector<advice::measured> run_candidates(const std::vector<advice::candidate>& batch) {
    // Those given more files are judged for their functions too: a batch apart.
    std::vector<runs::done> done(batch.size());
    for (bool more_inputs : {false, true}) {
      std::vector<runs::wanted> wanted;
      std::vector<std::size_t> which;
      for (std::size_t i = 0; i < batch.size(); ++i) {
        const advice::candidate& c = batch[i];
        if (c.inputs.empty() == more_inputs) continue;
        configuration::setting_map settings = settings_of(changes_);
        for (const auto& [k, v] : c.asked) settings[k] = v;
        std::string text = user_.resolved + "\n# Tried by callgraph_report: " + c.changes + "\n";
        for (const std::string& line : c.lines) text += line + "\n";
        wanted.push_back({c.name, out_ / c.name, settings, text, user_.run_in.string(), xml_output()});
        which.push_back(i);
      }
      if (wanted.empty()) continue;
      std::vector<runs::done> ran =
          all_.run(wanted, judging_with(more_inputs ? batch[which.front()].inputs : std::vector<std::string>{}),
                   r_.has_structure);
      for (std::size_t k = 0; k < which.size(); ++k) done[which[k]] = std::move(ran[k]);
    }
    std::vector<advice::measured> measured;
    for (std::size_t i = 0; i < batch.size(); ++i) {
      measured.push_back(measure(batch[i], done[i]));
      measured.back().helped = measured.back().ran && measured.back().score > own_.score;
      done[i].row.configuration = batch[i].name;
      done[i].row.description = batch[i].changes;
      r_.rows.push_back(done[i].row);
    }
    return measured;
  }

  // The user's documentation with its graphs drawn again, judged as a row of its own.
  void correct() {
    audit::correction c = audit::correct({"doxyfile", directory(), user_.run_in.string(), xml_output(),
                                          out_ / "index.html", jobs_, r_.has_structure,
                                          value_of(user_, "DOT_CLEANUP") == "NO", value_of(user_, "GENERATE_XML") == "YES",
                                          mine_.output.get(), &mine_.row.calls},
                                         by_, all_.clock);
    r_.costs.push_back({"correcting", c.seconds, audit::own_peak_memory_kib()});
    corrected_said_ = audit::said_of(c);
    r_.rows.push_back(std::move(c.row));
  }

  void note_costs() {
    r_.costs.push_back({"the generator's runs", all_.generator_seconds, all_.generator_memory});
    r_.costs.push_back({"reading", all_.clock.reading, all_.clock.reading_memory});
    r_.costs.push_back({"judging", all_.clock.judging, all_.clock.judging_memory});
    audit::note_what_was_not_judged(r_);
    audit::note_configurations_without_graphs(r_);
    rows_ = summary::rows_of(r_);
  }

  // With --fail-under: each figure of the user's own graphs below it, with by how much; a
  // kind the user's file does not draw is not gated, unless it draws neither.
  void find_shortfalls() {
    if (o_.fail_under < 0) return;
    advice_writer::turned_on on = graphs_turned_on();
    bool neither = !on.call.empty() && !on.caller.empty();
    for (const summary::row& r : own_.rows) {
      if (!neither && !(r.graph == "call" ? on.call : on.caller).empty()) continue;
      for (auto [what, figure] : {std::pair{"precision", &r.precision}, std::pair{"recall", &r.recall}}) {
        std::string named = "your " + r.graph + " graphs' " + what + " ";
        if (figure->empty()) {
          fell_short_.push_back(named + "- (nothing to measure it by)");
        } else if (double value = std::strtod(figure->c_str(), nullptr); value + 1e-9 < o_.fail_under) {
          char by[32];
          std::snprintf(by, sizeof by, "%.3f", o_.fail_under - value);
          fell_short_.push_back(named + *figure + " (" + by + " short)");
        }
      }
    }
  }

  // The advice first, the summary and the page last.
  step::status write_files() {
    std::vector<advice::measured> helped;
    for (const advice::measured& m : tried_)
      if (m.helped && m.change.name != "doxyfile+advised") helped.push_back(m);
    r_.preface_html = advice_writer::write_html(r_.rows.front(), own_.rows, changed_,
                                                o_.advise ? &own_ : nullptr, tried_, judged_part_,
                                                graphs_turned_on());
    if (step::status written =
            audit::draw_pictures_while(r_, out_, jobs_, [&] { return audit::write_tables(r_, out_, false); });
        !written)
      return written;
    std::vector<audit::made_file> files;
    if (o_.advise) {
      files.emplace_back("advice.tsv",
                         [&](const atomic_file::sink& out) { out(advice_writer::write_tsv(own_, tried_)); });
      files.emplace_back("Doxyfile.advised", [&](const atomic_file::sink& out) {
        out(advice_writer::advised_doxyfile(user_.original, drawing_needed(), own_, helped));
      });
    }
    files.emplace_back("summary.tsv", [&](const atomic_file::sink& out) { out(tsv_writer::write_summary(rows_)); });
    json_writer::users user{"doxyfile", changed_, judged_part_, o_.advise ? &own_ : nullptr, tried_, o_.fail_under, fell_short_};
    files.emplace_back("summary.json",
                       [&](const atomic_file::sink& out) { out(json_writer::write_summary(r_, rows_, &user)); });
    files.emplace_back("index.html", [&](const atomic_file::sink& out) { out(html_writer::write(r_, rows_)); });
    return audit::write_results(out_, files);
  }

  // How much could be judged where it is little, the user's graphs, then the advice, then the
  // details.
  void print() const {
    if (!fell_short_.empty()) {
      std::string said = "Below --fail-under " + figure_of(o_.fail_under) + ":";
      for (std::size_t i = 0; i < fell_short_.size(); ++i) said += (i == 0 ? " " : "; ") + fell_short_[i];
      std::printf("%s\n", table_writer::wrapped(said + ".").c_str());
    }
    std::printf("%s", table_writer::write_faults(r_).c_str());
    if (judged_part_.little)
      std::printf("%s%s\n", table_writer::wrapped(judged_part_.headline).c_str(),
                  table_writer::wrapped("  The likeliest reason: " + judged_part_.reason + ".").c_str());
    std::printf("%s", advice_writer::write_headline(r_.rows.front(), own_.rows, graphs_turned_on()).c_str());
    if (o_.advise) std::printf("\n%s", advice_writer::write_table(own_, tried_).c_str());
    std::printf("\nchanged to judge it (the rest is yours):\n");
    for (const std::string& c : changed_) std::printf("%s", table_writer::wrapped("  " + c).c_str());
    std::printf("\n%s, %zu runs; %zu units of the truth%s; %zu functions judged\n\n",
                r_.generator.c_str(), all_.count(), r_.units_compiled, audit::from_cache(all_).c_str(),
                r_.truth.functions.size());
    std::printf("%s", table_writer::write_summary(r_, rows_).c_str());
    for (const std::string& note : r_.notes) std::printf("%s", table_writer::wrapped(note).c_str());
    std::printf("%s", table_writer::write_details(r_).c_str());
    std::printf("summary: %s\nevery edge: %s\npage: %s\n", (out_ / "summary.tsv").c_str(),
                (out_ / "edges.tsv").c_str(), (out_ / "index.html").c_str());
    if (o_.advise)
      std::printf("advice: %s\nyour file with the changes that helped: %s\n",
                  (out_ / "advice.tsv").c_str(), (out_ / "Doxyfile.advised").c_str());
    if (!corrected_said_.empty()) std::printf("%s", table_writer::wrapped(corrected_said_).c_str());
  }

  const options::options& o_;
  session& session_;
  std::string doxygen_;
  fs::path out_;
  int jobs_;
  audit::progress shown_;
  truth_cache::cache kept_truth_;
  runs all_;
  audit::project project_;
  users_configuration user_;
  std::vector<change> changes_;
  std::vector<std::string> changed_;  // each change as the user is told it
  report::report r_;
  audit::judging by_;
  runs::done mine_;
  advice::measured own_;
  coverage::finding judged_part_;  // how much of the user's graphs could be judged
  truth::program whole_;             // with --advise, the truth of every file, not only those judged
  std::vector<std::string> sources_not_given_;  // see find_declared_apart
  bool declarations_on_no_page_ = false;
  std::unique_ptr<audit::judging> wider_;       // see judging_with
  std::vector<std::string> fell_short_;          // see find_shortfalls
  std::vector<advice::measured> tried_;
  std::vector<summary::row> rows_;
  std::string corrected_said_;  // where the corrected documentation is, and what changed
};

}  // namespace

int doxyfile(const options::options& o, session& s) {
  std::string doxygen = audit::generator_path("doxygen");
  if (doxygen.empty() || processes::found_on_path("dot").empty()) return fail(audit::no_generator);
  return judging_of_doxyfile(o, doxygen, s).run();
}

}  // namespace modes
