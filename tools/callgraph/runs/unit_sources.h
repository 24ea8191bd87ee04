// A unit's own sources under the source root, for cutting a fault down: the files it reads (as
// GCC lists them, -M), and the unit made one file with the project's headers written into it where
// it includes them, so that a reducer can cut it as one.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "readers/compile_database.h"

namespace unit_sources {

// The files under `root` that `e` reads, its own first; empty, with `error`, where GCC cannot
// list them.
std::vector<std::string> files_read(const compile_database::entry& e, const std::filesystem::path& root,
                                    std::string& error);

// `e`'s source with each header under `root` that it includes, by its include folders, written
// in place of its #include, once: the first time it is included (later ones are left out, as
// their guards would). Headers outside the root stay #includes.
std::string one_file(const compile_database::entry& e, const std::filesystem::path& root);

// The lines of `text` that hold anything but blanks.
std::size_t lines_of_code(const std::string& text);

}  // namespace unit_sources
