#include "model/truth.h"

#include <libiberty/demangle.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "model/names.h"

namespace truth {

namespace {

namespace fs = std::filesystem;

std::string demangled_in_full(const std::string& symbol) {
  std::unique_ptr<char, void (*)(void*)> text(
      cplus_demangle(symbol.c_str(), DMGL_ANSI | DMGL_PARAMS), std::free);
  return text ? text.get() : symbol;
}

// The absolute form of a path a unit names, which is relative to where its compiler ran.
std::string absolute_in(const std::string& path, const std::string& directory) {
  fs::path p(path);
  if (p.is_relative()) p = fs::path(directory) / p;
  return p.lexically_normal().string();
}

// A demangled function without the return type a template's may carry: "auto f()" -> "f()".
std::string without_return_type(const std::string& text) {
  int depth = 0;
  std::size_t blank = std::string::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '(' && depth == 0) break;
    if (c == '<' || c == '(' || c == '[') ++depth;
    else if ((c == '>' || c == ')' || c == ']') && depth > 0) --depth;
    else if (c == ' ' && depth == 0) blank = i;
  }
  return blank == std::string::npos ? text : text.substr(blank + 1);
}

bool under(const std::string& absolute_path, const fs::path& root) {
  fs::path relative = fs::path(absolute_path).lexically_relative(root);
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

std::string shown_path(const std::string& absolute_path, const std::string& source_root) {
  fs::path root = fs::path(source_root).lexically_normal();
  if (!root.has_filename()) root = root.parent_path();
  fs::path relative = fs::path(absolute_path).lexically_relative(root.parent_path());
  if (relative.empty() || *relative.begin() == "..") return absolute_path;
  return relative.generic_string();
}

program build(const std::vector<unit_files>& units, const std::string& source_root) {
  program result;
  fs::path root = fs::path(source_root).lexically_normal();

  // Every function defined under the root, once, by where it is defined and what it is named.
  using identity = std::tuple<std::string, int, int, std::string>;
  std::map<identity, std::size_t> by_identity;
  // Global symbols to their definitions: those a unit defines for the others first, then inline
  // and template definitions, which each unit has a copy of.
  std::map<std::string, std::vector<std::size_t>> external, copies;
  std::map<std::string, std::vector<std::size_t>> by_demangled;  // for constructor aliases
  std::vector<std::map<std::string, std::size_t>> own(units.size());  // per unit, by title
  auto add_once = [](std::vector<std::size_t>& list, std::size_t index) {
    if (std::find(list.begin(), list.end(), index) == list.end()) list.push_back(index);
  };
  // A lambda is part of the function it is written in: the calls its body makes are that
  // function's, as the source shows them.
  std::vector<std::vector<std::pair<std::string, std::string>>> lambdas(units.size());
  for (std::size_t u = 0; u < units.size(); ++u) {
    for (const gcc_callgraph::node& n : units[u].callgraph.nodes) {
      if (!n.defined || n.file.empty()) continue;
      std::string file = absolute_in(n.file, units[u].directory);
      if (!under(file, root)) continue;
      std::string symbol = gcc_callgraph::symbol_of(n.title);
      std::string full = demangled_in_full(symbol);
      if (std::size_t lambda = full.find("::{lambda("); lambda != std::string::npos) {
        lambdas[u].emplace_back(n.title, without_return_type(full.substr(0, lambda)));
        continue;
      }
      // A generic lambda's symbol may not demangle; GCC's signature names it all the same.
      if (std::size_t lambda = n.signature.find("::<lambda("); lambda != std::string::npos) {
        lambdas[u].emplace_back(n.title, without_return_type(n.signature.substr(0, lambda)));
        continue;
      }
      if (std::binary_search(units[u].artificial.begin(), units[u].artificial.end(), symbol))
        continue;
      std::string parameters = names::parameters_in_signature(n.signature);
      if (parameters.empty()) parameters = names::parameters_of(symbol);
      function f{symbol, names::generator_name(symbol, n.signature, file), parameters,
                 shown_path(file, source_root), n.line, n.column};
      identity key{f.file, f.line, f.column, f.name};
      auto [found, fresh] = by_identity.emplace(key, result.functions.size());
      if (fresh) result.functions.push_back(f);
      own[u][n.title] = found->second;
      bool local = n.title != symbol;
      if (symbol.find("_GLOBAL__N_") == std::string::npos)
        add_once(local ? copies[symbol] : external[symbol], found->second);
      add_once(by_demangled[full], found->second);
    }
  }
  for (std::size_t u = 0; u < units.size(); ++u)
    for (const auto& [title, enclosing] : lambdas[u])
      if (auto found = by_demangled.find(enclosing); found != by_demangled.end() && found->second.size() == 1)
        own[u][title] = found->second.front();

  for (std::size_t u = 0; u < units.size(); ++u) {
    const gcc_callgraph::unit& unit = units[u].callgraph;
    std::map<std::string, const gcc_callgraph::node*> nodes;
    for (const gcc_callgraph::node& n : unit.nodes) nodes[n.title] = &n;

    // The functions a title of this unit stands for: its own definition; a global symbol's
    // definitions elsewhere; a complete-object constructor or destructor, which GCC emits as an
    // alias of another, by its demangled signature; and, where two compilers spell a type
    // differently (uintptr_t) and so mangle the same function two ways, the functions under the
    // root of the same name and parameter count.
    auto targets_of = [&](const std::string& title) -> std::vector<std::size_t> {
      if (auto found = own[u].find(title); found != own[u].end()) return {found->second};
      auto declared = nodes.find(title);
      if (declared != nodes.end() && declared->second->defined) return {};  // defined outside
      std::string symbol = gcc_callgraph::symbol_of(title);
      if (auto found = external.find(symbol); found != external.end()) return found->second;
      if (auto found = copies.find(symbol); found != copies.end()) return found->second;
      if (auto found = by_demangled.find(demangled_in_full(symbol)); found != by_demangled.end())
        return found->second;
      if (declared == nodes.end() || declared->second->file.empty() ||
          !under(absolute_in(declared->second->file, units[u].directory), root))
        return {};
      std::string name = names::generator_name(symbol, declared->second->signature,
                                               declared->second->file);
      int parameters = names::parameter_count(names::parameters_in_signature(declared->second->signature));
      std::vector<std::size_t> found;
      for (std::size_t i = 0; i < result.functions.size(); ++i)
        if (result.functions[i].name == name &&
            names::parameter_count(result.functions[i].parameters) == parameters)
          found.push_back(i);
      return found;
    };

    for (const gcc_callgraph::edge& e : unit.edges) {
      auto caller = own[u].find(e.source);
      if (caller == own[u].end()) continue;  // a call made outside the root
      std::string file = shown_path(absolute_in(e.file, units[u].directory), source_root);
      if (e.target == gcc_callgraph::indirect_call) {
        result.calls.push_back(
            {call_kind::indirect, caller->second, 0, "(through a pointer)", file, e.line});
        continue;
      }
      std::string target_symbol = gcc_callgraph::symbol_of(e.target);
      if (std::binary_search(units[u].artificial.begin(), units[u].artificial.end(), target_symbol)) {
        auto declared = nodes.find(e.target);
        result.calls.push_back({call_kind::implicit, caller->second, 0,
                                names::generator_name(target_symbol,
                                                      declared == nodes.end() ? "" : declared->second->signature,
                                                      declared == nodes.end() ? "" : declared->second->file),
                                file, e.line});
        continue;
      }
      std::vector<std::size_t> callees = targets_of(e.target);
      // One of a constructor's or destructor's variants calling another is the compiler's own
      // plumbing, not a call the source makes.
      if (callees.size() == 1 && callees.front() == caller->second &&
          gcc_callgraph::symbol_of(e.source) != target_symbol)
        continue;
      if (callees.empty()) {
        auto declared = nodes.find(e.target);
        std::string symbol = gcc_callgraph::symbol_of(e.target);
        std::string name = names::generator_name(
            symbol, declared == nodes.end() ? "" : declared->second->signature,
            declared == nodes.end() ? "" : declared->second->file);
        result.calls.push_back({call_kind::outside, caller->second, 0, name, file, e.line});
      }
      for (std::size_t callee : callees)
        result.calls.push_back({call_kind::direct, caller->second, callee,
                                result.functions[callee].name, file, e.line});
    }

    // The dump names symbols; this unit's titles mark its local ones with the file.
    std::map<std::string, std::size_t> own_by_symbol;
    for (const auto& [title, index] : own[u]) own_by_symbol[gcc_callgraph::symbol_of(title)] = index;
    auto functions_of = [&](const std::string& symbol) -> std::vector<std::size_t> {
      if (auto found = own_by_symbol.find(symbol); found != own_by_symbol.end()) return {found->second};
      if (auto found = external.find(symbol); found != external.end()) return found->second;
      if (auto found = copies.find(symbol); found != copies.end()) return found->second;
      return {};
    };
    for (const gcc_ipa_dump::reference& r : units[u].references)
      for (std::size_t from : functions_of(r.from))
        for (std::size_t to : functions_of(r.to)) result.references.push_back({from, to});
  }

  // One entry per call site: calls from a function that several units emit are the same calls.
  auto key = [](const call& c) {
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
                  [&](const reference& a, const reference& b) {
                    return reference_key(a) == reference_key(b);
                  }),
      result.references.end());
  return result;
}

}  // namespace truth
