/*
 * Reads what a generator run left behind, its log, settings, XML, graph sources and pages, and
 * judges its calls into a report row. A run can be read and judged once it has ended, or early,
 * while the generator still draws its pictures. The early path stamps the files before reading
 * them, and at the end the reading or judgement is used only if the stamps still agree; otherwise
 * completed() reads the run again and confirmed() returns nothing. A row whose `ran` is false
 * passes through the same steps, with its graphs dropped before the judging.
 */
#include "audit/generator_output.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <future>
#include <sstream>

#include "audit/progress.h"
#include "audit/tool.h"
#include "base/line_map.h"
#include "base/paths.h"
#include "model/self_check.h"
#include "model/verdict.h"
#include "readers/file_text.h"
#include "readers/generator_log.h"
#include "readers/html_pages.h"
#include "runs/processes.h"

namespace audit {

namespace fs = std::filesystem;

// Replaces the file names the generator wrote by the files they stand for. A name that leads to no
// file stays as written, and the returned set holds such names where a function in the list bears
// them; friends and the file list add nothing to it. `written`, which may be null, maps each file
// found to the name written for it, the first one where there are several.
std::set<std::string> read_back_names(const generator_input::file_names& names,
                                      callgraph_xml::functions& read,
                                      std::map<std::string, std::string>* written) {
  std::set<std::string> shared;
  for (callgraph_xml::function& f : read.friends)
    if (std::string file = names.file_of(f.file); !file.empty()) f.file = file;
  for (std::string& f : read.files)
    if (std::string file = names.file_of(f); !file.empty()) f = file;
  for (callgraph_xml::function& f : read.list) {
    std::string file = names.file_of(f.file);
    if (file.empty()) {
      shared.insert(f.file);
      continue;
    }
    if (written) written->emplace(file, f.file);
    f.file = file;
  }
  return shared;
}

namespace {

// The filter the generator reads `file` through: the first of FILTER_PATTERNS that matches it,
// else INPUT_FILTER; empty where none.
std::string filter_of(const doxyfile_settings::values& settings, const fs::path& file) {
  auto patterns = settings.find("FILTER_PATTERNS");
  if (patterns != settings.end())
    for (const std::string& p : patterns->second) {
      // The split is at the first '=', so a command may hold more of them: "*.py=filter -x=1"
      // gives the pattern "*.py" and the command "filter -x=1". An entry without '=' is passed
      // over.
      std::size_t equals = p.find('=');
      if (equals == std::string::npos) continue;
      std::string pattern = p.substr(0, equals);
      // The pattern may fit the bare name or the whole path, and with no flags set a '*' also runs
      // across slashes. A match ends the search even if its command is empty, so such a file has
      // no filter and does not fall back to INPUT_FILTER.
      if (fnmatch(pattern.c_str(), file.filename().c_str(), 0) == 0 ||
          fnmatch(pattern.c_str(), file.c_str(), 0) == 0)
        return p.substr(equals + 1);
    }
  return doxyfile_settings::first(settings, "INPUT_FILTER");
}

// What a run's log says of it: its error and warning lines, and its first complaints.
void note_complaints(const std::string& log, report::row& row) {
  row.generator_errors = generator_log::error_lines(log);
  row.generator_warnings = generator_log::warning_lines(log);
  row.generator_said = generator_log::first_complaints(log, 3);
}

// A last line counts the same with or without its newline, so two texts that differ in that alone
// give equal lists.
std::vector<std::string> lines_in(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

// Adds functions the XML knows but `documented` lacks, of two sorts: those an edge of a graph
// links to, and those described without a body. They are marked as having no written page, which
// later keeps graphs from being planned for them.
void add_members_without_pages(const dot_graph::directory& graphs, const callgraph_xml::functions& read,
                               std::vector<callgraph_xml::function>& documented) {
  std::set<std::string> known, linked;
  for (const callgraph_xml::function& f : documented) known.insert(f.page);
  for (const dot_graph::graph& g : graphs.graphs)
    for (const dot_graph::call& c : g.calls)
      for (const std::string* page : {&c.caller_page, &c.callee_page})
        if (!page->empty() && !known.count(*page)) linked.insert(*page);
  // The link names the member by its id, the page's compound and its anchor, as the XML does.
  for (const callgraph_xml::function& f : read.list)
    if ((linked.count(f.page) || (f.described && !f.has_body)) && known.insert(f.page).second) {
      documented.push_back(f);
      documented.back().page_written = false;
    }
}

// Brings line numbers counted in filtered text back to the lines of the files themselves. Each
// file with a filter is run through it again, the output is matched with the original, and the
// functions' lines are moved by that match. Returns notes for the report, empty where there was
// nothing to say.
std::vector<std::string> read_back_filtered_lines(const doxyfile_settings::values& settings,
                                                  const fs::path& run_in, const fs::path& work,
                                                  callgraph_xml::functions& read) {
  std::map<std::string, std::string> filter;  // file -> its filter
  // A relative name is one that was not read back to a file, so there is nothing to run. The
  // filter is looked up once per file, not once per function.
  for (const callgraph_xml::function& f : read.list)
    if (!filter.count(f.file) && fs::path(f.file).is_absolute()) filter[f.file] = filter_of(settings, f.file);
  std::erase_if(filter, [](const auto& f) { return f.second.empty(); });
  if (filter.empty()) return {};
  // Each file through its filter as the generator runs it: by the shell, the file's name after it.
  std::error_code failed;
  fs::create_directories(work, failed);
  std::vector<processes::command> commands;
  std::vector<std::string> files;
  for (const auto& [file, command] : filter) {
    files.push_back(file);
    // The file's name is handed over as "$1" and not pasted into the command, so spaces or quotes
    // in it do not split it. The second "sh" fills $0. Outputs are numbered from 1 in the order of
    // `files`.
    commands.push_back({{"sh", "-c", command + " \"$1\" 2>/dev/null", "sh", file}, run_in.string(),
                        (work / std::to_string(files.size())).string(), "", {}});
  }
  std::vector<processes::finished> ran = processes::run_all(commands, processes::processors());
  std::map<std::string, std::vector<int>> mapped;
  std::vector<std::string> failing;
  // files, commands and ran share one index. A file whose filter failed gets no map, nor does one
  // the filter left unchanged, so their functions keep the lines they have.
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string filtered = file_text(commands[i].output);
    if (!ran[i].ran) failing.push_back(files[i]);
    std::vector<std::string> original = lines_in(file_text(files[i]));
    std::vector<std::string> lines = lines_in(filtered);
    if (ran[i].ran && lines != original) mapped[files[i]] = line_map::map_lines(lines, original);
  }
  fs::remove_all(work, failed);
  auto back = [](const std::vector<int>& lines, int line) {
    return line >= 1 && static_cast<std::size_t>(line) <= lines.size() ? lines[static_cast<std::size_t>(line) - 1]
                                                                        : line;
  };
  for (callgraph_xml::function& f : read.list)
    if (auto m = mapped.find(f.file); m != mapped.end()) {
      f.line = back(m->second, f.line);
      // f.line is already the file's own here, and the order matters: the match may put the last
      // line before the first, and the maximum keeps the body from ending before it starts.
      f.body_end = std::max(f.line, back(m->second, f.body_end));
      f.declaration_line = back(m->second, f.declaration_line);
    }
  std::vector<std::string> said;
  if (!mapped.empty()) {
    std::string text = "the input filter changed the lines of " + std::to_string(mapped.size()) +
                       (mapped.size() == 1 ? " file" : " files") + " the generator read, such as " +
                       mapped.begin()->first + ": its functions are judged where the generator read "
                       "them, each line read back to the file's by its text";
    if (doxyfile_settings::first(settings, "FILTER_SOURCE_FILES", "NO") != "YES")
      text += "; with FILTER_SOURCE_FILES = NO the generator looks for their calls in the file "
              "unfiltered, at the filtered lines";
    said.push_back(text);
  }
  if (!failing.empty())
    said.push_back("the input filter failed on " + std::to_string(failing.size()) +
                   (failing.size() == 1 ? " file" : " files") + ", such as " + failing.front() +
                   ": their lines are taken as the file's own");
  return said;
}

// For callers that need just the functions. File names are read back, but lines changed by an
// input filter are not.
callgraph_xml::functions read_functions(const fs::path& xml, const fs::path& run_in) {
  // Unreadable settings are the generator's defaults; unreadable XML documents nothing.
  step::result<callgraph_xml::settings> used = callgraph_xml::read_settings(xml.string());
  generator_input::output_layout layout = generator_input::layout_of(used->values, run_in);
  step::result<callgraph_xml::functions> functions = callgraph_xml::read_directory(xml.string(), layout.extension);
  read_back_names(layout.names, *functions);
  return std::move(*functions);
}

// Reads everything about one run into one value. Three things make the row not count: the run
// itself failed, its output cannot be read, or a setting that was asked for was not taken.
// `documented` is filled only when none of them applies.
generator_output read_output(const std::string& name, const fs::path& directory,
                             const configuration::setting_map& asked, const doxygen_run::outcome& run,
                             const std::string& run_in, const std::string& xml_output) {
  clock_type::time_point start = clock_type::now();
  generator_output out;
  report::row& row = out.row;
  row.configuration = name;
  row.ran = run.ran;
  row.not_run = run.not_run;
  out.log = doxygen_run::log_of(directory.string());
  const std::string& log = out.log;
  note_complaints(log, row);
  if (row.ran) {
    std::string xml = (directory / xml_output).lexically_normal().string();
    step::result<callgraph_xml::settings> used = callgraph_xml::read_settings(xml);
    generator_input::output_layout layout =
        generator_input::layout_of(used->values, run_in.empty() ? directory : fs::path(run_in));
    row.html_folder = layout.html.lexically_relative(directory).generic_string();
    // The graphs and the XML are apart: both at once.
    std::future<step::result<dot_graph::directory>> graphs = std::async(std::launch::async, [&] {
      return dot_graph::read_directory(layout.html.string(), layout.extension);
    });
    step::result<callgraph_xml::functions> functions_read = callgraph_xml::read_directory(xml, layout.extension);
    out.functions = std::move(*functions_read);
    step::result<dot_graph::directory> graphs_read = graphs.get();
    out.graphs = std::move(*graphs_read);
    // Names that could not be read back go into the report with the files that share them, or with
    // an empty list where the layout knows of none.
    for (const std::string& name : read_back_names(layout.names, out.functions, &row.names_written)) {
      auto under = layout.names.shared().find(name);
      row.names_shared.push_back(
          {name, under == layout.names.shared().end() ? std::vector<std::string>{} : under->second});
    }
    // This has to follow read_back_names(): filters are chosen by the real path, and names that
    // are not absolute are skipped.
    row.reading_notes = read_back_filtered_lines(used->values, run_in.empty() ? directory : fs::path(run_in),
                                                 directory / ".filtered", out.functions);

    // The settings' error comes first, then the graphs', then the functions', because one reason
    // is reported.
    std::string error = !used ? used.why() : !graphs_read ? graphs_read.why() : functions_read.why();
    if (!error.empty()) {
      row.ran = false;
      row.not_run = "its output cannot be read: " + error;
    } else if (configuration::refusal refused =
                   configuration::setting_not_taken(asked, used->values);
               !refused.setting.empty()) {
      row.ran = false;
      row.not_run = refused.why;
      std::vector<std::string> said = generator_log::lines_mentioning(log, refused.setting);
      if (!said.empty()) row.not_run += " (it says: " + said.front() + ")";
    } else {
      out.documented = html_pages::documented(layout.html.string(), out.functions.list);
      add_members_without_pages(out.graphs, out.functions, out.documented);
      row.changed_settings = used->changed;
      row.macros = out.functions.macros;
    }
  }
  out.seconds = seconds_since(start);
  return out;
}

namespace {

// What a run wrote that read_output reads and the generator never writes again once it draws:
// each file of its XML and each graph's source, with its size and time of change.
std::vector<std::string> stamp_of(const fs::path& xml, const fs::path& html) {
  // The stamp is a plain list of texts, one per file with its path, size and time of change down
  // to the nanosecond, so two moments are compared with ==.
  std::vector<std::string> stamp;
  std::error_code failed;
  for (const fs::path& folder : {xml, html})
    for (fs::recursive_directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed)) {
      // Of the HTML folder just the graphs' sources count: pictures are still being written while
      // the generator draws, and would make each stamp differ from the last.
      if (folder == html && it->path().extension() != ".dot") continue;
      struct stat status;
      if (::stat(it->path().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
      stamp.push_back(it->path().string() + " " + std::to_string(status.st_size) + " " +
                      std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec));
    }
  if (failed) stamp.push_back("unlisted: " + failed.message());
  // A directory is listed in no fixed order, so without sorting the same files could give unequal
  // stamps.
  std::sort(stamp.begin(), stamp.end());
  return stamp;
}

// The folders read_output reads: the XML's and the pages'.
std::pair<fs::path, fs::path> folders_of(const fs::path& directory, const std::string& run_in,
                                         const std::string& xml_output) {
  fs::path xml = (directory / xml_output).lexically_normal();
  // Unreadable, the defaults: read_output says why.
  step::result<callgraph_xml::settings> used = callgraph_xml::read_settings(xml.string());
  return {xml, generator_input::layout_of(used->values, run_in.empty() ? directory : fs::path(run_in)).html};
}

// Whether the run ended well with every file read early as it was read.
bool ended_as_read(const early_output& early, const doxygen_run::outcome& run, const fs::path& xml,
                   const fs::path& html) {
  return run.ran && html == early.html && stamp_of(xml, html) == early.stamp;
}

// The graphs the log says were left out, by its lines.
std::vector<std::string> skipped_lines(const std::string& log) {
  std::vector<std::string> lines;
  for (const generator_log::skipped_graph& s : generator_log::skipped_graphs(log)) lines.push_back(s.line);
  return lines;
}

std::vector<std::string> pages_of(const std::vector<callgraph_xml::function>& documented) {
  std::vector<std::string> pages;
  for (const callgraph_xml::function& f : documented) pages.push_back(f.page);
  return pages;
}

}  // namespace

// Reads a run before its end, as if it had ended well; whether it did is settled later by
// completed() or confirmed().
early_output read_while_drawing(const std::string& name, const fs::path& directory,
                                const configuration::setting_map& asked, const std::string& run_in,
                                const std::string& xml_output) {
  early_output early;
  auto [xml, html] = folders_of(directory, run_in, xml_output);
  early.html = html;
  // The stamp is taken before the reading: a file that changes while it is read then differs from
  // its stamp at the end. Taken afterwards, it would hide that change.
  early.stamp = stamp_of(xml, html);
  early.read = read_output(name, directory, asked, doxygen_run::outcome{true, "", 0}, run_in, xml_output);
  return early;
}

// Turns an early reading into a final one. The functions and graphs are kept, while the log and
// the pages are read again, as the generator may have added to them since. The result has the same
// form as one from read_output().
generator_output completed(early_output early, const std::string& name, const fs::path& directory,
                           const configuration::setting_map& asked, const doxygen_run::outcome& run,
                           const std::string& run_in, const std::string& xml_output) {
  clock_type::time_point start = clock_type::now();
  auto [xml, html] = folders_of(directory, run_in, xml_output);
  // A run that failed, or one whose files said it does not count, is read as it ended.
  if (!early.read.row.ran || !ended_as_read(early, run, xml, html))
    return read_output(name, directory, asked, run, run_in, xml_output);
  generator_output out = std::move(early.read);
  report::row& row = out.row;
  out.log = doxygen_run::log_of(directory.string());
  note_complaints(out.log, row);
  out.documented = html_pages::documented(html.string(), out.functions.list);
  add_members_without_pages(out.graphs, out.functions, out.documented);
  out.seconds += seconds_since(start);
  return out;
}

// Judges an early reading before the run has ended, and puts aside what confirmed() needs to tell
// whether the judgement still holds. Afterwards early.read is empty and early.judged is set; a
// reading that does not count is left untouched.
void judge_early(early_output& early, const judging& by, bool keep) {
  generator_output& read = early.read;
  if (!read.row.ran) return;
  clock_type::time_point start = clock_type::now();
  early_judgement judged;
  judged.by = &by;
  judged.has_structure = has_zibs_structure(by.truth);
  // The pages read again here: what is judged is then what confirmed() compares.
  read.documented = html_pages::documented(early.html.string(), read.functions.list);
  // Taken before the members without pages are added, because confirmed() compares it with the
  // bare result of html_pages::documented().
  judged.on_pages = pages_of(read.documented);
  add_members_without_pages(read.graphs, read.functions, read.documented);
  judged.skipped = skipped_lines(read.log);
  // The functions, and with `keep` the whole reading, are copied now because judge_output() below
  // takes the reading away.
  judged.functions = read.functions.list;
  if (keep) judged.kept = std::make_shared<generator_output>(read);
  read.seconds += seconds_since(start);
  judged.reading_seconds = read.seconds;
  // A clock of its own, so that the times travel with the judgement and no clock of the caller is
  // touched.
  stage_clock clock;
  judged.row = judge_output(std::move(read), by, judged.has_structure, clock);
  judged.judging_seconds = clock.judging;
  early.read = {};
  early.judged = std::move(judged);
}

// Returns the early judgement if the ended run would give the same one, else nothing, and the
// caller then has to read and judge the run itself. It returns nothing where no judgement was
// made, the run failed, a stamped file changed, or the log's skipped graphs or the documented
// pages differ.
std::optional<early_judgement> confirmed(early_output early, const fs::path& directory,
                                         const doxygen_run::outcome& run, const std::string& run_in,
                                         const std::string& xml_output) {
  if (!early.judged) return std::nullopt;
  clock_type::time_point start = clock_type::now();
  auto [xml, html] = folders_of(directory, run_in, xml_output);
  if (!ended_as_read(early, run, xml, html)) return std::nullopt;
  early_judgement& judged = *early.judged;
  std::string log = doxygen_run::log_of(directory.string());
  if (skipped_lines(log) != judged.skipped ||
      pages_of(html_pages::documented(html.string(), judged.functions)) != judged.on_pages)
    return std::nullopt;
  // The judgement holds, but the log may have grown, so its complaints are counted again. The kept
  // reading takes the log last, since the move empties it.
  note_complaints(log, judged.row);
  if (judged.kept) note_complaints(log, judged.kept->row);
  if (judged.kept) judged.kept->log = std::move(log);
  judged.reading_seconds += seconds_since(start);
  return std::move(judged);
}

// Takes the reading by value and uses it up, so a caller that still needs it passes a copy. The
// reading's own seconds go to clock.reading, and just the work done here goes to clock.judging.
report::row judge_output(generator_output read, const judging& by, bool has_structure,
                         stage_clock& clock) {
  clock.reading += read.seconds;
  clock.reading_memory = own_peak_memory_kib();
  clock_type::time_point start = clock_type::now();
  report::row& row = read.row;
  // A run that does not count has no graphs: its calls read no-graph.
  if (!row.ran) read.graphs.graphs.clear();
  if (has_structure)
    row.verdict = verdict::judge(read.graphs.graphs,
                                 row.ran ? read.functions.list : decltype(read.functions.list){},
                                 generator_log::skipped_graphs(read.log));
  if (row.ran) {
    // A name shared by several files is passed on with those files as the report shows them,
    // relative to the source root, so that its calls can be judged with that in view.
    std::map<std::string, std::vector<std::string>> shared;
    for (const report::row::shared_name& n : row.names_shared)
      for (const std::string& file : n.files)
        shared[n.name].push_back(paths::shown_path(file, by.context.source_root));
    row.calls = call_judge::judge(read.graphs.graphs, read.documented, by.truth, by.context,
                                  {read.functions.macros, shared, read.functions.friends, read.functions.files});
    std::set<std::string> member_pages;
    for (const callgraph_xml::function& f : read.documented) member_pages.insert(f.page);
    self_check::check_and_set_apart(row.calls, by.truth, read.graphs.graphs, member_pages);
  }
  clock.judging += seconds_since(start);
  clock.judging_memory = own_peak_memory_kib();
  // `row` refers into `read`, so it has to be moved out before `read` is emptied. Only after that
  // is there memory to give back.
  report::row judged = std::move(row);
  read = {};  // the generator's graphs and pages, of no more use
  give_back_memory();
  return judged;
}

// The plain way, for a run that has ended: reading and judging in one go, with nothing kept
// between them.
report::row read_run(const std::string& name, const fs::path& directory,
                     const configuration::setting_map& asked, const doxygen_run::outcome& run,
                     const judging& by, bool has_structure, stage_clock& clock,
                     const std::string& run_in, const std::string& xml_output) {
  return judge_output(read_output(name, directory, asked, run, run_in, xml_output), by,
                      has_structure, clock);
}

}  // namespace audit
