/*
 * Turns compile databases into the project the audit judges, and prepares what the generator and
 * libclang are told of it. read_project comes first, as the root and entries it gives feed the
 * other steps on a project. Those steps walk the root for sources and headers no entry names, and
 * move a C++ standard out of configurations that would force it on C units.
 * give_c_units_a_c_standard only points configurations at database folders:
 * write_standards_database has to fill each folder it returns before the generator runs with them.
 * The case suite takes a path of its own, its entries built from the cases alone.
 */
#include "audit/project_input.h"

#include <algorithm>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/atomic_file.h"
#include "base/paths.h"
#include "base/source_files.h"
#include "runs/truth_compile.h"

namespace audit {

namespace fs = std::filesystem;

using paths::under;

namespace {

// The deepest folder that holds every file of the entries.
fs::path common_folder(const std::vector<compile_database::entry>& entries) {
  // Starts at the first file's folder and climbs until each entry's file lies under it:
  // /p/src/a.cpp and /p/lib/b.cpp start at /p/src and end at /p. The test against the root path
  // ends the climb where nothing is shared, since the parent of "/" is "/" again.
  fs::path common = fs::path(entries.front().file).parent_path();
  for (const compile_database::entry& e : entries)
    while (!under(fs::path(e.file), common) && common != common.root_path())
      common = common.parent_path();
  return common;
}

}  // namespace


// The entries of all databases are joined before the root is chosen, so a root that was not asked
// for spans them all. One database that cannot be read fails the whole project rather than leaving
// its units out.
step::result<project> read_project(const std::vector<std::string>& databases, const std::string& source_root) {
  project p;
  std::error_code failed;
  std::vector<compile_database::entry> entries;
  for (const std::string& path : databases) {
    step::result<compile_database::database> d = compile_database::read(path);
    if (!d) return d.state();
    entries.insert(entries.end(), d->entries.begin(), d->entries.end());
    p.database_folders.push_back(fs::absolute(path, failed).parent_path().lexically_normal());
  }
  if (source_root.empty()) {
    p.root = common_folder(entries);
  } else {
    p.root = fs::absolute(source_root, failed).lexically_normal();
    // "/p/src/" keeps its last slash when normalised and so has no filename; its parent path is
    // then "/p/src", the same folder without the slash.
    if (!p.root.has_filename()) p.root = p.root.parent_path();
    if (!fs::is_directory(p.root, failed)) return step::status::failed(source_root + ": no such folder");
  }
  // Links are resolved in a given root and a found one alike, before any entry is compared with
  // it.
  p.root = fs::weakly_canonical(p.root, failed);
  // Keyed by file and arguments together, so that a file whose entries differ in their arguments
  // stays as several units.
  std::set<std::pair<std::string, std::vector<std::string>>> seen;
  for (const compile_database::entry& e : entries) {
    if (!under(fs::path(e.file), p.root)) continue;
    // Entries outside the root were dropped without a word just above; a file missing inside it is
    // recorded, for the report to name.
    if (!fs::exists(e.file, failed)) {
      p.skipped_entries.push_back(paths::shown_path(e.file, p.root.string()));
      continue;
    }
    // The same file compiled the same way twice (two targets of one build) is one unit.
    if (seen.insert({e.file, truth_compile::arguments_for(e, "")}).second) p.entries.push_back(e);
  }
  // Nothing to judge is a failure with two causes, told apart by whether any entry under the root
  // was skipped as gone.
  if (p.entries.empty())
    return step::status::failed(p.skipped_entries.empty()
                                    ? "no file of the compile database is under " + p.root.string()
                                    : "every file of the compile database under " + p.root.string() + " is gone");
  return p;
}

std::vector<fs::path> excluded_folders(const project& p, const fs::path& out) {
  // Only folders inside the root matter here: the walk for sources and the generator's INPUT both
  // start at the root.
  std::vector<fs::path> excluded;
  for (const fs::path& folder : p.database_folders)
    if (under(folder, p.root)) excluded.push_back(folder);
  if (under(out, p.root)) excluded.push_back(out);
  return excluded;
}

void note_sources_not_compiled(const project& p, const std::vector<fs::path>& excluded,
                               judging& by, std::vector<std::string>& files) {
  // Needs by.truth to be read already. A source that another unit includes, say b.cpp pulled in by
  // all.cpp, has its functions in the truth under its own name, so it is not reported though no
  // entry names it.
  std::set<std::string> defining;
  for (const truth::function& f : by.truth.functions) defining.insert(f.file);
  std::set<std::string> entry_files;
  for (const compile_database::entry& e : p.entries) entry_files.insert(e.file);
  std::error_code failed;
  // The error code keeps the walk from throwing: a folder that cannot be listed for lack of
  // permission is passed over, and another error in advancing ends the walk with what was found so
  // far.
  for (fs::recursive_directory_iterator it(p.root, fs::directory_options::skip_permission_denied, failed), end;
       !failed && it != end; it.increment(failed)) {
    // An excluded folder is matched by its exact path, and its recursion is switched off before
    // the step on, or the walk would go down into it.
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
  // Directory order is unspecified; sorting gives the same list on every run.
  std::sort(files.begin(), files.end());
}


namespace {

// "-std=c++20" where `options` tell libclang a C++ standard; empty where they do not.
std::string cxx_standard_in(const std::string& options) {
  // "-Wall -std=gnu++20" gives "-std=gnu++20"; "-std=c17" has neither prefix and gives nothing,
  // which leaves the configuration as it is.
  std::istringstream words(options);
  for (std::string w; words >> w;)
    if (w.rfind("-std=c++", 0) == 0 || w.rfind("-std=gnu++", 0) == 0) return w;
  return "";
}

bool is_header(const fs::path& p) { return source_files::is_header(p); }

}  // namespace

std::vector<std::pair<fs::path, std::string>> give_c_units_a_c_standard(
    const project& p, std::vector<configuration::configuration>& all, const fs::path& folder,
    std::vector<std::string>& notes) {
  std::vector<std::pair<fs::path, std::string>> databases;
  // A project of C++ units alone can keep its one standard for all, so no configuration is
  // touched.
  if (std::none_of(p.entries.begin(), p.entries.end(), truth_compile::is_c_unit)) return databases;
  for (configuration::configuration& c : all) {
    auto options = c.settings.find("CLANG_OPTIONS");
    if (options == c.settings.end()) continue;
    std::string standard = cxx_standard_in(options->second);
    if (standard.empty()) continue;
    // The erase ends the iterator, so the standard was copied out of the setting first.
    c.settings.erase(options);
    // Dropping the five characters of "-std=" names the folder by the standard: "-std=c++20" gives
    // FOLDER/c++20. Configurations with the same standard thus share one database, which is listed
    // once below.
    fs::path database = folder / standard.substr(5);
    c.settings["CLANG_DATABASE_PATH"] = database.string();
    if (std::find(databases.begin(), databases.end(), std::make_pair(database, standard)) == databases.end())
      databases.emplace_back(database, standard);
    notes.push_back(c.name + ": the project has C units, which " + standard + " would make libclang "
                    "read as C++: each unit is given its own standard instead (" + standard +
                    " for C++, C17 for C, where it has none) by a compile database in " +
                    (folder / standard.substr(5)).string());
  }
  return databases;
}

step::status write_standards_database(const project& p, const fs::path& folder,
                                         const std::string& cxx_standard) {
  // The first pass learns the project's languages, the first entry of each and the files named;
  // the second writes the entries, which need the answer for the headers.
  nlohmann::json entries = nlohmann::json::array();
  bool has_cxx = false;
  const compile_database::entry* first[2] = {nullptr, nullptr};  // of C, of C++
  std::set<std::string> files;
  for (const compile_database::entry& e : p.entries) {
    bool c = truth_compile::is_c_unit(e);
    has_cxx |= !c;
    if (!first[c ? 0 : 1]) first[c ? 0 : 1] = &e;
    files.insert(e.file);
  }
  auto arguments = [&](const compile_database::entry& e, bool c, const std::string& file,
                       bool header) {
    std::vector<std::string> a = {c ? "clang" : "clang++"};
    bool standard = false;
    for (const std::string& option : truth_compile::source_arguments(e)) {
      standard |= option.rfind("-std=", 0) == 0 || option.rfind("--std=", 0) == 0;
      a.push_back(option);
    }
    // A unit's own standard wins. A C unit with only -O2 gets -std=c17 added, a C++ one the
    // configuration's standard.
    if (!standard) a.push_back(c ? "-std=c17" : cxx_standard);
    if (header) {
      // -x holds only for files named after it, so it has to come before the file.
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
  // A header borrows the directory and options of the model unit, and is skipped where an entry
  // already names it. Without entries there is no model and the walk does not start.
  std::error_code failed;
  for (fs::recursive_directory_iterator it(p.root, fs::directory_options::skip_permission_denied, failed), end;
       model && !failed && it != end; it.increment(failed))
    if (it->is_regular_file(failed) && is_header(it->path()) && !files.count(it->path().string()))
      entries.push_back({{"directory", model->directory},
                         {"file", it->path().string()},
                         {"arguments", arguments(*model, !has_cxx, it->path().string(), true)}});
  // An existing folder is no failure, and this call sets the error code afresh.
  fs::create_directories(folder, failed);
  if (failed) return step::status::failed("cannot make " + folder.string() + ": " + failed.message());
  // libclang looks for exactly this file name in the folder it is given.
  return atomic_file::write(folder / "compile_commands.json", entries.dump(1) + "\n");
}


bool is_source(const fs::path& p) { return source_files::is_source(p); }


configuration::setting_map common_base(const fs::path& root, const std::vector<fs::path>& excluded) {
  std::string exclude;
  // Joined by commas without a leading one: "/p/build,/p/out".
  for (const fs::path& p : excluded) exclude += (exclude.empty() ? "" : ",") + p.string();
  // The generator draws call and caller graphs only with HAVE_DOT on, so the three settings belong
  // together.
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
      // Its log says which graph it draws, of how many: the progress line reads it there.
      {"QUIET", "NO"}};
  if (!exclude.empty()) base["EXCLUDE"] = exclude;
  return base;
}


std::vector<compile_database::entry> case_entries(const suite_cases::suite& cases,
                                                  std::vector<std::size_t>& case_of) {
  std::vector<compile_database::entry> entries;
  // case_of grows in step with the entries: a first case of two units and a second of one append
  // 0, 0, 1. It has to come in empty for its positions to match.
  for (std::size_t i = 0; i < cases.cases.size(); ++i)
    for (const std::string& unit : cases.cases[i].units) {
      // The match is exact: ".c" alone is C, and any other extension, ".C" too, is compiled as
      // C++.
      bool c = fs::path(unit).extension() == ".c";
      entries.push_back({cases.cases[i].directory, unit,
                         {c ? "gcc" : "g++", c ? "-std=c17" : "-std=c++20",
                          "-I" + cases.cases[i].directory, "-c", unit}});
      case_of.push_back(i);
    }
  return entries;
}

}  // namespace audit
