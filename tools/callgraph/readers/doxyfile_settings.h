// Reader of the generator's configuration-file syntax, as `doxygen -x` prints a user's
// configuration resolved (@INCLUDE, += and $(VARIABLE) already applied): each setting with its
// values, quotes and line continuations taken as the generator takes them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/step.h"

namespace doxyfile_settings {

// Setting name to its values, in the order they are given; a setting given twice keeps the last,
// one given with += adds to what it had.
using values = std::map<std::string, std::vector<std::string>>;

struct doxyfile {
  values settings;
  std::vector<std::string> order;  // the settings' names as they first appear
};

// The settings; where a line is none, why: "LINE: what is wrong".
step::result<doxyfile> read(const std::string& text);

// The environment variables that the lines setting `setting` in `text`, as written, name
// ("$(SRCDIR)" gives "SRCDIR"), each once, in order: the generator puts each one's value there.
std::vector<std::string> variables_of(const std::string& text, const std::string& setting);

// The first value of `name`, or `otherwise` where it has none.
std::string first(const values& v, const std::string& name, const std::string& otherwise = "");

// One value as the generator reads it back: quoted where it holds a blank, a comma, a quote or
// a backslash.
std::string quoted(const std::string& value);

}  // namespace doxyfile_settings
