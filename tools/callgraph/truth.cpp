/*
 * Merges the call graphs that GCC wrote for each unit into one program whose calls and references
 * point at functions by index. The directory reader pairs each call-graph file with its dump and
 * passes all units on together. Building takes two passes: the first numbers the functions, the
 * second resolves edges, since a unit may call what a later one defines. Calls and references are
 * sorted and stripped of repeats at the end, but the functions never move, or the stored indices
 * would point at the wrong ones.
 */
#include "truth.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "file_text.h"

namespace truth {

namespace {

namespace fs = std::filesystem;

// The search resumes behind the inserted text, so `to` may contain `from` without looping. `from`
// must not be empty, as find would then match everywhere.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Drops a trailing bracketed group: "f(int)" -> "f", "g<4>" -> "g".
bool drop_trailing_group(std::string& text, char open, char close) {
  if (text.empty() || text.back() != close) return false;
  int depth = 0;
  // Counting from the end finds the bracket that pairs with the last one, past nested ones: "f(int
  // (*)(char))" becomes "f". Text without a matching opening bracket is left unchanged.
  for (std::size_t i = text.size(); i-- > 0;) {
    if (text[i] == close) ++depth;
    else if (text[i] == open && --depth == 0) {
      text.erase(i);
      return true;
    }
  }
  return false;
}

// Works on the spelling alone, so the files need not exist and links are not followed. Under "/p",
// "/p/src/a.cpp" becomes "src/a.cpp"; "/usr/include/x.h" would begin with ".." and is returned
// whole, as is a path that is already relative.
std::string relative_to(const std::string& path, const fs::path& top) {
  fs::path relative = fs::path(path).lexically_relative(top);
  if (relative.empty() || *relative.begin() == "..") return path;
  return relative.generic_string();
}

// How many parameters a demangled signature declares: "f(char*, unsigned long)" -> 2.
int parameter_count(const std::string& symbol) {
  int status = 0;
  // The demangler allocates its result with malloc, so it must be released with free and not
  // delete.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status), std::free);
  // -1 means that no parameter list could be read, as for a C symbol. Two such symbols compare
  // equal in build, which leaves the name to decide.
  if (status != 0 || !demangled) return -1;
  std::string text = demangled.get();
  if (text.empty() || text.back() != ')') return -1;
  int depth = 0, count = 0;
  bool any = false;
  // Walks back from the closing parenthesis to its partner. Only commas at depth 1 separate
  // parameters: in "f(std::map<int, char>, int)" the comma inside <> is at depth 2, so one is
  // counted and the result is 2.
  for (std::size_t i = text.size(); i-- > 0;) {
    char c = text[i];
    if (c == ')' || c == '>' || c == ']') ++depth;
    else if (c == '(' || c == '<' || c == '[') {
      if (--depth == 0) break;
    } else if (depth == 1 && c == ',') ++count;
    else if (depth >= 1 && c != ' ') any = true;
  }
  // A list has one parameter more than commas, except "f()", where nothing but blanks was seen and
  // the result is 0.
  return any ? count + 1 : 0;
}

}  // namespace

std::string generator_name(const std::string& symbol, const std::string& signature,
                           const std::string& file) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status), std::free);
  // A C function's symbol is its name; a C++ one that does not demangle keeps GCC's signature.
  std::string name = status == 0 && demangled     ? demangled.get()
                     : symbol.rfind("_Z", 0) != 0 ? symbol
                                                  : signature;
  // Both spellings of the anonymous namespace, the demangler's and GCC's, get the same text. A
  // blank in the file name does no harm, since the scan for the return type ignores blanks inside
  // braces.
  std::string anonymous = "anonymous_namespace{" + fs::path(file).filename().string() + "}";
  replace_all(name, "(anonymous namespace)", anonymous);
  replace_all(name, "{anonymous}", anonymous);
  std::string::size_type with = name.find(" [with ");  // GCC's "[with T = ...]" after a signature
  // Has to go before the groups are dropped, because a name ending in "]" would keep its
  // parameters.
  if (with != std::string::npos) name.erase(with);
  // A const member function must end in ")" for the next step to find its parameters.
  replace_all(name, " const", "");
  // Parameters stand behind template arguments, so they go first: "int g<4>(char)" becomes "int
  // g<4>", then "int g", and the scan below leaves "g".
  drop_trailing_group(name, '(', ')');
  drop_trailing_group(name, '<', '>');
  // A return type, where the demangler or GCC gives one, is before the last blank outside brackets.
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c == '(' || c == '<' || c == '{') ++depth;
    else if (c == ')' || c == '>' || c == '}') --depth;
    else if (c == ' ' && depth == 0) start = i + 1;
  }
  return name.substr(start);
}

program build(const std::vector<unit_files>& units, const std::string& source_directory) {
  program result;
  fs::path top = fs::path(source_directory).lexically_normal();
  // Paths outside the top directory stay whole, so they fail this test unless they are already
  // given as relative "src/" paths.
  auto in_src = [&](const std::string& file) {
    std::string relative = relative_to(file, top);
    return relative.rfind("src/", 0) == 0;
  };

  // Every function defined under src/, once: a template instance or inline function that
  // several units define is one function where its symbol and its position agree.
  std::map<std::string, std::vector<std::size_t>> by_symbol;  // global symbols
  // Holds global functions as well as local ones, each with its index in the result; the second
  // pass uses it to find the caller of an edge.
  std::vector<std::map<std::string, std::size_t>> local(units.size());  // per unit, by title
  for (std::size_t u = 0; u < units.size(); ++u) {
    for (const gcc_callgraph::node& n : units[u].callgraph.nodes) {
      // A node skipped here gets no index, and so the calls it makes are dropped in the second
      // pass.
      if (!n.defined || n.file.empty() || !in_src(n.file)) continue;
      function f{n.title, generator_name(gcc_callgraph::symbol_of(n.title), n.signature, n.file),
                 relative_to(n.file, top), n.line};
      // A title that differs from its symbol carries a mark of its file, so static functions of
      // the same name in two files stay apart.
      bool is_local = n.title != gcc_callgraph::symbol_of(n.title);
      // One past the end stands for "new" until a match replaces it. The same symbol at another
      // file or line is not a match, so two platforms' definitions become two functions.
      std::size_t index = result.functions.size();
      if (!is_local) {
        for (std::size_t same : by_symbol[n.title])
          if (result.functions[same].file == f.file && result.functions[same].line == f.line)
            index = same;
      }
      if (index == result.functions.size()) {
        result.functions.push_back(f);
        if (!is_local) by_symbol[n.title].push_back(index);
      }
      local[u][n.title] = index;
    }
  }

  for (std::size_t u = 0; u < units.size(); ++u) {
    const gcc_callgraph::unit& unit = units[u].callgraph;
    std::map<std::string, const gcc_callgraph::node*> nodes;
    for (const gcc_callgraph::node& n : unit.nodes) nodes[n.title] = &n;

    // The functions a title of this unit stands for: its own definition, every definition of a
    // global symbol, and, where the platforms spell a type differently (uintptr_t) and so mangle
    // the same function two ways, the functions of src/ of the same name.
    auto targets_of = [&](const std::string& title) {
      std::vector<std::size_t> found;
      if (auto own = local[u].find(title); own != local[u].end() &&
                                           title != gcc_callgraph::symbol_of(title)) {
        // A local title can mean nothing but this unit's own function, so the global definitions
        // are not consulted.
        found.push_back(own->second);
        return found;
      }
      // May return several functions, in which case one edge becomes a direct call of each.
      if (auto global = by_symbol.find(title); global != by_symbol.end()) return global->second;
      auto declared = nodes.find(title);
      if (declared == nodes.end() || declared->second->file.empty() ||
          !in_src(declared->second->file))
        return found;
      std::string name = generator_name(gcc_callgraph::symbol_of(title),
                                        declared->second->signature, declared->second->file);
      // The count separates overloads that share a stripped name: f(int) and f(int, int) are both
      // "f", but have 1 and 2 parameters.
      int parameters = parameter_count(gcc_callgraph::symbol_of(title));
      for (std::size_t i = 0; i < result.functions.size(); ++i)
        if (result.functions[i].name == name &&
            parameter_count(gcc_callgraph::symbol_of(result.functions[i].symbol)) == parameters)
          found.push_back(i);
      return found;
    };

    for (const gcc_callgraph::edge& e : unit.edges) {
      auto caller = local[u].find(e.source);
      if (caller == local[u].end()) continue;  // a call made outside src/
      std::string file = relative_to(e.file, top);
      // The callee index of 0 is only a filler here and for outside calls, although 0 is also a
      // valid function; `kind` must be checked before it is used.
      if (e.target == gcc_callgraph::indirect_call) {
        result.calls.push_back({call_kind::indirect, caller->second, 0, "(through a pointer)", file,
                                e.line});
        continue;
      }
      std::vector<std::size_t> callees = targets_of(e.target);
      if (callees.empty()) {
        auto declared = nodes.find(e.target);
        // A target without a node in this unit has no signature to work from, so its raw title
        // serves as the name.
        std::string name = declared == nodes.end()
                               ? e.target
                               : generator_name(gcc_callgraph::symbol_of(e.target),
                                                declared->second->signature,
                                                declared->second->file);
        result.calls.push_back({call_kind::outside, caller->second, 0, name, file, e.line});
      }
      for (std::size_t callee : callees)
        result.calls.push_back({call_kind::direct, caller->second, callee,
                                result.functions[callee].name, file, e.line});
    }

    for (const gcc_ipa_dump::reference& r : units[u].references) {
      // The dump names symbols; this unit's titles mark its local ones with the file.
      auto function_of = [&](const std::string& symbol) -> std::vector<std::size_t> {
        // The unit's own definition wins over those of other units. A symbol found in neither
        // place gives an empty list, and the reference is dropped.
        for (const auto& [title, index] : local[u])
          if (gcc_callgraph::symbol_of(title) == symbol) return {index};
        auto global = by_symbol.find(symbol);
        return global == by_symbol.end() ? std::vector<std::size_t>{} : global->second;
      };
      for (std::size_t from : function_of(r.from))
        for (std::size_t to : function_of(r.to)) result.references.push_back({from, to});
    }
  }

  // One entry per call site: calls from an inline function that several units define, or from
  // one unit's copy of a template, are the same calls.
  auto key = [](const call& c) {
    // Sorting and removing repeats must use the same key, because std::unique drops only
    // neighbours. Two calls of one callee from one line count as a single call, for want of a
    // column.
    return std::make_tuple(c.file, c.line, c.caller, c.callee_name, c.callee, c.kind);
  };
  std::sort(result.calls.begin(), result.calls.end(),
            [&](const call& a, const call& b) { return key(a) < key(b); });
  result.calls.erase(std::unique(result.calls.begin(), result.calls.end(),
                                 [&](const call& a, const call& b) { return key(a) == key(b); }),
                     result.calls.end());
  auto reference_key = [](const reference& r) { return std::make_pair(r.from, r.to); };
  std::sort(result.references.begin(), result.references.end(),
            [&](const reference& a, const reference& b) { return reference_key(a) < reference_key(b); });
  result.references.erase(
      std::unique(result.references.begin(), result.references.end(),
                  [&](const reference& a, const reference& b) { return reference_key(a) == reference_key(b); }),
      result.references.end());
  return result;
}

bool read_directory(const std::string& truth_directory, const std::string& source_directory,
                    program& into, std::vector<std::string>& not_compiled, std::string& error) {
  // With an error code, a directory that cannot be opened gives an empty listing instead of an
  // exception, and ends in the message below.
  std::error_code listing;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(truth_directory, listing))
    if (entry.path().extension() == ".ci") files.push_back(entry.path());
  // Directory order is unspecified; sorting gives the functions the same indices on every run.
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    error = "no call-graph files in " + truth_directory;
    return false;
  }
  std::vector<unit_files> units;
  std::set<std::string> compiled;
  for (const fs::path& ci : files) {
    unit_files unit;
    // A single unreadable file ends the whole read, with its path put before the reader's message;
    // `into` and `not_compiled` are still untouched then.
    if (!gcc_callgraph::read(file_text(ci.string()), unit.callgraph, error)) {
      error = ci.string() + ": " + error;
      return false;
    }
    fs::path dump = ci;
    // Replaces ".ci" alone, so "upper.ci" leads to "upper.cpp.000i.cgraph" in the same folder.
    dump.replace_extension(".cpp.000i.cgraph");
    unit.references = gcc_ipa_dump::address_references(file_text(dump.string()));
    // Kept by file name, so a source counts as compiled once any unit has it.
    compiled.insert(fs::path(unit.callgraph.source_file).filename().string());
    units.push_back(std::move(unit));
  }
  into = build(units, source_directory);
  not_compiled.clear();
  // Looks only at files directly in src/, not in its subfolders.
  for (const auto& entry : fs::directory_iterator(fs::path(source_directory) / "src", listing))
    if (entry.path().extension() == ".cpp" && !compiled.count(entry.path().filename().string()))
      not_compiled.push_back("src/" + entry.path().filename().string());
  std::sort(not_compiled.begin(), not_compiled.end());
  return true;
}

}  // namespace truth
