// A unit's own sources under the source root, for cutting a fault down: the files it reads (as
// GCC lists them, -M), and the unit made one file with the project's headers written into it where
// it includes them, so that a reducer can cut it as one.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/step.h"
#include "readers/compile_database.h"

namespace unit_sources {

// The files under `root` that `e` reads, its own first, into `files`; why not, where GCC cannot
// list them.
step::status files_read(const compile_database::entry& e, const std::filesystem::path& root,
                           std::vector<std::string>& files);

// An entry's `options` (compiled in `directory`) with each include folder under `root` given
// relative to the root: for the unit's files copied with their paths under the root, and
// compiled where the copy's root is.
std::vector<std::string> options_under(const std::vector<std::string>& options, const std::string& directory,
                                       const std::filesystem::path& root);

// `e`'s source with each header under `root` that it includes, by its include folders, written
// in place of its #include, once: the first time it is included (later ones are left out, as
// their guards would). Headers outside the root stay #includes. Each header of `apart` (by its
// absolute path) stays a file of its own, in `apart_texts` by its file name, and is included by
// that name; the project's headers it includes are written into the unit just before it. The
// #includes of the files of `left_out` (absolute) go, with what those files would have brought:
// of a unity unit, the sources but one.
std::string one_file(const compile_database::entry& e, const std::filesystem::path& root,
                     const std::set<std::string>& apart = {},
                     std::map<std::string, std::string>* apart_texts = nullptr,
                     const std::set<std::string>& left_out = {});

// `text` without the #include lines that may name the file at `path` (its path, or the end of it).
std::string without_includes_of(const std::string& text, const std::string& path);

// Each of `paths` (relative) named in one folder, as C-Vise cuts files: its file name, or with as
// many of its folders before it as tell it from the others ("custom-port.h" beside
// "internal-port.h"). Name -> path.
std::map<std::string, std::string> names_in_one_folder(const std::vector<std::string>& paths);

// The lines of `text` that hold anything but blanks.
std::size_t lines_of_code(const std::string& text);

}  // namespace unit_sources
