// Reader of the case suite's folder: each case a folder of its own under its category's,
// `<suite>/<category>/<case>/`, holding a tiny C or C++ project whose first line says what it
// shows. A new folder is a new case: nothing lists them.
#pragma once

#include <string>
#include <vector>

#include "base/step.h"

namespace suite_cases {

struct case_folder {
  std::string category, name;
  std::string directory;            // absolute
  std::vector<std::string> files;   // every file of the case, by name, sorted
  std::vector<std::string> units;   // the C and C++ source files among them, absolute
  std::string shows;                // what it shows: the first line of text of its opening
                                    // comment, without comment marks and the generator's markup
};

struct suite {
  std::vector<case_folder> cases;  // by category, then name
};

// The cases under `directory`; a folder that is not there, cannot be listed or holds no case is
// an error.
step::result<suite> read(const std::string& directory);

// The title of a case from its first unit: the first line of text of the comment that opens
// it, such as "// Shows: ..." or a line after "/** \file".
std::string title_of(const std::string& source);

}  // namespace suite_cases
