#include "model/generator_input.h"

#include <fnmatch.h>

#include <vector>

namespace generator_input {

namespace {

namespace fs = std::filesystem;

std::vector<std::string> list(const doxyfile_settings::values& s, const std::string& name) {
  auto found = s.find(name);
  return found == s.end() ? std::vector<std::string>{} : found->second;
}

// As the generator matches a pattern: against the file's name or its whole path.
bool matches_any(const std::vector<std::string>& patterns, const fs::path& file) {
  std::string name = file.filename().string(), path = file.string();
  for (const std::string& p : patterns)
    if (fnmatch(p.c_str(), name.c_str(), 0) == 0 || fnmatch(p.c_str(), path.c_str(), 0) == 0)
      return true;
  return false;
}

}  // namespace

input files_given(const doxyfile_settings::values& settings, const fs::path& run_in) {
  input result;
  auto absolute = [&](const std::string& p) {
    fs::path path(p);
    return (path.is_absolute() ? path : run_in / path).lexically_normal();
  };
  std::vector<std::string> inputs = list(settings, "INPUT");
  if (inputs.empty()) {
    result.error = "INPUT is empty";
    return result;
  }
  std::vector<std::string> patterns = list(settings, "FILE_PATTERNS");
  std::vector<fs::path> excluded;
  for (const std::string& e : list(settings, "EXCLUDE")) excluded.push_back(absolute(e));
  std::vector<std::string> excluded_patterns = list(settings, "EXCLUDE_PATTERNS");
  bool recursive = doxyfile_settings::first(settings, "RECURSIVE", "NO") == "YES";
  bool no_symlinks = doxyfile_settings::first(settings, "EXCLUDE_SYMLINKS", "NO") == "YES";
  auto left_out = [&](const fs::path& p) {
    for (const fs::path& e : excluded) {
      fs::path relative = p.lexically_relative(e);
      if (!relative.empty() && *relative.begin() != "..") return true;
    }
    return matches_any(excluded_patterns, p);
  };
  std::error_code failed;
  bool any = false;
  for (const std::string& given : inputs) {
    fs::path p = absolute(given);
    if (fs::is_regular_file(p, failed)) {
      any = true;
      if (!left_out(p)) result.files.insert(p.string());
      continue;
    }
    if (!fs::is_directory(p, failed)) continue;
    any = true;
    if (left_out(p)) continue;
    auto take = [&](const fs::directory_entry& entry) {
      fs::path file = entry.path().lexically_normal();
      if (no_symlinks && entry.is_symlink(failed)) return false;
      if (left_out(file)) return false;
      if (entry.is_regular_file(failed) && matches_any(patterns, file))
        result.files.insert(file.string());
      return true;
    };
    if (recursive) {
      for (fs::recursive_directory_iterator it(p, fs::directory_options::skip_permission_denied, failed), end;
           !failed && it != end; it.increment(failed))
        if (!take(*it) && it->is_directory(failed)) it.disable_recursion_pending();
    } else {
      for (fs::directory_iterator it(p, failed), end; !failed && it != end; it.increment(failed))
        take(*it);
    }
  }
  if (!any) result.error = "INPUT names nothing there is";
  return result;
}

}  // namespace generator_input
