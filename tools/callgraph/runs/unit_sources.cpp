#include "runs/unit_sources.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>
#include <sstream>

#include "base/paths.h"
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

include_folders folders_of(const compile_database::entry& e) {
  include_folders f;
  std::vector<fs::path> quote, plain, system, after;
  for (std::size_t i = 1; i < e.arguments.size(); ++i) {
    const std::string& a = e.arguments[i];
    for (auto [option, into] : {std::pair<const char*, std::vector<fs::path>*>{"-iquote", &quote},
                                {"-isystem", &system}, {"-idirafter", &after}, {"-I", &plain}}) {
      std::string prefix = option;
      if (a == prefix && i + 1 < e.arguments.size()) {
        into->push_back(fs::path(e.directory) / e.arguments[++i]);
        break;
      }
      if (a.rfind(prefix, 0) == 0 && a.size() > prefix.size()) {
        into->push_back(fs::path(e.directory) / a.substr(prefix.size()));
        break;
      }
    }
  }
  f.quoted = quote;
  for (auto* list : {&plain, &system, &after}) {
    f.quoted.insert(f.quoted.end(), list->begin(), list->end());
    f.angled.insert(f.angled.end(), list->begin(), list->end());
  }
  return f;
}

// "#include <a/b.h>" -> ("a/b.h", true for angle brackets); false where the line is no include.
bool include_of(const std::string& line, std::string& name, bool& angled) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return false;
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return false;
  at = line.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos || (line[at] != '"' && line[at] != '<')) return false;
  angled = line[at] == '<';
  std::size_t end = line.find(angled ? '>' : '"', at + 1);
  if (end == std::string::npos) return false;
  name = line.substr(at + 1, end - at - 1);
  return true;
}

}  // namespace

std::vector<std::string> files_read(const compile_database::entry& e, const fs::path& root,
                                    std::string& error) {
  std::vector<std::string> arguments = {truth_compile::arguments_for(e, "").front()};
  std::vector<std::string> kept = truth_compile::kept_options(e);
  arguments.insert(arguments.end(), kept.begin(), kept.end());
  for (const char* flag : {"-M", "-w"}) arguments.push_back(flag);
  arguments.push_back(e.file);
  processes::printed listed = processes::run_for_output(arguments, e.directory);
  if (!listed.ran) {
    error = "GCC cannot list what " + e.file + " reads: " + listed.text.substr(0, listed.text.find('\n'));
    return {};
  }
  // "unit.o: a.cpp b.h \\\n c.h": every word after the colon.
  std::string text = listed.text.substr(listed.text.find(':') + 1);
  std::vector<std::string> files;
  std::istringstream words(text);
  for (std::string w; words >> w;) {
    if (w == "\\") continue;
    fs::path p = fs::path(w).is_absolute() ? fs::path(w) : fs::path(e.directory) / w;
    p = p.lexically_normal();
    if ((paths::under(p, root) || p == fs::path(e.file)) &&
        std::find(files.begin(), files.end(), p.string()) == files.end())
      files.push_back(p.string());
  }
  return files;
}

std::string one_file(const compile_database::entry& e, const fs::path& root) {
  include_folders folders = folders_of(e);
  std::set<std::string> written;
  std::string out;
  std::function<void(const fs::path&)> emit = [&](const fs::path& file) {
    std::istringstream lines(file_text(file.string()));
    for (std::string line; std::getline(lines, line);) {
      std::string name;
      bool angled = false;
      if (include_of(line, name, angled)) {
        std::vector<fs::path> look = angled ? folders.angled : folders.quoted;
        if (!angled) look.insert(look.begin(), file.parent_path());
        fs::path found;
        std::error_code failed;
        for (const fs::path& folder : look)
          if (fs::is_regular_file(folder / name, failed)) {
            found = (folder / name).lexically_normal();
            break;
          }
        if (!found.empty() && paths::under(found, root)) {
          if (written.insert(found.string()).second) emit(found);
          continue;
        }
      }
      if (line.find_first_not_of(" \t") != std::string::npos &&
          line.substr(line.find_first_not_of(" \t")).rfind("#pragma once", 0) == 0)
        continue;
      out += line + "\n";
    }
  };
  written.insert(fs::path(e.file).lexically_normal().string());
  emit(e.file);
  return out;
}

std::size_t lines_of_code(const std::string& text) {
  std::size_t count = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    count += std::any_of(line.begin(), line.end(), [](char c) { return !std::isspace(static_cast<unsigned char>(c)); });
  return count;
}

}  // namespace unit_sources
