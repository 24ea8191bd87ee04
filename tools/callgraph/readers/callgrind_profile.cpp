/*
 * Reads the text of a callgrind profile into the source lines that were executed and the calls
 * between functions. It is one pass that carries state: name lines set the current file, function
 * and callee, and later cost lines are credited to them. The order of the lines therefore decides
 * the result.
 */
#include "readers/callgrind_profile.h"

#include <cctype>
#include <map>
#include <sstream>

namespace callgrind_profile {

namespace {

// "(3) name" defines name 3, "(3)" uses it, "name" is itself.
std::string expanded(const std::string& value, std::map<std::string, std::string>& table) {
  // "(3) main" stores and returns "main"; a later "(3)" returns it again. An id not yet defined
  // gives an empty name.
  if (value.empty() || value[0] != '(') return value;
  std::size_t close = value.find(')');
  if (close == std::string::npos) return value;
  std::string id = value.substr(0, close + 1);
  std::size_t name = value.find_first_not_of(' ', close + 1);
  if (name == std::string::npos) return table[id];
  return table[id] = value.substr(name);
}

}  // namespace

profile read(const std::string& text) {
  profile p;
  // Files and functions have tables of their own.
  std::map<std::string, std::string> files, functions;
  std::string file, source_file, function, callee, callee_file;
  bool call_pending = false;
  long last_line = 0;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::size_t eq = line.find('=');
    std::string key = eq == std::string::npos ? "" : line.substr(0, eq);
    std::string value = eq == std::string::npos ? "" : line.substr(eq + 1);
    if (key == "fl") {
      file = source_file = expanded(value, files);
    } else if (key == "fi" || key == "fe") {
      source_file = expanded(value, files);
    } else if (key == "fn") {
      function = expanded(value, functions);
      // A new function starts in its own file, dropping a file switched to by fi or fe.
      source_file = file;
    } else if (key == "cfl" || key == "cfi") {
      callee_file = expanded(value, files);
    } else if (key == "cfn") {
      callee = expanded(value, functions);
    } else if (key == "calls") {
      // The call is recorded at the next cost line, which holds the caller's line number.
      call_pending = true;
    } else if (!line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) ||
                                 line[0] == '+' || line[0] == '-' || line[0] == '*')) {
      // Positions may be relative to the last: after 120, "+3" is 123, then "-2" is 121, and "*"
      // stays at 121.
      std::string position = line.substr(0, line.find(' '));
      long at = last_line;
      if (position[0] == '+') at = last_line + std::atol(position.c_str() + 1);
      else if (position[0] == '-') at = last_line - std::atol(position.c_str() + 1);
      else if (position[0] != '*') at = std::atol(position.c_str());
      last_line = at;
      if (at > 0) p.executed.insert({source_file, static_cast<int>(at)});
      if (call_pending) {
        p.calls.push_back({{function, file, 0},
                           {callee, callee_file.empty() ? source_file : callee_file, 0},
                           source_file,
                           static_cast<int>(at),
                           ""});
        call_pending = false;
        // Cleared so that a later call naming no file falls back to the caller's current source
        // file.
        callee_file.clear();
      }
    }
  }
  return p;
}

}  // namespace callgrind_profile
