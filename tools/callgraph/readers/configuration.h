// The generator's configurations as data: read from a small text file, each one a name and the
// settings it changes on top of another, so the whole matrix is edited in one place.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/step.h"

namespace configuration {

// A name that is also a folder's: plain words only (letters, digits, + - = _ .), never a path.
bool plain_name(const std::string& name);

// Setting name to value; a setting absent here keeps the generator's own default.
using setting_map = std::map<std::string, std::string>;

struct configuration {
  std::string name;
  std::string from;     // the configuration it starts from, "-" for the base
  std::string changes;  // what it changes, as written
  setting_map settings;  // the base and every change along its FROM chain, resolved
  // Non-empty for a "least-of" line: the settings whose smallest combination, on top of
  // `settings`, the runs are to find.
  std::vector<std::pair<std::string, std::string>> candidates;
};

// Reads the configurations file's text: its configurations in file order, or "LINE: what is
// wrong". `base` is put under every configuration.
step::result<std::vector<configuration>> read(const std::string& text, const setting_map& base);

// The settings in the generator's configuration-file syntax, one per line.
std::string doxyfile_text(const setting_map& s);

// Where the generator did not run with `asked`: the first setting it does not know or ran with
// another value (an option it was built without, a value it does not take). `used` holds each
// option's value or a list's items.
struct refusal {
  std::string setting;  // empty: every setting was taken
  std::string why;
};
refusal setting_not_taken(const setting_map& asked,
                          const std::map<std::string, std::vector<std::string>>& used);

}  // namespace configuration
