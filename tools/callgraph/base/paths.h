// Paths as every stage of the audit names them: whether one lies inside another, and a file as
// the report shows it. The bottom of the tool, so readers, runs, model and writers can all use it.
#pragma once

#include <filesystem>
#include <string>

namespace paths {

// `path` lies inside `root` (not `root` itself); both compared as written, lexically.
bool under(const std::filesystem::path& path, const std::filesystem::path& root);

// A path as the program's positions show it: relative to the source root's parent folder
// ("src/upper.cpp" under the root src/); a path outside it as it is.
std::string shown_path(const std::string& absolute_path, const std::string& source_root);

// A shown path ("src/upper.cpp") relative to the source root itself ("upper.cpp"); one outside
// the root as it is.
std::string root_relative(const std::string& shown, const std::string& source_root);

}  // namespace paths
