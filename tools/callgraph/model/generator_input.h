// The files the generator is given by a configuration, as it picks them: INPUT's files and
// folders (recursive where RECURSIVE says so), the folders' files that match FILE_PATTERNS, less
// EXCLUDE's files and folders and the paths that match EXCLUDE_PATTERNS (each matched against a
// file's name and its whole path). Relative paths are taken from the folder the generator runs
// in. The settings are the generator's in full: its defaults where the file has none.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "readers/doxyfile_settings.h"

namespace generator_input {

struct input {
  std::set<std::string> files;  // absolute and normal
  std::string error;            // where INPUT is empty or names nothing there is
};

input files_given(const doxyfile_settings::values& settings, const std::filesystem::path& run_in);

}  // namespace generator_input
