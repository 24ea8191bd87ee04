#include "model/generator_input.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace generator_input {

namespace {

namespace fs = std::filesystem;

std::vector<std::string> list(const doxyfile_settings::values& s, const std::string& name) {
  auto found = s.find(name);
  return found == s.end() ? std::vector<std::string>{} : found->second;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// As the generator matches a pattern: against the file's name or its whole path, whatever the
// case where CASE_SENSE_NAMES is NO.
bool matches_any(const std::vector<std::string>& patterns, const fs::path& file, bool any_case) {
  std::string name = file.filename().string(), path = file.string();
  if (any_case) name = lower(name), path = lower(path);
  for (std::string p : patterns) {
    if (any_case) p = lower(p);
    if (fnmatch(p.c_str(), name.c_str(), 0) == 0 || fnmatch(p.c_str(), path.c_str(), 0) == 0)
      return true;
  }
  // An empty list matches nothing: without EXCLUDE_PATTERNS no path is left out by pattern, and
  // without FILE_PATTERNS a folder gives no files.
  return false;
}

}  // namespace

step::result<std::set<std::string>> files_given(const doxyfile_settings::values& settings, const fs::path& run_in) {
  std::set<std::string> result;
  auto absolute = [&](const std::string& p) {
    fs::path path(p);
    return (path.is_absolute() ? path : run_in / path).lexically_normal();
  };
  std::vector<std::string> inputs = list(settings, "INPUT");
  if (inputs.empty()) return step::status::failed("INPUT is empty");
  // An extension EXTENSION_MAPPING maps is read only where FILE_PATTERNS matches it, as the
  // generator reads it.
  std::vector<std::string> patterns = list(settings, "FILE_PATTERNS");
  bool any_case = doxyfile_settings::first(settings, "CASE_SENSE_NAMES", "YES") == "NO";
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
    return matches_any(excluded_patterns, p, any_case);
  };
  std::error_code failed;
  bool any = false;
  for (const std::string& given : inputs) {
    fs::path p = absolute(given);
    if (fs::is_regular_file(p, failed)) {
      any = true;
      if (!left_out(p)) result.insert(p.string());
      continue;
    }
    if (!fs::is_directory(p, failed)) continue;
    any = true;
    if (left_out(p)) continue;
    auto take = [&](const fs::directory_entry& entry) {
      fs::path file = entry.path().lexically_normal();
      if (no_symlinks && entry.is_symlink(failed)) return false;
      if (left_out(file)) return false;
      if (entry.is_regular_file(failed) && matches_any(patterns, file, any_case))
        result.insert(file.string());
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
  if (!any) return step::status::failed("INPUT names nothing there is");
  return result;
}

std::string name_written(const std::string& file, const std::vector<std::string>& prefixes,
                         const fs::path& run_in) {
  std::vector<std::string> strip = prefixes;
  if (strip.empty()) strip.push_back(run_in.string() + "/");
  std::string longest;
  std::string file_case = lower(file);
  for (std::string prefix : strip) {
    std::replace(prefix.begin(), prefix.end(), '\\', '/');
    if (prefix.empty()) continue;
    // A prefix with a slash at both ends is used as it stands. Others are looked up on disk: "src"
    // run in /r becomes "/r/src/" if that is a folder, so the name left has no leading slash; if
    // not, it stays plain text.
    if (prefix.front() != '/' || prefix.back() != '/') {
      std::error_code failed;
      fs::path folder = fs::path(prefix).is_absolute() ? fs::path(prefix) : run_in / prefix;
      if (fs::is_directory(folder, failed)) {
        prefix = folder.lexically_normal().string();
        if (prefix.back() != '/') prefix += '/';
      }
    }
    // Lowering keeps the length, so the size found here also cuts the file's own spelling. With
    // /r/ and /r/src/ given in either order, /r/src/a.cpp becomes "a.cpp".
    if (prefix.size() > longest.size() && file_case.compare(0, prefix.size(), lower(prefix)) == 0)
      longest = prefix;
  }
  return file.substr(longest.size());
}

file_names::file_names(const doxyfile_settings::values& settings, const fs::path& run_in,
                       const std::set<std::string>& files)
    : run_in_(run_in), files_(files.begin(), files.end()) {
  std::vector<std::string> prefixes = list(settings, "STRIP_FROM_PATH");
  // Grouped first, because stripping can make names collide: with prefixes /r/a/ and /r/b/, both
  // /r/a/x.h and /r/b/x.h come out as "x.h", which must go to shared_ rather than to one of them.
  std::map<std::string, std::vector<std::string>> by_name;
  for (const std::string& f : files) by_name[name_written(f, prefixes, run_in)].push_back(f);
  for (auto& [name, under] : by_name) {
    if (under.size() == 1) file_of_[name] = under.front();
    else shared_[name] = under;
  }
}

std::string file_names::file_of(const std::string& written) const {
  if (auto found = file_of_.find(written); found != file_of_.end()) return found->second;
  if (shared_.count(written)) return "";
  fs::path path(written);
  if (path.is_absolute()) return path.lexically_normal().string();
  // The leading slash holds the match to whole path parts: "b.h" finds /r/x/b.h but not /r/x/ab.h.
  std::string ending = "/" + path.lexically_normal().generic_string();
  std::string only;
  for (const std::string& f : files_)
    if (f.size() > ending.size() && f.compare(f.size() - ending.size(), ending.size(), ending) == 0) {
      // A second file with this ending makes the name ambiguous, and empty is returned rather than
      // the first found.
      if (!only.empty()) return "";
      only = f;
    }
  return only.empty() ? (run_in_ / path).lexically_normal().string() : only;
}

output_layout layout_of(const doxyfile_settings::values& settings, const fs::path& run_in) {
  output_layout layout;
  auto folder = [&](const std::string& setting, const std::string& otherwise) {
    fs::path p(doxyfile_settings::first(settings, setting, otherwise));
    return p.is_absolute() ? p : run_in / p;
  };
  fs::path output = folder("OUTPUT_DIRECTORY", ".");
  fs::path html(doxyfile_settings::first(settings, "HTML_OUTPUT", "html"));
  layout.html = (html.is_absolute() ? html : output / html).lexically_normal();
  layout.extension = doxyfile_settings::first(settings, "HTML_FILE_EXTENSION", ".html");
  // Where INPUT names nothing, every name the run writes is read as an absolute path.
  layout.names = file_names(settings, run_in, *files_given(settings, run_in));
  return layout;
}

}  // namespace generator_input
