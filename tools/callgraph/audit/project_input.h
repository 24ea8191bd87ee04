// A project as the audit is given it: its compile databases read into a source root and the
// entries under it, the folders the generator is not given, the sources no entry compiles, the
// settings under every configuration, and the case suite's units as a database would give them.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "audit/truth_reading.h"
#include "base/step.h"
#include "readers/compile_database.h"
#include "readers/configuration.h"
#include "readers/suite_cases.h"

namespace audit {

// A C or C++ source file, by its name.
bool is_source(const std::filesystem::path& p);

// The settings under every configuration: `root` as the generator's input (recursive, the C and
// C++ file patterns, `excluded` left out), the graphs on, HTML and XML out and no LaTeX, graph
// sources kept.
configuration::setting_map common_base(const std::filesystem::path& root,
                                       const std::vector<std::filesystem::path>& excluded);

// A project as its compile databases give it: the source root (as asked, or the deepest folder
// that holds every file) and the entries under it, each file compiled one way once.
struct project {
  std::filesystem::path root;
  std::vector<compile_database::entry> entries;
  std::vector<std::filesystem::path> database_folders;
  std::vector<std::string> skipped_entries;  // entries whose file is gone, as shown paths
};

// The project; or why there is nothing to judge.
step::result<project> read_project(const std::vector<std::string>& databases, const std::string& source_root);

// The folders under the project's root the generator is not given: the databases' folders and
// `out`, where they lie inside the root, but never the root itself.
std::vector<std::filesystem::path> excluded_folders(const project& p, const std::filesystem::path& out);

// The sources under the root that no entry compiles, into `files` (sorted) and the judge's
// files not judged.
void note_sources_not_compiled(const project& p, const std::vector<std::filesystem::path>& excluded,
                               judging& by, std::vector<std::string>& files);

// Where the project has C units, a configuration that tells libclang a C++ standard
// (CLANG_OPTIONS = -std=c++20) would give it to the C units too, which libclang then parses as
// C++: such a configuration is given the standards file by file instead, by a compile database
// written into `folder` (each unit its own standard, or that one for C++ and C17 for C; each
// header the language of the project's C++ units, where it has any). What was changed, in
// `notes`. Gives the databases to write: each folder with the C++ standard it tells.
std::vector<std::pair<std::filesystem::path, std::string>> give_c_units_a_c_standard(
    const project& p, std::vector<configuration::configuration>& all, const std::filesystem::path& folder,
    std::vector<std::string>& notes);

// Writes the compile database for libclang that give_c_units_a_c_standard names.
step::status write_standards_database(const project& p, const std::filesystem::path& folder,
                                         const std::string& cxx_standard);

// Every unit of every case as a compile database would give it (g++ -std=c++20, or gcc -std=c17
// for C, the case's folder on the include path); `case_of` gets each entry's case.
std::vector<compile_database::entry> case_entries(const suite_cases::suite& cases, std::vector<std::size_t>& case_of);

}  // namespace audit
