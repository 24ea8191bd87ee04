// The files the generator is given by a configuration, as it picks them: INPUT's files and
// folders (recursive where RECURSIVE says so), the folders' files that match FILE_PATTERNS, less
// EXCLUDE's files and folders and the paths that match EXCLUDE_PATTERNS (each matched against a
// file's name and its whole path). Relative paths are taken from the folder the generator runs
// in. The settings are the generator's in full: its defaults where the file has none.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/step.h"
#include "readers/doxyfile_settings.h"

namespace generator_input {

// The files the generator reads, absolute and normal; or why none: INPUT is empty or names
// nothing there is.
step::result<std::set<std::string>> files_given(const doxyfile_settings::values& settings,
                                                const std::filesystem::path& run_in);

// The names the generator writes for the files it reads (its XML's `location file=`), read back
// to the files. It strips the longest STRIP_FROM_PATH prefix from a file's absolute path, as
// text and whatever the case; a blank STRIP_FROM_PATH is the folder it runs in, a relative one
// is taken from there where it is a folder. FULL_PATH_NAMES changes only its pages' titles.
class file_names {
 public:
  file_names() = default;  // every name is a file's absolute path
  file_names(const doxyfile_settings::values& settings, const std::filesystem::path& run_in,
             const std::set<std::string>& files);

  // The file a name stands for, absolute and normal; empty where several come out under it.
  // A name none of the files was given comes back to the one file whose path ends in it, else
  // as it is, taken from the folder the generator runs in.
  std::string file_of(const std::string& written) const;

  // The name each of two or more files come out under, with those files.
  const std::map<std::string, std::vector<std::string>>& shared() const { return shared_; }

 private:
  std::filesystem::path run_in_;
  std::map<std::string, std::string> file_of_;
  std::map<std::string, std::vector<std::string>> shared_;
  std::vector<std::string> files_;
};

// Where a finished run's HTML is and how it names its pages and files, as the settings it ran
// with say (its Doxyfile.xml).
struct output_layout {
  std::filesystem::path html;          // OUTPUT_DIRECTORY's HTML_OUTPUT
  std::string extension = ".html";     // HTML_FILE_EXTENSION
  file_names names;                    // of the files it read
};
output_layout layout_of(const doxyfile_settings::values& settings, const std::filesystem::path& run_in);

// The name the generator writes for `file` (absolute) under STRIP_FROM_PATH `prefixes`, run in
// `run_in`.
std::string name_written(const std::string& file, const std::vector<std::string>& prefixes,
                         const std::filesystem::path& run_in);

}  // namespace generator_input
