// Reader of a compile database (compile_commands.json, as CMake, Meson or bear write it): for each
// unit, the folder its compiler ran in, its source file and the compiler's arguments.
#pragma once

#include <string>
#include <vector>

#include "base/step.h"

namespace compile_database {

struct entry {
  std::string directory;               // absolute; a relative one is taken from the database's
                                       // own folder
  std::string file;                    // absolute, normalised
  std::vector<std::string> arguments;  // the compiler first
};

struct database {
  std::vector<entry> entries;  // in the file's order
};

// Reads `path`. A database that is missing, unreadable, not JSON or holds no entry is an error.
step::result<database> read(const std::string& path);

// Parses a database's text; `path` only names it in errors.
step::result<database> parse(const std::string& text, const std::string& path);

// A command line split as a POSIX shell splits words: blanks, quotes and backslashes.
std::vector<std::string> split_command(const std::string& command);

}  // namespace compile_database
