/*
 * Finds which of a project's files a unit reads and rewrites the unit so that it can be built from
 * few files. One path asks GCC for the list of files read; the other resolves #include lines
 * itself, against folders taken from the entry's options, and pastes the headers in place. The
 * remaining helpers make include options relative to a root, drop include lines for one path, give
 * files distinct flat names and count lines. Nothing is kept between calls, so they can be called
 * in any order.
 */
#include "runs/unit_sources.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "base/paths.h"
#include "base/source_tokens.h"
#include "readers/file_text.h"
#include "runs/processes.h"
#include "runs/truth_compile.h"

namespace unit_sources {

namespace {

namespace fs = std::filesystem;

// The folders an entry's #includes are looked up in, in GCC's order for "" and <> includes.
struct include_folders {
  std::vector<fs::path> quoted, angled;
};

// The include folder an option names at `words[i]` ("-I", "-iquote", "-isystem" or "-idirafter",
// its folder joined to it or the next word, `i` then moved onto that): the option and the folder;
// false where it is none.
bool include_option(const std::vector<std::string>& words, std::size_t& i, std::string& option,
                    std::string& folder) {
  // No name here is a prefix of another, so the order of the tests does not matter. An option that
  // is the last word with no folder after it matches neither form and gives false.
  for (const char* name : {"-iquote", "-isystem", "-idirafter", "-I"}) {
    std::string prefix = name;
    if (words[i] == prefix && i + 1 < words.size()) {
      option = prefix;
      folder = words[++i];
      return true;
    }
    if (words[i].rfind(prefix, 0) == 0 && words[i].size() > prefix.size()) {
      option = prefix;
      folder = words[i].substr(prefix.size());
      return true;
    }
  }
  return false;
}

// Sorts the folders by option first and joins them afterwards, because GCC's search order goes by
// kind of option, not by place on the command line: "-isystem s -I p" is searched as p, then s.
include_folders folders_of(const compile_database::entry& e) {
  include_folders f;
  std::vector<fs::path> quote, plain, system, after;
  std::map<std::string, std::vector<fs::path>*> into = {
      {"-iquote", &quote}, {"-isystem", &system}, {"-idirafter", &after}, {"-I", &plain}};
  std::string option, folder;
  // Starts at 1 to pass over the compiler's own name. Joining with the entry's directory leaves an
  // absolute folder as it is.
  for (std::size_t i = 1; i < e.arguments.size(); ++i)
    if (include_option(e.arguments, i, option, folder)) into[option]->push_back(fs::path(e.directory) / folder);
  // -iquote folders serve "" includes alone, so they never enter `angled`.
  f.quoted = quote;
  for (auto* list : {&plain, &system, &after}) {
    f.quoted.insert(f.quoted.end(), list->begin(), list->end());
    f.angled.insert(f.angled.end(), list->begin(), list->end());
  }
  return f;
}

}  // namespace

// Runs the entry's compiler with its kept options and -M, which preprocesses without compiling and
// prints a make rule, then keeps the rule's files that lie under `root`, in GCC's order and once
// each. `files` is emptied even when the run fails.
step::status files_read(const compile_database::entry& e, const fs::path& root, std::vector<std::string>& files) {
  std::vector<std::string> arguments = {truth_compile::arguments_for(e, "").front()};
  std::vector<std::string> kept = truth_compile::kept_options(e);
  arguments.insert(arguments.end(), kept.begin(), kept.end());
  for (const char* flag : {"-M", "-w"}) arguments.push_back(flag);
  arguments.push_back(e.file);
  processes::printed listed = processes::run_for_output(arguments, e.directory);
  files.clear();
  if (!listed.ran)
    return step::status::failed("GCC cannot list what " + e.file +
                                   " reads: " + listed.text.substr(0, listed.text.find('\n')));
  // "unit.o: a.cpp b.h \\\n c.h": every word after the colon.
  std::string text = listed.text.substr(listed.text.find(':') + 1);
  std::istringstream words(text);
  for (std::string w; words >> w;) {
    // The rule is split over lines with a trailing backslash, which would otherwise be taken for a
    // file.
    if (w == "\\") continue;
    fs::path p = fs::path(w).is_absolute() ? fs::path(w) : fs::path(e.directory) / w;
    p = p.lexically_normal();
    if ((paths::under(p, root) || p == fs::path(e.file)) &&
        std::find(files.begin(), files.end(), p.string()) == files.end())
      files.push_back(p.string());
  }
  if (files.empty()) return step::status::failed("GCC lists no file " + e.file + " reads");
  return step::done();
}

// Rewrites include folders inside `root` as relative to it and leaves other folders as given. With
// directory "/p/build" and root "/p", "-I../src" becomes "/p/src", then "-Isrc"; the root itself
// becomes ".".
std::vector<std::string> options_under(const std::vector<std::string>& options, const std::string& directory,
                                       const fs::path& root) {
  std::vector<std::string> out;
  std::string option, folder;
  for (std::size_t i = 0; i < options.size(); ++i) {
    std::size_t at = i;
    if (!include_option(options, i, option, folder)) {
      out.push_back(options[i]);
      continue;
    }
    fs::path absolute = (fs::path(directory) / folder).lexically_normal();
    if (!absolute.has_filename()) absolute = absolute.parent_path();  // "src/." is "src/"
    if (absolute == root.lexically_normal() || paths::under(absolute, root)) {
      fs::path relative = absolute.lexically_relative(root);
      folder = relative.empty() ? "." : relative.generic_string();
    }
    // `i` has moved past `at` only when the folder was a word of its own, so the option keeps its
    // one-word or two-word form.
    if (i > at) out.insert(out.end(), {option, folder});
    else out.push_back(option + folder);
  }
  return out;
}

std::string without_includes_of(const std::string& text, const std::string& path) {
  std::string out, name;
  bool angled = false;
  std::vector<std::string> lines = source_tokens::lines_of(text);
  std::vector<bool> directives = source_tokens::directives_at(lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // "a/b.h" names "x/a/b.h", not "x/aa/b.h".
    if (directives[i] && source_tokens::include_of(line, name, angled) &&
        (path == name || (path.size() > name.size() && path.ends_with(name) &&
                          path[path.size() - name.size() - 1] == '/')))
      continue;
    out += line + "\n";
  }
  return out;
}

// Pastes headers under `root` depth first, each at its first inclusion. Include lines that resolve
// to nothing or to a file outside `root` stay as written, while those of `left_out` files
// disappear.
std::string one_file(const compile_database::entry& e, const fs::path& root, const std::set<std::string>& apart,
                     std::map<std::string, std::string>* apart_texts, const std::set<std::string>& left_out) {
  include_folders folders = folders_of(e);
  std::set<std::string> written;
  std::string out;
  // A file's lines go to `into`; the headers an apart one includes go to the unit, before it.
  std::function<void(const fs::path&, std::string&)> emit = [&](const fs::path& file, std::string& into) {
    std::vector<std::string> lines = source_tokens::lines_of(file_text(file.string()));
    std::vector<bool> directives = source_tokens::directives_at(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      std::string name;
      bool angled = false;
      if (directives[i] && source_tokens::include_of(line, name, angled)) {
        std::vector<fs::path> look = angled ? folders.angled : folders.quoted;
        // A "" include is looked up first beside the file that contains it, which differs at each
        // level of the recursion.
        if (!angled) look.insert(look.begin(), file.parent_path());
        fs::path found;
        std::error_code failed;
        for (const fs::path& folder : look)
          if (fs::is_regular_file(folder / name, failed)) {
            found = (folder / name).lexically_normal();
            break;
          }
        if (left_out.count(found.string())) continue;
        if (!found.empty() && paths::under(found, root)) {
          // Marked before its text is emitted, so headers that include each other end the
          // recursion; a repeated include line is dropped.
          if (!written.insert(found.string()).second) continue;
          if (apart.count(found.string()) && apart_texts) {
            // The reference stays valid while nested calls add other entries, since std::map does
            // not move its elements.
            std::string& text = (*apart_texts)[found.filename().string()];
            // Emitted before its own #include line is added, so the headers it needs already stand
            // in the unit above that line.
            emit(found, text);
            into += "#include \"" + found.filename().string() + "\"\n";
          } else {
            emit(found, &into == &out || !apart_texts ? into : out);
          }
          continue;
        }
      }
      // Pasted text is no longer a header of its own, and `written` already gives the once-only
      // effect.
      if (line.find_first_not_of(" \t") != std::string::npos &&
          line.substr(line.find_first_not_of(" \t")).rfind("#pragma once", 0) == 0)
        continue;
      into += line + "\n";
    }
  };
  // The unit's own file counts as written, so a header that includes it back does not paste it
  // again.
  written.insert(fs::path(e.file).lexically_normal().string());
  emit(e.file, out);
  return out;
}

// Starts from bare file names and adds one parent folder at a time to those that clash:
// "src/a/x.h" and "src/b/x.h" become "a-x.h" and "b-x.h".
std::map<std::string, std::string> names_in_one_folder(const std::vector<std::string>& paths) {
  std::vector<std::vector<std::string>> parts(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i)
    for (const fs::path& part : fs::path(paths[i])) parts[i].push_back(part.string());
  std::vector<std::size_t> depth(paths.size(), 1);
  auto name_of = [&](std::size_t i) {
    std::string name;
    for (std::size_t k = parts[i].size() - std::min(depth[i], parts[i].size()); k < parts[i].size(); ++k)
      name += (name.empty() ? "" : "-") + parts[i][k];
    return name;
  };
  for (bool deeper = true; deeper;) {
    deeper = false;
    std::map<std::string, std::vector<std::size_t>> alike;
    for (std::size_t i = 0; i < paths.size(); ++i) alike[name_of(i)].push_back(i);
    for (const auto& [name, files] : alike)
      for (std::size_t i : files)
        if (files.size() > 1 && depth[i] < parts[i].size()) {
          ++depth[i];
          deeper = true;
        }
  }
  std::map<std::string, std::string> named;  // name -> path
  for (std::size_t i = 0; i < paths.size(); ++i)
    if (!named.emplace(name_of(i), paths[i]).second)  // "a-b/c.h" beside "a/b-c.h"
      named.emplace(std::to_string(i) + "-" + name_of(i), paths[i]);
  return named;
}

// Counts lines with at least one character that is not white space, comments and lone braces
// included: "a\n\n}\n" gives 2.
std::size_t lines_of_code(const std::string& text) {
  std::size_t count = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    count += std::any_of(line.begin(), line.end(), [](char c) { return !std::isspace(static_cast<unsigned char>(c)); });
  return count;
}

}  // namespace unit_sources
