// Paths as every stage of the audit names them: whether one lies inside another, and a file as
// the report shows it. The bottom of the tool, so readers, runs, model and writers can all use it.
#pragma once

#include <filesystem>
#include <string>

namespace paths {

// A path as a compile names it, absolute and normal: a relative one is of the folder it ran in.
std::string absolute_in(const std::string& path, const std::string& directory);

// `path` lies inside `root` (not `root` itself); both compared as written, lexically.
bool under(const std::filesystem::path& path, const std::filesystem::path& root);

// A path as every table, the terminal and the page show it: relative to the source root
// ("upper.cpp" under the root src/); a path outside it as it is.
std::string shown_path(const std::string& absolute_path, const std::string& source_root);

// A path read from a file that may be joined under a folder of ours: relative, with no ".."
// among its parts, so that it names nothing outside it.
bool stays_inside(const std::string& relative);

// The file a shown path names, absolute.
std::filesystem::path absolute_of(const std::string& shown, const std::string& source_root);

// The folder the running program is in: bin/ where it is installed; empty where it cannot be told.
std::filesystem::path program_folder();

// A library of the tool's own: `installed` (relative to the prefix) under the prefix of the
// program's bin/, else `built`, where the build made it; empty where neither is a file.
std::string own_library(const std::string& installed, const std::string& built);

// `to` made the file `from` is, where `to` was or not: a second name for it where both are on
// one file system, a copy where not. For files neither side writes again once made (the truth
// cache's entries, the out folder's copies of them). False, with `failed` set, where neither
// works.
bool same_file_or_copy(const std::filesystem::path& from, const std::filesystem::path& to,
                       std::error_code& failed);

}  // namespace paths
