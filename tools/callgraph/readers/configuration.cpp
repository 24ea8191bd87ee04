/*
 * Reads the configurations file, writes a configuration's settings out for the generator, and
 * compares what was asked with what the generator ran with. In reading, lines are first joined
 * into entries, then each entry is resolved against the ones above it, so a configuration can
 * start only from an earlier one. The first bad entry stops the read with its line number. Values
 * are held as single strings whose commas separate list items, and both the writer and the
 * comparison split them there.
 */
#include "readers/configuration.h"

#include "base/printable.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace configuration {

namespace {

std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// `line` is where the entry begins, so an error in a continuation line is reported at the entry's
// first line.
struct entry {
  int line;
  std::vector<std::string> words;  // NAME FROM CHANGE...
};

// Joins continuation lines onto their configuration and drops comments and blank lines.
std::vector<entry> entries_of(const std::string& text) {
  std::vector<entry> entries;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // A # cuts the line wherever it stands, even inside a value, so a value cannot contain one.
    std::string::size_type hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::vector<std::string> words = words_of(line);
    if (words.empty()) continue;
    // line[0] exists here, because a line without words has already been skipped.
    bool continues = line[0] == ' ' || line[0] == '\t';
    if (continues && !entries.empty()) {
      entries.back().words.insert(entries.back().words.end(), words.begin(), words.end());
    } else {
      entries.push_back({number, words});
      // An indented line with nothing above it gets an empty name, which makes read refuse it
      // rather than take its first word as a name.
      if (continues) entries.back().words.insert(entries.back().words.begin(), "");
    }
  }
  return entries;
}

bool valid_setting_name(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}


// One value in the generator's syntax: quoted where it holds more than a plain word.
std::string quoted(const std::string& value) {
  // The cast matters: isalnum is undefined for a negative char, which bytes outside ASCII can be.
  // A value such as "a b" fails the test because of its blank and gets quoted.
  bool plain = !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::string("_-+=./*:").find(c) != std::string::npos;
  });
  if (plain) return value;
  std::string text = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') text += '\\';
    text += c;
  }
  return text + "\"";
}

}  // namespace

// "." and ".." pass the character test but stand for existing folders, so they are ruled out by
// name.
bool plain_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '+' || c == '-' || c == '=' || c == '_' || c == '.';
         });
}

step::result<std::vector<configuration>> read(const std::string& text, const setting_map& base) {
  std::vector<configuration> result;
  auto fail = [](int line, const std::string& what) {
    return step::status::failed(std::to_string(line) + ": " + what);
  };

  for (const entry& e : entries_of(text)) {
    std::string written;
    for (const std::string& w : e.words) written += (written.empty() ? "" : " ") + w;
    written = printable::of(written);
    if (e.words.size() < 2 || e.words[0].empty())
      return fail(e.line, "a configuration needs a name and the one it starts from: " + written);
    const std::string& name = e.words[0];
    const std::string& from = e.words[1];
    if (!plain_name(name))
      return fail(e.line, "not a plain name: " + printable::of(name) +
                              " (letters, digits and + - = _ . only)");
    auto named = [&](const std::string& wanted) {
      return std::find_if(result.begin(), result.end(),
                          [&](const configuration& c) { return c.name == wanted; });
    };
    if (named(name) != result.end())
      return fail(e.line, "configuration " + name + " is named twice");

    // Starts from the base, which is what "-" means. For another FROM the settings are replaced by
    // the earlier configuration's, and those already contain the base.
    configuration c{name, from, "", base, {}};
    if (from != "-") {
      auto earlier = named(from);
      // Serves only to pick the message when FROM is unknown. If the other words look like
      // changes, FROM itself is blamed; if they do not, as in a line of prose, the whole line is
      // called no configuration.
      bool changes_well_formed = std::all_of(e.words.begin() + 2, e.words.end(), [](const std::string& w) {
        return w == "least-of" || (w.size() > 1 && w[0] == '-' && valid_setting_name(w.substr(1))) ||
               (w.find('=') != std::string::npos && valid_setting_name(w.substr(0, w.find('='))));
      });
      if (earlier == result.end() && !changes_well_formed)
        return fail(e.line, "not a configuration (NAME FROM SETTING=VALUE...): " + written);
      if (earlier == result.end())
        return fail(e.line, name + " starts from " + printable::of(from) +
                                ", which is no configuration defined above it");
      // A configuration with candidates has no final settings yet, so there is nothing fixed to
      // build on.
      if (!earlier->candidates.empty())
        return fail(e.line, name + " cannot start from " + from + ", whose settings the runs find");
      c.settings = earlier->settings;
    }

    bool searching = false;
    for (std::size_t i = 2; i < e.words.size(); ++i) {
      const std::string& change = e.words[i];
      c.changes += (c.changes.empty() ? "" : " ") + change;
      // Counts only directly after FROM. Further along, the word falls through to the
      // SETTING=VALUE test and is refused.
      if (change == "least-of" && i == 2) {
        searching = true;
        continue;
      }
      // Once searching, a removal is not taken here and fails the SETTING=VALUE test below, so
      // candidates can only add settings.
      if (change[0] == '-' && !searching) {
        std::string setting = change.substr(1);
        if (!valid_setting_name(setting)) return fail(e.line, "not a setting: " + printable::of(change));
        if (base.count(setting)) return fail(e.line, setting + " belongs to the common base");
        // Removing a setting that the FROM chain did not set does nothing and is no error.
        c.settings.erase(setting);
        continue;
      }
      std::string::size_type equals = change.find('=');
      if (equals == std::string::npos || !valid_setting_name(change.substr(0, equals)))
        return fail(e.line, "not SETTING=VALUE or -SETTING: " + printable::of(change));
      // Splits at the first equals sign, so "ALIASES=a=b" sets ALIASES to "a=b".
      std::string setting = change.substr(0, equals), value = change.substr(equals + 1);
      if (base.count(setting)) return fail(e.line, setting + " belongs to the common base");
      // Candidates stay out of `settings` and keep their written order; the same setting may be
      // listed with several values.
      if (searching) c.candidates.emplace_back(setting, value);
      else c.settings[setting] = value;
    }
    if (searching && c.candidates.empty())
      return fail(e.line, "least-of names no candidate settings");
    result.push_back(std::move(c));
  }
  if (result.empty()) return fail(0, "no configurations");
  return result;
}

std::string doxyfile_text(const setting_map& s) {
  std::string text;
  for (const auto& [name, value] : s) {
    text += name + " =";
    // A list's items are separated by commas here, by blanks there.
    std::istringstream items(value);
    // Empty items are dropped: a value of "x,,y" is written as "x y", and an empty value leaves
    // just "NAME =".
    for (std::string item; std::getline(items, item, ',');)
      if (!item.empty()) {
        text += ' ';
        text += quoted(item);
      }
    text += "\n";
  }
  return text;
}

refusal setting_not_taken(const setting_map& asked,
                          const std::map<std::string, std::vector<std::string>>& used) {
  // The map is walked in name order, so with several refused settings the alphabetically first is
  // reported.
  for (const auto& [name, value] : asked) {
    auto found = used.find(name);
    if (found == used.end()) return {name, "the generator does not know " + name};
    std::vector<std::string> items;
    std::istringstream in(value);
    for (std::string item; std::getline(in, item, ',');)
      if (!item.empty()) items.push_back(item);
    // An empty setting is the generator's default (ABBREVIATE_BRIEF = reads as its own list).
    if (items.empty() && value.empty()) continue;
    if (items.size() <= 1 && found->second.size() == 1 && found->second.front() == value) continue;
    // Lists must agree in order and length: "a,b" matches the items a and b, but not b and a.
    if (items == found->second) continue;
    std::string ran_with;
    for (const std::string& item : found->second) ran_with += (ran_with.empty() ? "" : ",") + item;
    return {name, "the generator ran with " + name + " = " + ran_with + ", not " + value};
  }
  return {};
}

}  // namespace configuration
