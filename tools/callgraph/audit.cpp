/*
 * Measures the call graphs a documentation generator draws against the truth got from compiling
 * the same project. The compile databases give the units; run_beside_truth runs the compilers and
 * the generator together, with truth_reader's threads reading each unit's files as it ends, and
 * finish puts the truth together. Each generator run goes through read_output, which needs no
 * truth and so can start early, and then judge_output, which does. The first batch must go through
 * run_beside_truth and take, since take stores the truth that later calls of run judge by. The
 * rest prepares the out folder, writes result files whole or not at all, and words the notes on
 * what was not judged.
 */
#include "audit.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <fstream>
#include <future>
#include <thread>

#include <set>
#include <sstream>

#include "base/line_map.h"
#include "base/source_files.h"
#include "base/printable.h"
#include "model/call_structure.h"
#include "model/generator_input.h"
#include "model/verdict.h"
#include "readers/callgraph_xml.h"
#include "readers/dot_graph.h"
#include "readers/file_text.h"
#include "readers/gcc_callgraph.h"
#include "readers/gcc_ipa_dump.h"
#include "readers/html_pages.h"
#include "readers/preprocessed_lines.h"

#include <nlohmann/json.hpp>

namespace audit {

namespace fs = std::filesystem;
using paths::under;

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

// This is the highest resident size the process has reached so far, so it does not fall between
// stages: a later reading includes the peak of the earlier ones. On Linux ru_maxrss is in KiB.
long own_peak_memory_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The file that marks an out folder as this tool's.
constexpr char marker[] = ".callgraph_report";

// The files a finished run leaves in the out folder.
constexpr const char* result_files[] = {
    "summary.tsv", "index.html", "edges.tsv", "truth.tsv", "truth_apart.tsv", "verdicts.tsv",
    "suite.tsv", "tools.tsv", "tools_edges.tsv", "advice.tsv", "Doxyfile.advised",
    "Doxyfile.resolved", "versions.tsv"};

// Progress is shown only where standard error is a terminal, so a log or a pipe gets none of the
// control sequences.
progress::progress() : shown_(isatty(STDERR_FILENO) == 1), start_(clock_type::now()) {}

// The carriage return and the erase sequence redraw one line in place. No newline is written, so
// clear has to run before other text goes to the terminal.
void progress::say(const std::string& what, std::size_t done, std::size_t all) {
  if (!shown_) return;
  std::fprintf(stderr, "\r\033[Kcallgraph_report: %s %zu of %zu, %.0f s elapsed", what.c_str(),
               done, all, seconds_since(start_));
  std::fflush(stderr);
}

void progress::clear() {
  if (shown_) std::fprintf(stderr, "\r\033[K");
}

// Returns an empty string on success, else a message that names the final path. After a failure
// the file that stood at `path` before is still there, because only the last step, the rename,
// touches it.
std::string written(const fs::path& path, const std::string& text) {
  // Into a file beside it, then renamed over it: a full disk or an interrupt never leaves a
  // result file empty or half-written.
  fs::path partial = path;
  // The suffix goes after the whole name, so summary.tsv is written as summary.tsv.partial. Being
  // in the same folder keeps the rename within one file system, where it replaces the old file in
  // one step. select refuses configuration names with this ending.
  partial += ".partial";
  int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot write " + path.string() + ": " + std::strerror(errno);
  std::size_t done = 0;
  int error = 0;
  // write may take fewer bytes than it is given, so the loop goes on from `done` until the whole
  // text is out. An empty text skips the loop and gives an empty file.
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A return of zero sets no errno, so it is reported as EIO; going round again could loop
    // forever.
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // The data is flushed before the rename, so that a crash cannot leave the final name on a file
  // whose contents did not reach the disk. EINVAL is let pass: it means the target does not
  // support syncing, not that a write failed.
  if (error == 0 && fsync(fd) != 0 && errno != EINVAL) error = errno;
  // The descriptor is closed on every path, and a failure here is recorded only if nothing failed
  // before, so the message gives the first cause.
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(partial.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(partial.c_str());
    return "cannot write " + path.string() + ": " + std::strerror(error);
  }
  return "";
}

bool write_file(const fs::path& path, const std::string& text) { return written(path, text).empty(); }

// Set by prepare_out once it has deleted a result file of an earlier run; nothing here sets it
// back to false.
bool earlier_results_removed = false;

// Writes the files in the order given and stops at the first failure, returning its message. Each
// file is whole, but the set is not one unit: those written before the failure stay.
std::string write_files(const fs::path& out,
                        const std::vector<std::pair<std::string, std::string>>& files) {
  processes::stop_if_asked();
  for (const auto& [name, text] : files)
    if (std::string error = written(out / name, text); !error.empty()) return error;
  return "";
}

// Returns the exit code 2, so that a caller can report and leave in one statement.
int fail(const std::string& why) {
  std::fprintf(stderr, "callgraph_report: %s\n", why.c_str());
  return 2;
}

fs::path data_folder() {
  // Installed: bin/callgraph_report beside share/zib/callgraph. Built: the sources it came from.
  std::error_code failed;
  fs::path program = fs::read_symlink("/proc/self/exe", failed);
  // Only the last folder's name is compared, so the installation can be moved: with programs in
  // "bin", /opt/x/bin/callgraph_report looks for its data under /opt/x.
  if (!failed && program.parent_path().filename() == fs::path(CALLGRAPH_INSTALLED_PROGRAMS).filename()) {
    fs::path installed = program.parent_path().parent_path() / CALLGRAPH_INSTALLED_DATA;
    // A build folder may happen to have the same name as the installed one, so the data must
    // really be there; otherwise the source folder is used.
    if (fs::is_regular_file(installed / "configurations.txt", failed)) return installed;
  }
  return CALLGRAPH_SOURCE_DATA;
}

// Empty where the link cannot be read.
std::string own_program() {
  std::error_code failed;
  return fs::read_symlink("/proc/self/exe", failed).string();
}

std::string configurations_path(const options::options& o) {
  return o.configurations.empty() ? (data_folder() / "configurations.txt").string() : o.configurations;
}

// Checks every name, then cuts `all` down in place to the configurations in `only`. Returns an
// empty string, or the reason for refusing, in which case `all` is unchanged.
std::string select(std::vector<configuration::configuration>& all,
                   const std::vector<std::string>& only) {
  // A configuration's name is its folder's in the out folder: never one of the tool's own.
  static const std::set<std::string> own = {"truth", "search", "cases", "reproducers", "macros", "cache",
                                            "clang-database", "cut", "reduce", marker};
  for (const configuration::configuration& c : all) {
    // The prefix and the suffix are refused as well as the fixed names: "doxygen-1" or
    // "base.partial" would be taken, "doxygen" would not.
    bool taken = own.count(c.name) || c.name.rfind("doxygen-", 0) == 0 || c.name.ends_with(".partial") ||
                 std::find_if(std::begin(result_files), std::end(result_files),
                              [&](const char* f) { return c.name == f; }) != std::end(result_files);
    if (taken)
      return "configuration " + c.name + ": the name of one of the tool's own files or folders in "
             "the out folder; give it another";
  }
  // An empty list keeps every configuration. This comes after the check of the names, so a
  // reserved name is refused even where --only would have dropped it.
  if (only.empty()) return "";
  for (const std::string& name : only)
    if (std::none_of(all.begin(), all.end(),
                     [&](const configuration::configuration& c) { return c.name == name; })) {
      std::string names;
      for (const configuration::configuration& c : all) names += (names.empty() ? "" : ", ") + c.name;
      return "--only: no configuration is named " + printable::of(name) + " (there are: " + names + ")";
    }
  // Each configuration's settings are resolved along its chain: the ones it starts from need
  // not run.
  std::erase_if(all, [&](const configuration::configuration& c) {
    // The configurations that stay keep their order in `all`, whatever the order of `only`, and a
    // name given twice selects nothing twice.
    return std::find(only.begin(), only.end(), c.name) == only.end();
  });
  return "";
}

const char no_generator[] =
    "needs doxygen and graphviz's dot on the path: apt-get install doxygen graphviz";

// A name without a slash is looked up on the path, as a shell does; with one it is a file, and
// must be executable. The result is absolute because the runs have working directories of their
// own, from which a relative path would lead elsewhere. Empty means not usable.
std::string generator_path(const std::string& given) {
  if (given.find('/') == std::string::npos) return processes::found_on_path(given);
  std::error_code failed;
  fs::path p = fs::absolute(given, failed);
  return access(p.c_str(), X_OK) == 0 ? p.string() : "";
}

// Makes the out folder ready and returns an empty string, or the reason it cannot be used. The two
// checks come before anything is made or deleted, so a refused folder is left as it was.
std::string prepare_out(const fs::path& out) {
  std::error_code failed;
  if (fs::exists(out, failed) && !fs::is_directory(out, failed))
    return out.string() + " is not a folder";
  // Only the marker tells a folder of this tool from a user's own, whose files must not be
  // deleted. An empty folder needs no marker.
  if (fs::is_directory(out, failed) && !fs::is_empty(out, failed) && !fs::exists(out / marker, failed))
    return out.string() + " holds files this tool did not write: give an empty or a new folder";
  // A folder that exists already is no error for this call.
  fs::create_directories(out, failed);
  if (failed) return "cannot make " + out.string() + ": " + failed.message();
  // The marker goes in before any other file, so a run that is interrupted later leaves a folder
  // the next run accepts.
  if (std::string error = written(out / marker, "callgraph_report writes here\n"); !error.empty())
    return error;
  // The results of an earlier run go before this one writes anything: until it writes its own
  // at the end, nothing here looks finished.
  for (const char* name : result_files)
    if (fs::remove(out / name, failed)) earlier_results_removed = true;
  return "";
}

fs::path out_path(const options::options& o) {
  std::error_code failed;
  // Normalising keeps a trailing slash as an empty last name, so "/tmp/out/" has no filename and
  // its parent, "/tmp/out", is taken. Without this the same folder would have two spellings, and
  // comparisons of paths would miss.
  fs::path out = fs::absolute(o.out, failed).lexically_normal();
  return out.has_filename() ? out : out.parent_path();
}

fs::path cache_path(const options::options& o) {
  std::error_code failed;
  return o.cache.empty() ? out_path(o) / "cache" : fs::absolute(o.cache, failed).lexically_normal();
}

// Zero or a negative number of jobs means one for each processor.
int jobs_for(const options::options& o) {
  return o.jobs > 0 ? o.jobs : processes::processors();
}

// True when each of the known routines is among the project's functions; other functions may be
// there too. The names are first reduced by routine_of, so that both sides are compared in one
// form.
bool has_zibs_structure(const truth::program& p) {
  std::set<std::string> routines;
  for (const truth::function& f : p.functions) routines.insert(verdict::routine_of(f.name));
  return std::all_of(call_structure::routines.begin(), call_structure::routines.end(),
                     [&](std::string_view r) { return routines.count(std::string(r)) > 0; });
}


namespace {

// The deepest folder that holds every file of the entries.
fs::path common_folder(const std::vector<compile_database::entry>& entries) {
  // Needs at least one entry. It starts at the first file's folder and climbs only as far as each
  // file makes it: /p/src/a/x.c and /p/src/b/y.c give /p/src. The file system's root ends the
  // climb.
  fs::path common = fs::path(entries.front().file).parent_path();
  for (const compile_database::entry& e : entries)
    while (!under(fs::path(e.file), common) && common != common.root_path())
      common = common.parent_path();
  return common;
}

}  // namespace

// Merges the entries of all the databases and keeps those under the root that still exist, without
// repeats. On failure `error` is set and the rest may be only partly filled, so callers must look
// at it first.
project read_project(const std::vector<std::string>& databases, const std::string& source_root) {
  project p;
  std::error_code failed;
  std::vector<compile_database::entry> entries;
  for (const std::string& path : databases) {
    compile_database::database d = compile_database::read(path);
    if (!d.error.empty()) {
      p.error = d.error;
      return p;
    }
    entries.insert(entries.end(), d.entries.begin(), d.entries.end());
    // Kept so that excluded_folders can hold the build folders back from the generator and from
    // the walk for uncompiled sources.
    p.database_folders.push_back(fs::absolute(path, failed).parent_path().lexically_normal());
  }
  // With no root given, it is worked out from all the entries, before any is dropped.
  if (source_root.empty()) {
    p.root = common_folder(entries);
  } else {
    p.root = fs::absolute(source_root, failed).lexically_normal();
    if (!p.root.has_filename()) p.root = p.root.parent_path();
    if (!fs::is_directory(p.root, failed)) {
      p.error = source_root + ": no such folder";
      return p;
    }
  }
  // Links are resolved once the root is known and before any entry is compared with it, so the
  // filter below and later users of `root` share one spelling.
  p.root = fs::weakly_canonical(p.root, failed);
  std::set<std::pair<std::string, std::vector<std::string>>> seen;
  for (const compile_database::entry& e : entries) {
    // Files outside the root, such as those of a library built along with the project, are dropped
    // without a note; files that are gone are listed.
    if (!under(fs::path(e.file), p.root)) continue;
    if (!fs::exists(e.file, failed)) {
      p.skipped_entries.push_back(paths::shown_path(e.file, p.root.string()));
      continue;
    }
    // The same file compiled the same way twice (two targets of one build) is one unit.
    if (seen.insert({e.file, truth_compile::arguments_for(e, "")}).second) p.entries.push_back(e);
  }
  // The two ways to end with nothing get different messages: no entry was under the root, or some
  // were and their files have been deleted.
  if (p.entries.empty())
    p.error = p.skipped_entries.empty()
                  ? "no file of the compile database is under " + p.root.string()
                  : "every file of the compile database under " + p.root.string() + " is gone";
  return p;
}

// Folders outside the root are left out, since neither the generator nor the walk of the root goes
// there.
std::vector<fs::path> excluded_folders(const project& p, const fs::path& out) {
  std::vector<fs::path> excluded;
  for (const fs::path& folder : p.database_folders)
    if (under(folder, p.root)) excluded.push_back(folder);
  if (under(out, p.root)) excluded.push_back(out);
  return excluded;
}

// Walks the root for sources that neither an entry names nor the truth has a function in. Each is
// added to `files` and to the judging context with its cause. It needs the truth already built,
// and `excluded` as excluded_folders gives it.
void note_sources_not_compiled(const project& p, const std::vector<fs::path>& excluded,
                               judging& by, std::vector<std::string>& files) {
  std::set<std::string> defining;
  // A source can be compiled without an entry of its own, by being included in another unit. If it
  // defines a function there, the truth knows it and it must not be called uncompiled.
  for (const truth::function& f : by.truth.functions) defining.insert(f.file);
  std::set<std::string> entry_files;
  for (const compile_database::entry& e : p.entries) entry_files.insert(e.file);
  std::error_code failed;
  for (fs::recursive_directory_iterator it(p.root, fs::directory_options::skip_permission_denied, failed), end;
       !failed && it != end; it.increment(failed)) {
    // An excluded folder is not entered at all, which also spares the walk a large build tree.
    if (std::find(excluded.begin(), excluded.end(), it->path()) != excluded.end()) {
      it.disable_recursion_pending();
      continue;
    }
    std::string shown_file = paths::shown_path(it->path().string(), p.root.string());
    if (it->is_regular_file(failed) && is_source(it->path()) && !entry_files.count(it->path().string()) &&
        !defining.count(shown_file)) {
      files.push_back(shown_file);
      by.context.files_not_judged.emplace(
          shown_file, call_judge::context::file_not_judged{call_judge::edge_cause::not_compiled_by_any_entry,
                                                           "not compiled by any entry of the database"});
    }
  }
  // A directory walk has no fixed order; sorting makes the report the same from run to run.
  std::sort(files.begin(), files.end());
}

// Adds to the report's notes, in this order: files whose names the generator made alike, remarks
// from reading the output, and configurations that ran but drew nothing.
void note_configurations_without_graphs(report::report& r) {
  for (const report::row& row : r.rows)
    for (const report::row::shared_name& n : row.names_shared) {
      std::string files;
      for (const std::string& f : n.files) files += (files.empty() ? "" : ", ") + paths::shown_path(f, r.source_root);
      r.notes.push_back(row.configuration + ": the generator names " + files + " alike, \"" + n.name +
                        "\": their functions cannot be told apart, and are not judged");
    }
  for (const report::row& row : r.rows)
    for (const std::string& note : row.reading_notes) {
      std::string text = note;
      // Every mention of the root is cut out, so with the root /p, "/p/src/a.c" reads "src/a.c".
      // Each pass shortens the text, so the loop ends.
      for (std::size_t at = text.find(r.source_root + "/"); at != std::string::npos;
           at = text.find(r.source_root + "/"))
        text.erase(at, r.source_root.size() + 1);
      r.notes.push_back(row.configuration + ": " + text);
    }
  // With no function in the truth, an output without graphs is what one expects and needs no note.
  if (r.truth.functions.empty()) return;
  for (const report::row& row : r.rows)
    if (row.ran && row.calls.call.graphs == 0 && row.calls.caller.graphs == 0)
      r.notes.push_back(row.configuration + ": the generator drew no graph at all, though the "
                        "compile database defines " + std::to_string(r.truth.functions.size()) +
                        " functions under " + r.source_root + " (it documents none of them, or "
                        "was given none of their files)");
}

namespace {

// "-std=c++20" where `options` tell libclang a C++ standard; empty where they do not.
std::string cxx_standard_in(const std::string& options) {
  // The options are split at white space and the first match is returned whole. A C standard such
  // as -std=c17 does not match.
  std::istringstream words(options);
  for (std::string w; words >> w;)
    if (w.rfind("-std=c++", 0) == 0 || w.rfind("-std=gnu++", 0) == 0) return w;
  return "";
}

bool is_header(const fs::path& p) { return source_files::is_header(p); }

}  // namespace

// Where the project has C units, each configuration that sets a C++ standard for libclang is
// changed in place to use a compile database instead. Returns each database's folder with its
// standard; the databases themselves are written by write_standards_database. Without C units
// nothing changes.
std::vector<std::pair<fs::path, std::string>> give_c_units_a_c_standard(
    const project& p, std::vector<configuration::configuration>& all, const fs::path& folder,
    std::vector<std::string>& notes) {
  std::vector<std::pair<fs::path, std::string>> databases;
  if (std::none_of(p.entries.begin(), p.entries.end(), truth_compile::is_c_unit)) return databases;
  for (configuration::configuration& c : all) {
    auto options = c.settings.find("CLANG_OPTIONS");
    if (options == c.settings.end()) continue;
    // This is a copy, so it outlives the setting, which is erased below.
    std::string standard = cxx_standard_in(options->second);
    if (standard.empty()) continue;
    c.settings.erase(options);
    // "-std=" is five characters long, so -std=c++20 gives the folder c++20 and -std=gnu++17 gives
    // gnu++17.
    fs::path database = folder / standard.substr(5);
    c.settings["CLANG_DATABASE_PATH"] = database.string();
    // Configurations that ask for the same standard share one database, which is returned once.
    if (std::find(databases.begin(), databases.end(), std::make_pair(database, standard)) == databases.end())
      databases.emplace_back(database, standard);
    notes.push_back(c.name + ": the project has C units, which " + standard + " would make libclang "
                    "read as C++: each unit is given its own standard instead (" + standard +
                    " for C++, C17 for C, where it has none) by a compile database in " +
                    (folder / standard.substr(5)).string());
  }
  return databases;
}

// Writes a compile_commands.json with one entry for each unit and one for each header under the
// root. `cxx_standard` is a whole option such as -std=c++20, and is used only where a C++ unit
// sets none. Returns an empty string or the reason for failing.
std::string write_standards_database(const project& p, const fs::path& folder,
                                     const std::string& cxx_standard) {
  nlohmann::json entries = nlohmann::json::array();
  bool has_cxx = false;
  // These point into p.entries, and the header entries below borrow the options of one of them.
  const compile_database::entry* first[2] = {nullptr, nullptr};  // of C, of C++
  std::set<std::string> files;
  for (const compile_database::entry& e : p.entries) {
    bool c = truth_compile::is_c_unit(e);
    has_cxx |= !c;
    if (!first[c ? 0 : 1]) first[c ? 0 : 1] = &e;
    files.insert(e.file);
  }
  // Builds one command line. The unit's own compiler is replaced by clang or clang++, and its own
  // options are kept in order.
  auto arguments = [&](const compile_database::entry& e, bool c, const std::string& file,
                       bool header) {
    std::vector<std::string> a = {c ? "clang" : "clang++"};
    bool standard = false;
    for (const std::string& option : truth_compile::source_arguments(e)) {
      // Once a standard has been seen the flag stays set, so a standard the unit chose itself is
      // not overridden.
      standard |= option.rfind("-std=", 0) == 0 || option.rfind("--std=", 0) == 0;
      a.push_back(option);
    }
    if (!standard) a.push_back(c ? "-std=c17" : cxx_standard);
    if (header) {
      // -x applies to the files named after it, so it must come before the file. It is needed
      // because the ending .h does not tell whether a header is C or C++.
      a.push_back("-x");
      a.push_back(c ? "c-header" : "c++-header");
    }
    a.push_back("-c");
    a.push_back(file);
    return a;
  };
  for (const compile_database::entry& e : p.entries)
    entries.push_back({{"directory", e.directory},
                       {"file", e.file},
                       {"arguments", arguments(e, truth_compile::is_c_unit(e), e.file, false)}});
  // The headers, which no entry names: parsed in the language of the project's C++ units, where
  // it has any.
  const compile_database::entry* model = has_cxx ? first[1] : first[0];
  std::error_code failed;
  for (fs::recursive_directory_iterator it(p.root, fs::directory_options::skip_permission_denied, failed), end;
       model && !failed && it != end; it.increment(failed))
    if (it->is_regular_file(failed) && is_header(it->path()) && !files.count(it->path().string()))
      entries.push_back({{"directory", model->directory},
                         {"file", it->path().string()},
                         {"arguments", arguments(*model, !has_cxx, it->path().string(), true)}});
  fs::create_directories(folder, failed);
  if (failed) return "cannot make " + folder.string() + ": " + failed.message();
  return written(folder / "compile_commands.json", entries.dump(1) + "\n");
}

// Gathers into `incomplete` the units that did not compile, the entries whose files are gone, and
// the configurations that did not run.
void note_what_was_not_judged(report::report& r) {
  // These texts carry the compiler's whole output; only the first line is taken.
  for (const std::string& n : r.not_compiled)
    r.incomplete.push_back("not compiled: " + n.substr(0, n.find('\n')));
  for (const std::string& s : r.skipped_entries)
    r.incomplete.push_back("an entry of the database names " + s + ", which is gone");
  for (const report::row& row : r.rows)
    if (!row.ran) r.incomplete.push_back(row.configuration + ": not run: " + row.not_run);
}

std::string from_cache(const runs& all) {
  if (all.units_from_cache == 0) return "";
  return " (" + std::to_string(all.units_from_cache) + " of them read from the cache, not compiled again)";
}

// What an entry of the truth cache holds is what the readers of a unit's files made of them:
// a change to how they read it is a new format, and the entries of an older one are not found.
constexpr char kept_truth_format[] = "truth 2";

// Looks a run up by its settings and text; name and folder do not count, so two configurations
// that ask for the same thing share one run. The result points into done_ and is null where there
// was no such run.
const runs::done* runs::find(const wanted& w) const {
  for (const auto& [k, d] : done_)
    if (k == key{w.settings, w.text}) return &d;
  return nullptr;
}

// Turns into requests the runs that are neither done nor already asked for in this batch: for A,
// B, A with B done, one request for A comes out. `which` runs parallel to the requests and points
// into `batch`, so the batch must outlive its use.
std::vector<doxygen_run::request> runs::fresh(const std::vector<wanted>& batch,
                                              std::vector<const wanted*>& which) const {
  std::vector<doxygen_run::request> requests;
  for (const wanted& w : batch)
    if (!find(w) && std::none_of(which.begin(), which.end(), [&](const wanted* f) {
          return f->settings == w.settings && f->text == w.text;
        })) {
      requests.push_back({w.directory.string(), w.settings, w.text, w.working_directory});
      which.push_back(&w);
    }
  return requests;
}

// Runs the generator's first batch and the compilers in one pool, so that the truth costs little
// time of its own. It fills `by` and `not_compiled`, and leaves the generator's runs pending: the
// caller must hand the returned `runs` to take, with `batch` still alive.
runs::together runs::run_beside_truth(const std::vector<compile_database::entry>& entries,
                                      const fs::path& truth_directory, const fs::path& root,
                                      const std::vector<wanted>& batch, judging& by,
                                      std::vector<std::string>& not_compiled) {
  together result;
  std::error_code failed;
  // Left-overs of an earlier run could otherwise be read as this run's output.
  fs::remove_all(truth_directory, failed);
  truth_compile::plan plan = truth_compile::prepare(entries, truth_directory.string(), jobs_);
  pending_wanted_.clear();
  pending_ = fresh(batch, pending_wanted_);
  // The generator's runs first: they take longest.
  std::vector<processes::command> commands = doxygen_run::prepare(pending_, doxygen_);
  // From here on a command's index tells its kind: below `generators` it is a generator's run,
  // from there up it is a compiler's.
  std::size_t generators = commands.size();
  read_early_.clear();
  read_early_.resize(generators);
  std::vector<truth_compile::unit> units(plan.commands.size());
  // The reader's threads start here and wait, so a unit can be read the moment its compiler ends.
  truth_reader reader(root, units.size());
  // The units the cache has are read from it; the others are compiled, and told to list the
  // files they read.
  std::vector<std::string> keys(units.size());
  std::vector<bool> kept(units.size(), false);
  std::size_t compiled = 0;
  units_from_cache = 0;
  std::map<std::string, std::string> versions;  // each compiler's
  for (std::size_t i = 0; cache_ && cache_->used() && i < units.size(); ++i) {
    processes::command& c = plan.commands[i];
    // Each compiler is asked for its version once, not once for each unit. The version is part of
    // the key, so an updated compiler does not find the old one's entries.
    std::string& version = versions[c.arguments.front()];
    if (version.empty()) version = processes::output_of({c.arguments.front(), "--version"});
    // The key holds what decides a unit's result: the format, the root, the compiler's version,
    // the folder and the arguments. The argument after -dumpdir is left out, as it only says where
    // files are put: "g++ -dumpdir d/ -c a.cpp" counts as "g++ -dumpdir -c a.cpp".
    std::vector<std::string> parts = {kept_truth_format, root.string(), version, c.directory};
    for (std::size_t a = 0; a < c.arguments.size(); ++a)
      if (a == 0 || c.arguments[a - 1] != "-dumpdir") parts.push_back(c.arguments[a]);
    keys[i] = truth_cache::key_of(parts);
    fs::path unit_folder = fs::path(c.output).parent_path();
    if (fs::path entry = cache_->find(keys[i]); !entry.empty()) {
      // The unit's folder as its compile left it: its call-graph file and its log.
      fs::path callgraph = unit_folder / ("unit" + fs::path(entries[i].file).extension().string() + ".ci");
      // Both files must arrive. If either copy fails, the code goes on below and the unit is
      // compiled as if the cache had no entry.
      if (fs::copy_file(entry / callgraph.filename(), callgraph, fs::copy_options::overwrite_existing, failed) &&
          fs::copy_file(entry / "compiler.log", unit_folder / "compiler.log",
                        fs::copy_options::overwrite_existing, failed)) {
        units[i] = plan.result.units[i];
        units[i].compiled = true;
        units[i].callgraph = callgraph.string();
        // The summary is read from the cache's own folder, so it is not copied.
        reader.add_kept(i, units[i], (entry / "unit.summary").string());
        kept[i] = true;
        ++compiled;
        ++units_from_cache;
        continue;
      }
    }
    // These options are added after the key is made, so they are not part of it. The list of files
    // they produce is what read_and_keep later hands to the cache as the unit's inputs.
    for (const char* a : {"-MD", "-MF"}) c.arguments.push_back(a);
    c.arguments.push_back((unit_folder / "unit.d").string());
  }
  // Most compilers end well before the generator, whose run is the audit's length: they yield it
  // the processors. The largest units take about as long as the generator; yielding, they would
  // end after it.
  std::vector<std::size_t> compiling;  // by command, after the generators: the unit it compiles
  // The order comes from the plan, whose first unit is the measure of size here. If that is 100, a
  // unit of 49 is made to yield, since 98 is below 100, and one of 50 is not.
  for (std::size_t i : plan.order) {
    if (kept[i]) continue;
    commands.push_back(plan.commands[i]);
    compiling.push_back(i);
    if (plan.sizes[i] * 2 < plan.sizes[plan.order.front()]) commands.back().niceness = 10;
  }
  // Once the last compiler has ended, the truth is put together while the generator still runs.
  std::thread builder;
  // Runs on the builder's thread and writes to `result`, `by` and `not_compiled` while reading
  // `units`; none of these may be touched elsewhere until it is joined.
  auto build = [&] { result.truth_read = reader.finish(units, by, not_compiled); };
  // With every unit from the cache no compiler will end to start the builder, so it is started
  // here.
  if (compiled == units.size()) builder = std::thread(build);
  std::vector<processes::finished> finished = processes::run_all(
      commands, jobs_,
      [&](std::size_t n) { shown_.say("compilers and generators run", n, commands.size()); },
      [&](std::size_t k, const processes::finished& f) {
        // A generator's output is read while the compilers still run.
        if (k < generators) {
          const wanted& w = *pending_wanted_[k];
          doxygen_run::outcome run = doxygen_run::outcomes_of({pending_[k]}, {f}).front();
          // `w` and `run` are captured by copy, so the reading does not depend on locals of this
          // callback.
          read_early_[k] = std::async(std::launch::async, [w, run] {
            return read_output(w.name, w.directory, w.settings, run, w.working_directory, w.xml_output);
          });
          return;
        }
        // Undoes the offset of the generators: with 2 of them, command 5 is the unit at
        // compiling[3].
        std::size_t i = compiling[k - generators];
        units[i] = truth_compile::finish_one(plan, i, f);
        if (cache_ && cache_->used())
          reader.add(i, units[i], cache_, keys[i], (fs::path(plan.commands[i].output).parent_path() / "unit.d").string());
        else
          reader.add(i, units[i]);
        // `compiled` began at the number of units from the cache, so this is reached when the last
        // unit has been given to the reader. The check must follow the add: finish closes the
        // queue.
        if (++compiled == units.size()) builder = std::thread(build);
      });
  result.runs.assign(finished.begin(), finished.begin() + static_cast<long>(generators));
  for (std::size_t k = generators; k < finished.size(); ++k) {
    // The commands run side by side, so the time of the truth is when the last compiler ended, not
    // the sum of their times.
    result.truth_seconds = std::max(result.truth_seconds, finished[k].ended_at);
    result.truth_memory = std::max(result.truth_memory, finished[k].peak_memory_kib);
  }
  // Only the wait that is left after all commands have ended is counted; the reading done beside
  // them costs no extra time.
  clock_type::time_point start = clock_type::now();
  // If the count was not reached during the runs, no builder was started, and the truth is built
  // on this thread.
  if (builder.joinable()) builder.join();
  else build();
  result.reading_seconds = seconds_since(start);
  // The builder reads `units`, so they can be moved away only after the join.
  result.truth.units = std::move(units);
  result.truth.left_out = plan.result.left_out;
  return result;
}

// Finishes the pending runs: `finished` must match pending_ one for one. `by` is kept by address
// for later calls of run, so it must live as long as this object is used. The results follow the
// order of `batch`, with repeats and earlier runs filled in from done_.
std::vector<runs::done> runs::take(const std::vector<wanted>& batch,
                                   const std::vector<processes::finished>& finished,
                                   const judging& by, bool has_structure) {
  by_ = &by;
  has_structure_ = has_structure;
  std::vector<doxygen_run::outcome> outcomes = doxygen_run::outcomes_of(pending_, finished);
  double seconds = 0;
  for (std::size_t i = 0; i < finished.size(); ++i) {
    // Within a batch the runs overlap, so its length is the latest end; the lengths of the batches
    // are then added up.
    seconds = std::max(seconds, finished[i].ended_at);
    generator_memory = std::max(generator_memory, finished[i].peak_memory_kib);
  }
  generator_seconds += seconds;
  for (std::size_t i = 0; i < pending_wanted_.size() && i < outcomes.size(); ++i) {
    const wanted& w = *pending_wanted_[i];
    // After run_beside_truth the output is already being read, and get waits for it. After run
    // there is no such reading, and the output is read here.
    generator_output read = i < read_early_.size() && read_early_[i].valid()
                                ? read_early_[i].get()
                                : read_output(w.name, w.directory, w.settings, outcomes[i],
                                              w.working_directory, w.xml_output);
    done_.push_back({key{w.settings, w.text},
                     {w.directory, judge_output(std::move(read), by, has_structure, clock),
                      i < finished.size() ? finished[i].seconds : 0}});
  }
  // The pending pointers lead into the caller's batch, which may be gone after this call.
  pending_.clear();
  pending_wanted_.clear();
  read_early_.clear();
  std::vector<done> results;
  // Each wanted run is in done_ by now, either from before or from the loop above, so find does
  // not return null.
  for (const wanted& w : batch) results.push_back(*find(w));
  return results;
}

// For the batches after the first. It judges by the truth that take was last given, so take must
// have been called before.
std::vector<runs::done> runs::run(const std::vector<wanted>& batch) {
  pending_wanted_.clear();
  pending_ = fresh(batch, pending_wanted_);
  std::vector<processes::command> commands = doxygen_run::prepare(pending_, doxygen_);
  std::vector<processes::finished> finished = processes::run_all(
      commands, jobs_, [&](std::size_t n) { shown_.say("configurations run", n, commands.size()); });
  return take(batch, finished, *by_, has_structure_);
}

bool is_source(const fs::path& p) { return source_files::is_source(p); }

// The settings the configurations share. The readers depend on some of them: the functions come
// from the XML, the documented ones from the HTML, and DOT_CLEANUP = NO keeps the dot files, which
// would otherwise be deleted once drawn.
configuration::setting_map common_base(const fs::path& root, const std::vector<fs::path>& excluded) {
  std::string exclude;
  for (const fs::path& p : excluded) exclude += (exclude.empty() ? "" : ",") + p.string();
  configuration::setting_map base = {
      {"INPUT", root.string()},
      {"RECURSIVE", "YES"},
      {"FILE_PATTERNS", source_files::patterns()},
      {"HAVE_DOT", "YES"},
      {"CALL_GRAPH", "YES"},
      {"CALLER_GRAPH", "YES"},
      {"GENERATE_HTML", "YES"},
      {"GENERATE_XML", "YES"},
      {"GENERATE_LATEX", "NO"},
      {"DOT_CLEANUP", "NO"},
      {"QUIET", "YES"}};
  // EXCLUDE is set only where there is something to exclude.
  if (!exclude.empty()) base["EXCLUDE"] = exclude;
  return base;
}

// What the reader's threads share. The lock guards only `queue` and `closed`. `read` needs none:
// it gets its full size before the threads start, and each job writes only to its own index.
struct truth_reader::state {
  fs::path root;
  struct read_unit {
    truth::unit_files files;
    std::string error;  // where its call-graph file cannot be read
  };
  std::vector<read_unit> read;
  std::mutex lock;
  std::condition_variable wake;
  // An empty `summary` marks a unit that was compiled now, a filled one a unit from the cache;
  // work chooses by it.
  struct job {
    std::size_t index;
    truth_compile::unit unit;
    truth_cache::cache* cache = nullptr;
    std::string key, dependencies;
    std::string summary;  // where the unit came from the cache
  };
  std::deque<job> queue;
  bool closed = false;
  std::vector<std::thread> threads;

  // A unit from the cache: its call-graph file, and the rest as read before.
  void read_kept(std::size_t i, const truth_compile::unit& u, const std::string& summary) {
    truth::unit_files& f = read[i].files;
    f.directory = u.directory;
    // A summary that does not parse becomes the unit's error, and finish then lists the unit as
    // unreadable.
    if (!truth::read_summary(file_text(summary), f)) {
      read[i].error = summary + ": not what the cache keeps";
      return;
    }
    gcc_callgraph::read(file_text(u.callgraph), f.callgraph, read[i].error);
  }

  // What a unit's compile left, read, then kept in the cache where one is asked for.
  void read_and_keep(const job& j) {
    // The reading comes first, since the summary is made from what was read.
    read_one(j.index, j.unit);
    // Only a unit that compiled and was read without error is kept, so a failure is tried afresh
    // by the next run.
    if (!j.cache || !j.unit.compiled || !read[j.index].error.empty()) return;
    fs::path summary = fs::path(j.unit.callgraph).parent_path() / "unit.summary";
    // A summary that cannot be written costs only the cache entry; what was read of the unit
    // stays.
    if (!write_file(summary, truth::summary_of(read[j.index].files))) return;
    std::vector<std::string> inputs = truth_cache::dependencies(file_text(j.dependencies), j.unit.directory);
    fs::path callgraph(j.unit.callgraph);
    // Without a list of the files the unit read there is nothing to check an entry against later,
    // so none is kept.
    if (!inputs.empty())
      j.cache->keep(j.key, inputs,
                    {{callgraph.filename().string(), callgraph},
                     {"compiler.log", callgraph.parent_path() / "compiler.log"},
                     {"unit.summary", summary}});
    std::error_code failed;
    // The cache takes these files by their paths, so they can go only after keep.
    fs::remove(summary, failed);
    fs::remove(j.dependencies, failed);
  }

  // Each of the three readings fills different members of `f`, so they can run at once without a
  // lock.
  void read_one(std::size_t i, const truth_compile::unit& u) {
    if (!u.compiled) return;
    truth::unit_files& f = read[i].files;
    f.directory = u.directory;
    // The three files at once: the last unit to end is the largest, and the truth waits on it.
    std::future<void> dump = std::async(std::launch::async, [&] {
      std::string text = file_text(u.dump);
      f.references = gcc_ipa_dump::address_references(text);
      f.artificial = gcc_ipa_dump::artificial_functions(text);
    });
    std::future<void> preprocessed = std::async(std::launch::async, [&] {
      if (!u.preprocessed.empty())
        f.kept = preprocessed_lines::read(file_text(u.preprocessed), u.directory,
                                          [&](const std::string& file) { return under(file, root); });
    });
    bool read_callgraph = gcc_callgraph::read(file_text(u.callgraph), f.callgraph, read[i].error);
    // Both are waited for before any return, since they write to `f` and use `u` by reference.
    dump.get();
    preprocessed.get();
    // Where the call-graph file cannot be read, the dump and the preprocessed source stay on disk.
    if (!read_callgraph) return;
    // Read, the dump and the preprocessed source are of no more use, and large: gone before
    // they take the disk's time or room.
    std::error_code failed;
    fs::remove(u.dump, failed);
    if (!u.preprocessed.empty()) fs::remove(u.preprocessed, failed);
  }

  void work() {
    for (;;) {
      std::unique_lock<std::mutex> held(lock);
      wake.wait(held, [&] { return closed || !queue.empty(); });
      // The wait ends for a job or for closing, so an empty queue here means closed. While jobs
      // are left a closed reader works on, which is how closing still gets every unit read.
      if (queue.empty()) return;
      job j = std::move(queue.front());
      queue.pop_front();
      // The lock is given up before the reading, or the threads would read one unit at a time.
      held.unlock();
      if (j.summary.empty()) read_and_keep(j);
      else read_kept(j.index, j.unit, j.summary);
    }
  }

  // Lets the threads empty the queue and joins them. It can be called again: finish calls it, then
  // the destructor, which finds no threads left.
  void close() {
    {
      std::lock_guard<std::mutex> held(lock);
      closed = true;
    }
    // Every waiting thread has to see `closed`, so all are woken, not one.
    wake.notify_all();
    for (std::thread& t : threads) t.join();
    threads.clear();
  }
};

truth_reader::truth_reader(const fs::path& root, std::size_t units) : state_(new state) {
  state_->root = root;
  state_->read.resize(units);
  // A large project's call-graph files and dumps are hundreds of megabytes: one reader a
  // processor.
  std::size_t count = std::min<std::size_t>(units, static_cast<std::size_t>(processes::processors()));
  for (std::size_t t = 0; t < count; ++t) state_->threads.emplace_back([this] { state_->work(); });
}

// Needed even where finish was not called, as on an early exit: destroying a thread that has not
// been joined ends the program.
truth_reader::~truth_reader() { state_->close(); }

// Queues a compiled unit and returns at once. Without a cache the unit is read and nothing is
// kept.
void truth_reader::add(std::size_t index, const truth_compile::unit& u, truth_cache::cache* cache,
                       const std::string& key, const std::string& dependencies) {
  {
    std::lock_guard<std::mutex> held(state_->lock);
    state_->queue.push_back({index, u, cache, key, dependencies, ""});
  }
  state_->wake.notify_one();
}

void truth_reader::add_kept(std::size_t index, const truth_compile::unit& u, const std::string& summary) {
  {
    std::lock_guard<std::mutex> held(state_->lock);
    state_->queue.push_back({index, u, nullptr, "", "", summary});
  }
  state_->wake.notify_one();
}

// Waits for all readings, then sorts the units into those that failed, with their cause, and those
// the truth is built from. Call it once for each reader, after the last add: it closes the queue
// and moves the read data out. `units` must have the indexes given to add.
bool truth_reader::finish(const std::vector<truth_compile::unit>& units, judging& by,
                          std::vector<std::string>& not_compiled) {
  // From here on no thread writes to `read`, so it is used below without the lock.
  state_->close();
  const fs::path& root = state_->root;
  by.context.source_root = root.string();
  std::vector<truth::unit_files> unit_files;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const truth_compile::unit& u = units[i];
    std::string shown_file = paths::shown_path(u.file, root.string());
    if (!u.compiled) {
      not_compiled.push_back(shown_file + ": " + u.errors);
      std::string first = u.errors.substr(0, u.errors.find('\n'));
      by.context.files_not_judged[shown_file] = {call_judge::edge_cause::did_not_compile,
                                                 "did not compile (" + first + ")"};
    } else if (!state_->read[i].error.empty()) {
      not_compiled.push_back(shown_file + ": its call-graph file cannot be read: " + state_->read[i].error);
      by.context.files_not_judged[shown_file] = {call_judge::edge_cause::call_graph_unreadable,
                                                 "its call-graph file cannot be read"};
    } else {
      unit_files.push_back(std::move(state_->read[i].files));
    }
  }
  // With no readable unit `by.truth` is left as it was and false is returned; the causes noted
  // above stand.
  if (unit_files.empty()) return false;
  by.truth = truth::build(unit_files, root.string());
  // The sources the truth names, for the lines the generator may have read as calls.
  std::set<std::string> files;
  // A set, so a file that defines many functions is read once.
  for (const truth::function& f : by.truth.functions) files.insert(f.file);
  std::error_code failed;
  for (const std::string& file : files)
    if (fs::path p = paths::absolute_of(file, root.string()); fs::is_regular_file(p, failed)) {
      std::vector<std::string>& lines = by.context.sources[file];
      std::istringstream in(file_text(p.string()));
      for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
  return true;
}

// The same reading without a cache, for units whose compiles have all ended.
bool read_truth(const std::vector<truth_compile::unit>& units, const fs::path& root,
                judging& by, std::vector<std::string>& not_compiled) {
  truth_reader reader(root, units.size());
  for (std::size_t i = 0; i < units.size(); ++i) reader.add(i, units[i]);
  return reader.finish(units, by, not_compiled);
}

// Replaces the file names the generator wrote by the files they stand for, in `read` itself.
// Returns the written names that could not be led back to one file. `written`, where given, gets
// the generator's name for each file.
std::set<std::string> read_back_names(const generator_input::file_names& names,
                                      callgraph_xml::functions& read,
                                      std::map<std::string, std::string>* written) {
  std::set<std::string> shared;
  // A friend whose file is not found keeps the name it had and is not reported.
  for (callgraph_xml::function& f : read.friends)
    if (std::string file = names.file_of(f.file); !file.empty()) f.file = file;
  for (callgraph_xml::function& f : read.list) {
    std::string file = names.file_of(f.file);
    if (file.empty()) {
      shared.insert(f.file);
      continue;
    }
    // This must come before the assignment below, which overwrites the generator's name. The first
    // name for a file stays.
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
      // The first equals sign divides pattern from filter, so the filter may contain more:
      // "*.f90=fix --a=b" gives "fix --a=b" for x.f90. An entry without one is passed over.
      std::size_t equals = p.find('=');
      if (equals == std::string::npos) continue;
      std::string pattern = p.substr(0, equals);
      // A pattern may be meant for the file's name or for its whole path, so both are tried.
      if (fnmatch(pattern.c_str(), file.filename().c_str(), 0) == 0 ||
          fnmatch(pattern.c_str(), file.c_str(), 0) == 0)
        return p.substr(equals + 1);
    }
  return doxyfile_settings::first(settings, "INPUT_FILTER");
}

// A last newline makes no extra line: "a\nb" and "a\nb\n" both give two lines, so that difference
// alone does not count as a change by the filter.
std::vector<std::string> lines_in(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

// The generator gives line numbers of the filtered text, while the truth has those of the file.
// This runs each filter again, maps the lines and corrects `read` in place; it returns remarks for
// the report. The names must have been read back before, as the filters need the real files.
std::vector<std::string> read_back_filtered_lines(const doxyfile_settings::values& settings,
                                                  const fs::path& run_in, const fs::path& work,
                                                  callgraph_xml::functions& read) {
  std::map<std::string, std::string> filter;  // file -> its filter
  // Each file is looked up once. A name that is not absolute was not led back to a file, so there
  // is nothing to run a filter on.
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
    // The file is passed as the shell's $1 and not pasted into the command, so blanks or quotes in
    // its name stay as they are. The "sh" before it fills $0.
    commands.push_back({{"sh", "-c", command + " \"$1\" 2>/dev/null", "sh", file}, run_in.string(),
                        (work / std::to_string(files.size())).string(), "", {}});
  }
  std::vector<processes::finished> ran = processes::run_all(commands, processes::processors());
  std::map<std::string, std::vector<int>> mapped;
  std::vector<std::string> failing;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string filtered = file_text(commands[i].output);
    // A filter that failed gets no mapping, so that file's lines stay as the generator gave them.
    if (!ran[i].ran) failing.push_back(files[i]);
    std::vector<std::string> original = lines_in(file_text(files[i]));
    std::vector<std::string> lines = lines_in(filtered);
    // A filter that changed nothing needs no mapping and is not mentioned in the remarks.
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
      // Start and end are mapped separately, so the end is held at or after the start, which must
      // be mapped first.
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

// For callers that need only the functions: names are read back, but those that stay unclear are
// not reported, and filtered lines are not corrected.
callgraph_xml::functions read_functions(const fs::path& xml, const fs::path& run_in) {
  callgraph_xml::settings used = callgraph_xml::read_settings(xml.string());
  generator_input::output_layout layout = generator_input::layout_of(used.values, run_in);
  callgraph_xml::functions functions = callgraph_xml::read_directory(xml.string(), layout.extension);
  read_back_names(layout.names, functions);
  return functions;
}

// Reads one run's output without the truth, and changes nothing outside its own folder and result,
// so it can run on a thread of its own. Any failure ends in row.ran being false with the reason in
// row.not_run.
generator_output read_output(const std::string& name, const fs::path& directory,
                             const configuration::setting_map& asked, const doxygen_run::outcome& run,
                             const std::string& run_in, const std::string& xml_output) {
  clock_type::time_point start = clock_type::now();
  generator_output out;
  report::row& row = out.row;
  row.configuration = name;
  row.ran = run.ran;
  row.not_run = run.not_run;
  // The log is read for a failed run too, since its errors explain the failure.
  out.log = doxygen_run::log_of(directory.string());
  const std::string& log = out.log;
  row.generator_errors = doxygen_run::error_lines(log);
  row.generator_warnings = doxygen_run::warning_lines(log);
  row.generator_said = doxygen_run::first_complaints(log, 3);
  if (row.ran) {
    // Normalised because `xml_output` may lead out of the run's folder by "..".
    std::string xml = (directory / xml_output).lexically_normal().string();
    callgraph_xml::settings used = callgraph_xml::read_settings(xml);
    generator_input::output_layout layout =
        generator_input::layout_of(used.values, run_in.empty() ? directory : fs::path(run_in));
    row.html_folder = layout.html.lexically_relative(directory).generic_string();
    // The graphs and the XML are apart: both at once.
    std::future<dot_graph::directory> graphs = std::async(std::launch::async, [&] {
      return dot_graph::read_directory(layout.html.string(), layout.extension);
    });
    out.functions = callgraph_xml::read_directory(xml, layout.extension);
    out.graphs = graphs.get();
    // Names come before lines: the filters below are chosen and run by the real file names.
    for (const std::string& name : read_back_names(layout.names, out.functions, &row.names_written)) {
      auto under = layout.names.shared().find(name);
      row.names_shared.push_back(
          {name, under == layout.names.shared().end() ? std::vector<std::string>{} : under->second});
    }
    row.reading_notes = read_back_filtered_lines(used.values, run_in.empty() ? directory : fs::path(run_in),
                                                 directory / ".filtered", out.functions);

    // The settings come first, since the places of the graphs and the functions were worked out
    // from them.
    std::string error = !used.error.empty()         ? used.error
                        : !out.graphs.error.empty() ? out.graphs.error
                                                    : out.functions.error;
    if (!error.empty()) {
      row.ran = false;
      row.not_run = "its output cannot be read: " + error;
    } else if (configuration::refusal refused =
                   configuration::setting_not_taken(asked, used.values);
               !refused.setting.empty()) {
      // The generator ran, but not with the setting that was asked for, so its graphs would be
      // credited to the wrong configuration. The run is taken as not done.
      row.ran = false;
      row.not_run = refused.why;
      std::vector<std::string> said = doxygen_run::lines_mentioning(log, refused.setting);
      if (!said.empty()) row.not_run += " (it says: " + said.front() + ")";
    } else {
      out.documented = html_pages::documented(layout.html.string(), out.functions.list);
      row.changed_settings = used.changed;
      row.macros = out.functions.macros;
    }
  }
  out.seconds = seconds_since(start);
  return out;
}

// Judges what read_output read, and adds both stages' time and memory to `clock`. It takes the
// output by value because it clears the graphs of a failed run and moves the row out.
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
                                 doxygen_run::skipped_graphs(read.log));
  if (row.ran) {
    // Gathers the files under each shared name, with paths shortened as the truth has them, so the
    // judge can tell which functions cannot be told apart.
    std::map<std::string, std::vector<std::string>> shared;
    for (const report::row::shared_name& n : row.names_shared)
      for (const std::string& file : n.files)
        shared[n.name].push_back(paths::shown_path(file, by.context.source_root));
    row.calls = call_judge::judge(read.graphs.graphs, read.documented, by.truth, by.context,
                                  {read.functions.macros, shared, read.functions.friends});
  }
  clock.judging += seconds_since(start);
  clock.judging_memory = own_peak_memory_kib();
  // `row` is a reference into `read`, so a plain return would copy it.
  return std::move(row);
}

report::row read_run(const std::string& name, const fs::path& directory,
                     const configuration::setting_map& asked, const doxygen_run::outcome& run,
                     const judging& by, bool has_structure, stage_clock& clock,
                     const std::string& run_in, const std::string& xml_output) {
  return judge_output(read_output(name, directory, asked, run, run_in, xml_output), by,
                      has_structure, clock);
}

// Makes a compile entry for each unit of each case. `case_of` runs parallel to the result: a case
// with two units followed by one with a single unit gives 0, 0, 1.
std::vector<compile_database::entry> case_entries(const suite_cases::suite& cases,
                                                  std::vector<std::size_t>& case_of) {
  std::vector<compile_database::entry> entries;
  for (std::size_t i = 0; i < cases.cases.size(); ++i)
    for (const std::string& unit : cases.cases[i].units) {
      // Only the ending .c, in lower case, means C; every other unit is compiled as C++20.
      bool c = fs::path(unit).extension() == ".c";
      entries.push_back({cases.cases[i].directory, unit,
                         {c ? "gcc" : "g++", c ? "-std=c17" : "-std=c++20",
                          "-I" + cases.cases[i].directory, "-c", unit}});
      case_of.push_back(i);
    }
  return entries;
}

}  // namespace audit
