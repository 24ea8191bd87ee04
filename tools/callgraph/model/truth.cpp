#include "model/truth.h"

#include <libiberty/demangle.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "base/source_tokens.h"
#include "model/names.h"
#include "model/unit_store.h"

namespace truth {

namespace {

namespace fs = std::filesystem;

std::string demangled_in_full(const std::string& symbol) {
  std::unique_ptr<char, void (*)(void*)> text(
      cplus_demangle(symbol.c_str(), DMGL_ANSI | DMGL_PARAMS), std::free);
  return text ? text.get() : symbol;
}

// Where `pattern` first stands in `name` outside every bracket; npos where it does not.
std::size_t outside_brackets(const std::string& name, const std::string& pattern) {
  std::size_t found = std::string::npos;
  names::outside_brackets(name, "<([{", [&](std::size_t begin, std::size_t) {
    if (name.compare(begin, pattern.size(), pattern) != 0) return true;
    found = begin;
    return false;
  });
  return found;
}

// Where a demangled name of a local entity ("f(int)::Local::g()") ends its enclosing function:
// the "::" after that function's parameters; npos where it is no local entity.
std::size_t local_scope_end(const std::string& name) {
  int parentheses = 0;
  std::size_t end_of_function = std::string::npos;
  names::outside_brackets(name, "<", [&](std::size_t begin, std::size_t end) {
    char c = end == begin + 1 ? name[begin] : ' ';
    if (c == '(') ++parentheses;
    if (c != ')' || parentheses == 0 || --parentheses > 0) return true;
    std::size_t at = end;
    for (const char* qualifier : {" const", " volatile", " &&", " &"})
      if (name.compare(at, std::char_traits<char>::length(qualifier), qualifier) == 0)
        at += std::char_traits<char>::length(qualifier);
    if (name.compare(at, 2, "::") != 0) return true;
    end_of_function = at;
    return false;
  });
  return end_of_function;
}

}  // namespace

using paths::shown_path;
using paths::absolute_in;
using paths::under;

namespace {

// The stages that put the units together, with what they share: each path resolved and each
// symbol demangled once (the same come up in every unit), and where each symbol's definitions
// are.
class builder {
 public:
  explicit builder(unit_store& units)
      : store_(units), units_(units.units()), source_root_(units.source_root()),
        root_(fs::path(source_root_).lexically_normal()), indirect_(units.find(gcc_callgraph::indirect_call)),
        own_(units_.size()), lambdas_(units_.size()) {}

  program build() {
    for (std::size_t u = 0; u < units_.size(); ++u) collect_definitions(u);
    collect_kept_lines();
    fold_lambdas();
    // Views of the functions' names: the functions are all there now, and stay put.
    for (std::size_t f = 0; f < result_.functions.size(); ++f) {
      const std::string& name = result_.functions[f].name;
      by_name_[name].push_back(f);
      if (std::string bare = names::without_template_arguments(name); bare != name)
        by_name_[bare_names_.emplace_back(std::move(bare))].push_back(f);
    }
    lambdas_.clear();
    for (std::size_t u = 0; u < units_.size(); ++u) {
      collect_calls(u);
      collect_references(u);
      // Of no more use, and the larger part of what was read: let go as the calls grow.
      units_[u] = {};
      own_[u] = {};
    }
    once_each();
    return std::move(result_);
  }

 private:
  using text = unit_store::text;
  static constexpr text none = unit_store::none;

  struct place {
    std::string absolute, shown;
    bool under_root = false;
    std::uint32_t key = 0;  // for the names' cache: apart from every text's number
  };

  const std::string& str(text t) const {
    static const std::string empty;
    return t == none ? empty : store_.text_of(t);
  }

  const place& place_of(text file, text directory) {
    std::uint64_t key = (static_cast<std::uint64_t>(directory) << 32) | file;
    auto found = places_.find(key);
    if (found != places_.end()) return found->second;
    place p;
    p.absolute = absolute_in(str(file), str(directory));
    p.under_root = under(p.absolute, root_);
    p.shown = shown_path(p.absolute, source_root_);
    p.key = static_cast<std::uint32_t>(places_.size()) | (1u << 31);
    return places_.emplace(key, std::move(p)).first->second;
  }

  const std::string& full_of(text symbol) {
    auto found = demangled_.find(symbol);
    if (found != demangled_.end()) return found->second;
    return demangled_.emplace(symbol, demangled_in_full(str(symbol))).first->second;
  }

  // The same functions come up in every unit that includes their header. `file_key`: the text's
  // number of a path as the unit gives it, or a place's key for its absolute path.
  const std::string& name_of(text symbol, text signature, std::uint32_t file_key, const std::string& file) {
    name_key key{symbol, signature, file_key};
    auto found = names_.find(key);
    if (found != names_.end()) return found->second;
    return names_.emplace(key, names::generator_name(str(symbol), str(signature), file)).first->second;
  }
  const std::string& name_of(text symbol, text signature, const place& at) {
    return name_of(symbol, signature, at.key, at.absolute);
  }
  const std::string& name_of(text symbol, text signature, text file) {
    return name_of(symbol, signature, file, str(file));
  }

  static void add_once(std::vector<std::size_t>& list, std::size_t index) {
    if (std::find(list.begin(), list.end(), index) == list.end()) list.push_back(index);
  }

  const std::vector<std::string>& lines_of(const std::string& file) {
    auto found = source_lines_.find(file);
    if (found == source_lines_.end()) {
      std::vector<std::string> lines;
      std::ifstream in(file);
      for (std::string text; std::getline(in, text);) lines.push_back(text);
      found = source_lines_.emplace(file, std::move(lines)).first;
    }
    return found->second;
  }

  // The string literal a macro call on line `line` of `file` opens with ("TEST_CASE(\"adds\"," ->
  // "adds"), where the line does not spell the name the generator gives `symbol`; else empty.
  std::string macro_label_at(const place& at, int line, text symbol, text signature) {
    const std::vector<std::string>& lines = lines_of(at.absolute);
    if (line < 1 || static_cast<std::size_t>(line) > lines.size()) return "";
    const std::string& text = lines[static_cast<std::size_t>(line) - 1];
    std::vector<source_tokens::token> t = source_tokens::tokens_of(text);
    auto spelt = [&](std::size_t k) { return std::string_view(text).substr(t[k].begin, t[k].end - t[k].begin); };
    // A macro's name as such names are written: capitals, digits and _.
    if (t.size() < 3 || t[0].k != source_tokens::kind::identifier || !std::isupper(static_cast<unsigned char>(text[t[0].begin])) ||
        spelt(0).find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") != std::string_view::npos ||
        spelt(1) != "(" || t[2].k != source_tokens::kind::string || text[t[2].begin] != '"')
      return "";
    std::string_view quoted = spelt(2);
    std::string literal;
    for (std::size_t i = 1; i < quoted.size(); ++i) {
      if (quoted[i] == '\\' && i + 1 < quoted.size()) literal += quoted[++i];
      else if (quoted[i] == '"') return spelt_at(at, line, symbol, signature) ? "" : literal;
      else literal += quoted[i];
    }
    return "";
  }

  // Whether line `line` of `file` spells the name the generator gives `symbol`.
  bool spelt_at(const place& at, int line, text symbol, text signature) {
    const std::vector<std::string>& lines = lines_of(at.absolute);
    if (line < 1 || static_cast<std::size_t>(line) > lines.size()) return true;
    std::string word = names::last_component(names::without_template_arguments(name_of(symbol, signature, at)));
    if (!word.empty() && word[0] == '~') word.erase(0, 1);
    return word.empty() || lines[static_cast<std::size_t>(line) - 1].find(word) != std::string::npos;
  }

  // Every function unit `u` defines under the root, once, by where it is defined and what it is
  // named. A lambda, and a member of a class a macro writes inside a function's body, are set
  // aside for the function they are written in.
  void collect_definitions(std::size_t u) {
    const unit_store::unit& unit = units_[u];
    for (const unit_store::node& n : unit.nodes) {
      if (!n.defined || n.file == none) continue;
      const place& at = place_of(n.file, unit.directory);
      if (!at.under_root) continue;
      text symbol = n.name.symbol;
      const std::string& full = full_of(symbol);
      const std::string& signature = str(n.signature);
      // A lambda is a scope of its own, outside every bracket: one among a template's arguments
      // ("apply<main()::{lambda()#1}>") makes no lambda of the function.
      if (std::size_t lambda = outside_brackets(full, "::{lambda("); lambda != std::string::npos) {
        lambdas_[u].push_back({n.name.key(), names::without_return_type(full.substr(0, lambda)), at.shown, n.line});
        continue;
      }
      // A generic lambda's symbol may not demangle; GCC's signature names it all the same.
      if (std::size_t lambda = outside_brackets(signature, "::<lambda("); lambda != std::string::npos) {
        lambdas_[u].push_back({n.name.key(), names::without_return_type(signature.substr(0, lambda)), at.shown, n.line});
        continue;
      }
      if (std::binary_search(unit.artificial.begin(), unit.artificial.end(), symbol)) continue;
      // A member of a class that a macro writes inside a function's body (an assertion macro's
      // helper) is part of that function too: nothing the reader sees names it.
      if (std::size_t local = local_scope_end(full);
          local != std::string::npos && !spelt_at(at, n.line, symbol, n.signature)) {
        lambdas_[u].push_back({n.name.key(), names::without_return_type(full.substr(0, local)), at.shown, n.line});
        continue;
      }
      std::string parameters = names::parameters_in_signature(signature);
      if (parameters.empty()) parameters = names::parameters_of(str(symbol));
      function f{str(symbol), name_of(symbol, n.signature, at), parameters,
                 at.shown, n.line, n.column, signature.rfind("virtual ", 0) == 0,
                 "", macro_label_at(at, n.line, symbol, n.signature)};
      identity key{f.file, f.line, f.column, f.name};
      auto [found, fresh] = by_identity_.emplace(key, result_.functions.size());
      if (fresh) result_.functions.push_back(f);
      own_[u][n.name.key()] = found->second;
      bool local = n.name.prefix != none;
      if (str(symbol).find("_GLOBAL__N_") == std::string::npos)
        add_once(local ? copies_[symbol] : external_[symbol], found->second);
      add_once(by_demangled_[full], found->second);
    }
  }

  void collect_kept_lines() {
    for (const auto& [file, lines] : store_.kept()) {
      if (!under(file, root_)) continue;
      std::vector<bool>& kept = result_.kept_lines[shown_path(file, source_root_)];
      if (kept.size() < lines.size()) kept.resize(lines.size());
      for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i]) kept[i] = true;
    }
  }

  // Each lambda into the function that defines it: of the functions its enclosing name names
  // (a static function of that name in each of two files), the one whose body it is written in,
  // the last defined before it in its file.
  void fold_lambdas() {
    for (std::size_t u = 0; u < units_.size(); ++u)
      for (const scoped& l : lambdas_[u]) {
        auto found = by_demangled_.find(l.enclosing);
        if (found == by_demangled_.end()) continue;
        std::size_t chosen = found->second.size() == 1 ? found->second.front() : result_.functions.size();
        for (std::size_t f : found->second) {
          const function& d = result_.functions[f];
          if (d.file == l.file && d.line <= l.line &&
              (chosen == result_.functions.size() || result_.functions[chosen].file != l.file ||
               result_.functions[chosen].line < d.line))
            chosen = f;
        }
        if (chosen < result_.functions.size()) {
          own_[u][l.title] = chosen;
          folded_.insert({u, l.title});
        }
      }
  }

  using node_map = std::unordered_map<std::uint64_t, const unit_store::node*>;

  // The functions a title of unit `u` stands for: its own definition; a global symbol's
  // definitions elsewhere; a complete-object constructor or destructor, which GCC emits as an
  // alias of another, by its demangled signature; and, where two compilers spell a type
  // differently (uintptr_t) and so mangle the same function two ways, the functions under the
  // root of the same name and parameter count.
  std::vector<std::size_t> targets_of(std::size_t u, unit_store::title title, const node_map& nodes) {
    if (auto found = own_[u].find(title.key()); found != own_[u].end()) return {found->second};
    auto declared = nodes.find(title.key());
    if (declared != nodes.end() && declared->second->defined) return {};  // defined outside
    text symbol = title.symbol;
    if (auto found = external_.find(symbol); found != external_.end()) return found->second;
    if (auto found = copies_.find(symbol); found != copies_.end()) return found->second;
    // A function the unit declares outside the root is a library's: no alias of one of the
    // root's, and not worth its demangled name, which for a library's template runs long.
    bool declared_outside = declared != nodes.end() && (declared->second->file == none ||
                                                        !place_of(declared->second->file, units_[u].directory).under_root);
    if (declared_outside) return {};
    if (auto found = by_demangled_.find(full_of(symbol)); found != by_demangled_.end())
      return found->second;
    if (declared == nodes.end()) return {};
    const unit_store::node& d = *declared->second;
    const std::string& name = name_of(symbol, d.signature, d.file);
    int parameters = names::parameter_count(names::parameters_in_signature(str(d.signature)));
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < result_.functions.size(); ++i)
      if (result_.functions[i].name == name &&
          names::parameter_count(result_.functions[i].parameters) == parameters)
        found.push_back(i);
    return found;
  }

  // The functions a class's table names by `member` ("ns::Shape::area", "Box<int>::get"): those of
  // that name, or, for a template's member, of its name without the arguments.
  std::vector<std::size_t> functions_named(const std::string& member) const {
    auto found = by_name_.find(member);
    if (found == by_name_.end()) found = by_name_.find(names::without_template_arguments(member));
    if (found == by_name_.end()) return {};
    std::vector<std::size_t> unique = found->second;
    std::sort(unique.begin(), unique.end());
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    return unique;
  }

  // A call site once, whichever units make it: a header's inline function makes its calls in
  // every unit that includes it.
  void add_call(call c) {
    result_.calls.push_back(std::move(c));
    if (!seen_calls_.insert(result_.calls.size() - 1).second) result_.calls.pop_back();
  }

  // Each call unit `u` makes from a function under the root, by its kind.
  void collect_calls(std::size_t u) {
    const unit_store::unit& unit = units_[u];
    node_map nodes;
    for (const unit_store::node& n : unit.nodes) nodes[n.name.key()] = &n;
    auto callee_name = [&](unit_store::title title) {
      auto declared = nodes.find(title.key());
      return name_of(title.symbol, declared == nodes.end() ? none : declared->second->signature,
                     declared == nodes.end() ? none : declared->second->file);
    };
    // A function this unit declares and does not define: its declaration's place.
    for (const unit_store::node& n : unit.nodes) {
      if (n.defined || n.file == none) continue;
      const place& at = place_of(n.file, unit.directory);
      if (!at.under_root) continue;
      for (std::size_t f : targets_of(u, n.name, nodes))
        if (result_.functions[f].declared_in.empty()) result_.functions[f].declared_in = at.shown;
    }
    std::map<std::pair<text, std::size_t>, text> virtual_member;
    for (const unit_store::virtual_call& v : unit.virtual_calls) virtual_member[{v.caller, v.nth}] = v.member;
    std::unordered_map<std::uint64_t, std::size_t> indirect_made;  // by caller, so far
    for (const unit_store::edge& e : unit.edges) {
      bool indirect = e.target.prefix == none && e.target.symbol == indirect_;
      std::size_t nth = indirect ? indirect_made[e.source.key()]++ : 0;
      auto caller = own_[u].find(e.source.key());
      if (caller == own_[u].end()) continue;  // a call made outside the root
      std::string file = e.file == none ? "" : place_of(e.file, unit.directory).shown;
      auto add = [&](call_kind kind, std::size_t callee, const std::string& name) {
        add_call({kind, caller->second, callee, name, file, e.line, e.column});
      };
      if (indirect) {
        // A virtual call is a call of the member the code names, where the compiler says which.
        auto member = virtual_member.find({e.source.symbol, nth});
        std::vector<std::size_t> named = member == virtual_member.end() ? std::vector<std::size_t>{}
                                                                        : functions_named(str(member->second));
        if (named.size() == 1) add(call_kind::direct, named.front(), result_.functions[named.front()].name);
        else add(call_kind::indirect, 0, "(through a pointer)");
        continue;
      }
      text target_symbol = e.target.symbol;
      if (std::binary_search(unit.artificial.begin(), unit.artificial.end(), target_symbol)) {
        add(call_kind::implicit, 0, callee_name(e.target));
        continue;
      }
      std::vector<std::size_t> callees = targets_of(u, e.target, nodes);
      // One of a constructor's or destructor's variants calling another (the deleting destructor
      // the complete one) is the compiler's own plumbing: two symbols of one name. A template's
      // instance calling another instance (a recursion over a type list) is a call the source
      // makes.
      if (text source_symbol = e.source.symbol;
          callees.size() == 1 && callees.front() == caller->second && source_symbol != target_symbol &&
          full_of(source_symbol) == full_of(target_symbol))
        continue;
      // A function calling its own lambda, or its local helper's member, calls nothing of another.
      if (callees.size() == 1 && callees.front() == caller->second && folded_.count({u, e.target.key()})) continue;
      if (callees.empty()) add(call_kind::outside, 0, callee_name(e.target));
      for (std::size_t callee : callees) add(call_kind::direct, callee, result_.functions[callee].name);
    }
  }

  // The addresses unit `u` takes of functions under the root; the dump names symbols, the unit's
  // titles mark its local ones with the file.
  void collect_references(std::size_t u) {
    std::unordered_map<text, std::size_t> own_by_symbol;
    for (const auto& [title, index] : own_[u]) own_by_symbol[static_cast<text>(title)] = index;
    auto functions_of = [&](text symbol) -> std::vector<std::size_t> {
      if (auto found = own_by_symbol.find(symbol); found != own_by_symbol.end()) return {found->second};
      if (auto found = external_.find(symbol); found != external_.end()) return found->second;
      if (auto found = copies_.find(symbol); found != copies_.end()) return found->second;
      return {};
    };
    for (const unit_store::reference& r : units_[u].references)
      for (std::size_t from : functions_of(r.from))
        for (std::size_t to : functions_of(r.to)) result_.references.push_back({from, to});
  }

  static auto key_of(const call& c) { return std::tie(c.file, c.line, c.caller, c.callee_name, c.callee, c.kind); }

  // In the order of their place; each reference once.
  void once_each() {
    std::sort(result_.calls.begin(), result_.calls.end(),
              [&](const call& a, const call& b) { return key_of(a) < key_of(b); });
    auto reference_key = [](const reference& r) { return std::make_pair(r.from, r.to); };
    std::sort(result_.references.begin(), result_.references.end(),
              [&](const reference& a, const reference& b) { return reference_key(a) < reference_key(b); });
    result_.references.erase(
        std::unique(result_.references.begin(), result_.references.end(),
                    [&](const reference& a, const reference& b) { return reference_key(a) == reference_key(b); }),
        result_.references.end());
  }

  using identity = std::tuple<std::string, int, int, std::string>;

  // The calls so far by their key, as indices into them.
  struct call_hash {
    const std::vector<call>* calls;
    std::size_t operator()(std::size_t i) const {
      const call& c = (*calls)[i];
      std::size_t h = std::hash<std::string>()(c.file) ^ (std::hash<std::string>()(c.callee_name) << 1);
      return h ^ (static_cast<std::size_t>(c.line) * 1000003u) ^ (c.caller * 7919u) ^ (c.callee * 131u) ^
             static_cast<std::size_t>(c.kind);
    }
  };
  struct call_equal {
    const std::vector<call>* calls;
    bool operator()(std::size_t a, std::size_t b) const { return key_of((*calls)[a]) == key_of((*calls)[b]); }
  };

  const unit_store& store_;
  std::vector<unit_store::unit>& units_;
  const std::string& source_root_;
  fs::path root_;
  text indirect_;  // the title of a call through a pointer
  program result_;
  std::unordered_set<std::size_t, call_hash, call_equal> seen_calls_{64, call_hash{&result_.calls},
                                                                     call_equal{&result_.calls}};
  std::unordered_map<std::uint64_t, place> places_;  // by directory and file
  std::unordered_map<text, std::string> demangled_;
  struct name_key {
    text symbol, signature;
    std::uint32_t file;
    bool operator==(const name_key&) const = default;
  };
  struct name_key_hash {
    std::size_t operator()(const name_key& k) const {
      return std::hash<std::uint64_t>()((static_cast<std::uint64_t>(k.symbol) << 32 | k.signature) ^
                                        (static_cast<std::uint64_t>(k.file) * 0x9e3779b97f4a7c15u));
    }
  };
  std::unordered_map<name_key, std::string, name_key_hash> names_;
  std::map<std::string, std::vector<std::string>> source_lines_;
  std::map<identity, std::size_t> by_identity_;
  // Global symbols to their definitions: those a unit defines for the others first, then inline
  // and template definitions, which each unit has a copy of.
  std::unordered_map<text, std::vector<std::size_t>> external_, copies_;
  // Keyed by views of the demangled names above: for constructor aliases.
  std::unordered_map<std::string_view, std::vector<std::size_t>> by_demangled_;
  // By name, with and without template arguments: views of the functions' names, and of those
  // without their arguments kept here.
  std::unordered_map<std::string_view, std::vector<std::size_t>> by_name_;
  std::deque<std::string> bare_names_;
  std::vector<std::unordered_map<std::uint64_t, std::size_t>> own_;  // per unit, by title
  // A lambda is part of the function it is written in: the calls its body makes are that
  // function's, as the source shows them. Per unit: its title, the enclosing function's name.
  struct scoped {
    std::uint64_t title;    // the unit's title of it
    std::string enclosing;  // the demangled name of its function
    std::string file;       // where it is written, shown
    int line = 0;
  };
  std::vector<std::vector<scoped>> lambdas_;
  std::set<std::pair<std::size_t, std::uint64_t>> folded_;  // by unit, the titles folded so
};

}  // namespace

program build(unit_store&& units) { return builder(units).build(); }

program build(const std::vector<unit_files>& units, const std::string& source_root) {
  unit_store store(source_root);
  for (std::size_t u = 0; u < units.size(); ++u) store.add(u, units[u]);
  return build(std::move(store));
}

program restricted(const program& p, const std::function<bool(const std::string& file)>& judged,
                   bool with_callees) {
  program kept;
  kept.kept_lines = p.kept_lines;
  std::vector<bool> own(p.functions.size()), wanted(p.functions.size());
  for (std::size_t i = 0; i < p.functions.size(); ++i) {
    wanted[i] = own[i] = judged(p.functions[i].file);
    wanted[i] = wanted[i] || (with_callees && !p.functions[i].declared_in.empty() && judged(p.functions[i].declared_in));
  }
  if (with_callees) {
    // The members of a class a kept function is a member of: the generator documents the whole
    // class where it reads it, also members defined elsewhere and called only virtually. A scope
    // is a class where a member of it is virtual, or is its constructor or destructor.
    auto scope_of = [](const std::string& name) {
      std::string bare = names::without_template_arguments(name);
      std::size_t at = bare.rfind("::");
      return at == std::string::npos ? std::string() : bare.substr(0, at);
    };
    std::set<std::string> classes, kept_scopes;
    for (const function& f : p.functions) {
      std::string scope = scope_of(f.name), last = names::last_component(scope);
      std::string member = names::last_component(names::without_template_arguments(f.name));
      if (!scope.empty() && (f.is_virtual || member == last || member == "~" + last)) classes.insert(scope);
    }
    for (std::size_t i = 0; i < p.functions.size(); ++i)
      if (own[i]) kept_scopes.insert(scope_of(p.functions[i].name));
    for (std::size_t i = 0; i < p.functions.size(); ++i)
      if (std::string scope = scope_of(p.functions[i].name); classes.count(scope) && kept_scopes.count(scope))
        wanted[i] = true;
    for (const call& c : p.calls)
      if (c.kind == call_kind::direct && own[c.caller]) wanted[c.callee] = true;
    for (const reference& r : p.references)
      if (own[r.from]) wanted[r.to] = true;
  }
  std::vector<std::size_t> index(p.functions.size(), p.functions.size());
  for (std::size_t i = 0; i < p.functions.size(); ++i)
    if (wanted[i]) {
      index[i] = kept.functions.size();
      kept.functions.push_back(p.functions[i]);
    }
  auto in = [&](std::size_t i) { return index[i] < p.functions.size(); };
  for (call c : p.calls) {
    if (!own[c.caller]) continue;
    if (c.kind == call_kind::direct && !in(c.callee)) c.kind = call_kind::outside;
    c.callee = c.kind == call_kind::direct ? index[c.callee] : 0;
    c.caller = index[c.caller];
    kept.calls.push_back(c);
  }
  for (const reference& r : p.references)
    if (own[r.from] && in(r.to)) kept.references.push_back({index[r.from], index[r.to]});
  return kept;
}

bool left_out(const program& p, const std::string& file, int line) {
  auto found = p.kept_lines.find(file);
  if (found == p.kept_lines.end() || line < 1) return false;
  return static_cast<std::size_t>(line) >= found->second.size() ||
         !found->second[static_cast<std::size_t>(line)];
}

std::vector<std::string> shown_names(const program& p) {
  std::map<std::string, std::vector<std::size_t>> by_name;
  for (std::size_t t = 0; t < p.functions.size(); ++t) by_name[p.functions[t].name].push_back(t);
  std::vector<std::string> shown(p.functions.size());
  for (std::size_t t = 0; t < p.functions.size(); ++t) {
    const function& f = p.functions[t];
    bool other_parameters = false, same_parameters = false;
    for (std::size_t other : by_name[f.name]) {
      if (other == t) continue;
      (p.functions[other].parameters == f.parameters ? same_parameters : other_parameters) = true;
    }
    shown[t] = other_parameters ? f.name + f.parameters : f.name;
    if (same_parameters) shown[t] += " at " + f.file + ":" + std::to_string(f.line);
    if (!f.label.empty()) shown[t] += " \"" + f.label + "\"";
  }
  return shown;
}

std::vector<virtual_call> virtual_calls_of(const std::map<std::string, std::vector<gcc_ipa_dump::indirect_call>>& calls,
                                           const std::map<std::string, std::vector<std::string>>& tables) {
  std::vector<virtual_call> found;
  // GCC's call graph names the type without its scopes ("B" for ns::B): the one table of that
  // last name where the name alone finds none.
  auto table_of = [&](const std::string& type) {
    auto found = tables.find(type);
    if (found != tables.end() || type.empty()) return found;
    auto only = tables.end();
    for (auto t = tables.begin(); t != tables.end(); ++t)
      if (t->first.size() > type.size() + 2 && t->first.ends_with("::" + type)) {
        if (only != tables.end()) return tables.end();
        only = t;
      }
    return only;
  };
  for (const auto& [caller, list] : calls)
    for (std::size_t i = 0; i < list.size(); ++i) {
      auto table = table_of(list[i].type);
      if (list[i].token < 0 || table == tables.end() || static_cast<std::size_t>(list[i].token) >= table->second.size())
        continue;
      const std::string& member = table->second[static_cast<std::size_t>(list[i].token)];
      if (!member.empty()) found.push_back({caller, i, member});
    }
  return found;
}

std::string summary_of(const unit_files& u) {
  std::string text = "references " + std::to_string(u.references.size()) + "\n";
  for (const gcc_ipa_dump::reference& r : u.references) text += r.from + "\t" + r.to + "\n";
  text += "artificial " + std::to_string(u.artificial.size()) + "\n";
  for (const std::string& a : u.artificial) text += a + "\n";
  text += "virtual " + std::to_string(u.virtual_calls.size()) + "\n";
  for (const virtual_call& v : u.virtual_calls) text += v.caller + "\t" + std::to_string(v.nth) + "\t" + v.member + "\n";
  text += "kept " + std::to_string(u.kept.size()) + "\n";
  for (const auto& [file, lines] : u.kept) {
    text += file + "\t";
    for (std::size_t i = 0; i < lines.size(); ++i) text += lines[i] ? '1' : '0';
    text += "\n";
  }
  return text;
}

bool read_summary(const std::string& text, unit_files& into) {
  std::istringstream in(text);
  auto count_of = [&](const char* heading, std::size_t& n) {
    std::string word;
    return static_cast<bool>(in >> word >> n) && word == heading && in.ignore(1);
  };
  std::size_t n = 0;
  std::string line;
  if (!count_of("references", n)) return false;
  for (std::size_t i = 0; i < n && std::getline(in, line); ++i) {
    std::size_t tab = line.find('\t');
    if (tab == std::string::npos) return false;
    into.references.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  if (!count_of("artificial", n)) return false;
  for (std::size_t i = 0; i < n && std::getline(in, line); ++i) into.artificial.push_back(line);
  if (!count_of("virtual", n)) return false;
  for (std::size_t i = 0; i < n && std::getline(in, line); ++i) {
    std::size_t tab = line.find('\t'), second = line.find('\t', tab + 1);
    if (second == std::string::npos) return false;
    into.virtual_calls.push_back(
        {line.substr(0, tab), std::stoul(line.substr(tab + 1, second - tab - 1)), line.substr(second + 1)});
  }
  if (!count_of("kept", n)) return false;
  for (std::size_t i = 0; i < n && std::getline(in, line); ++i) {
    std::size_t tab = line.rfind('\t');
    if (tab == std::string::npos) return false;
    std::vector<bool>& lines = into.kept[line.substr(0, tab)];
    for (std::size_t c = tab + 1; c < line.size(); ++c) lines.push_back(line[c] == '1');
  }
  return static_cast<bool>(in) || in.eof();
}

}  // namespace truth
