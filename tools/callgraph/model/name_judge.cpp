#include "model/name_judge.h"

#include "base/source_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <tuple>

#include "model/names.h"

namespace name_judge {

namespace {

namespace fs = std::filesystem;

constexpr char outside_root[] = "\x01outside";

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void replace_all(std::string& s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

std::string without_trailing_qualifiers(std::string s) {
  for (;;) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    bool cut = false;
    for (const std::string q : {" const", " volatile", " noexcept", " &&", " &"})
      if (ends_with(s, q)) {
        s.erase(s.size() - q.size());
        cut = true;
        break;
      }
    if (!cut) return s;
  }
}

bool is_unit_file(const std::string& file) {
  return source_files::is_source(file);
}

// Where the parameter list that ends `s` (its qualifiers cut off) opens; npos where it has none,
// or the parentheses are an operator's own name ("operator()").
std::size_t parameters_open(const std::string& s) {
  if (s.empty() || s.back() != ')') return std::string::npos;
  int depth = 0;
  for (std::size_t i = s.size(); i-- > 0;) {
    if (s[i] == ')') ++depth;
    if (s[i] == '(' && --depth == 0) {
      std::string before = s.substr(0, i);
      while (!before.empty() && before.back() == ' ') before.pop_back();
      return ends_with(before, "operator") ? std::string::npos : i;
    }
  }
  return std::string::npos;
}

// The parameter list and qualifiers a tool gives with a name ("sum(int, int)" -> "(int, int)");
// empty where it gives none.
std::string parameters_given(const std::string& name) {
  if (name.find("{lambda") != std::string::npos) return "";
  std::size_t open = parameters_open(without_trailing_qualifiers(name));
  return open == std::string::npos ? "" : name.substr(open);
}

struct index {
  std::map<std::string, std::vector<std::size_t>> by_name, by_last;
};

}  // namespace

const char* name_of(verdict v) {
  switch (v) {
    case verdict::drawn: return "drawn";
    case verdict::missed: return "missed";
    case verdict::reference: return "reference";
    case verdict::invented: return "invented";
    case verdict::not_executed: return "not-executed";
    case verdict::outside: return "outside";
    case verdict::through_pointer: return "through-pointer";
  }
  return "";
}

std::string comparable(const std::string& name) {
  std::string s = name;
  // A lambda ("f()::{lambda()#1}::operator()() const", clang's "f()::(anonymous
  // class)::operator()") is the function that holds it, as in the compiler's graph.
  if (std::size_t lambda = s.find("::{lambda"); lambda != std::string::npos) s.erase(lambda);
  if (std::size_t lambda = s.find(")::(anonymous class)::operator()"); lambda != std::string::npos)
    s.erase(lambda + 1);
  replace_all(s, "(anonymous namespace)", "anonymous_namespace");
  replace_all(s, "operator\"\" ", "operator\"\"");
  for (std::size_t at = s.find("anonymous_namespace{"); at != std::string::npos;
       at = s.find("anonymous_namespace{", at + 1)) {
    std::size_t close = s.find('}', at);
    if (close == std::string::npos) break;
    s.erase(at + 19, close + 1 - (at + 19));
  }
  s = without_trailing_qualifiers(s);
  if (std::size_t open = parameters_open(s); open != std::string::npos) {
    s.erase(open);
    while (!s.empty() && s.back() == ' ') s.pop_back();
  }
  s = names::without_template_arguments(s);
  // A return type before the name: the last blank outside brackets that is not an operator's.
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '(' || c == '<' || c == '[') ++depth;
    if (c == ')' || c == '>' || c == ']') --depth;
    if (c == ' ' && depth == 0 && !ends_with(s.substr(0, i), "operator")) start = i + 1;
  }
  return s.substr(start);
}

judgement judge(const named_graph::graph& g, const truth::program& t, const context& with) {
  judgement j;
  j.has_caller_graph = g.has_caller_graph;
  fs::path root = fs::path(with.source_root).lexically_normal();

  index found;
  std::vector<std::string> comparables;
  std::map<std::string, int> sharing;  // functions of each name, to show parameters where needed
  for (std::size_t i = 0; i < t.functions.size(); ++i) {
    comparables.push_back(comparable(t.functions[i].name));
    found.by_name[comparables.back()].push_back(i);
    found.by_last[names::last_component(comparables.back())].push_back(i);
    ++sharing[t.functions[i].name];
  }
  std::set<std::string> project_scopes;  // the outermost scopes of the project's functions
  for (const std::string& c : comparables)
    if (c.find("::") != std::string::npos) project_scopes.insert(c.substr(0, c.find("::")));
  std::map<std::string, int> sharing_parameters;  // one per platform file: told apart by file
  for (const truth::function& fn : t.functions) ++sharing_parameters[fn.name + fn.parameters];
  auto shown_name = [&](std::size_t f) {
    const truth::function& fn = t.functions[f];
    if (sharing_parameters[fn.name + fn.parameters] > 1)
      return fn.name + fn.parameters + " [" + fn.file + "]";
    return sharing[fn.name] > 1 ? fn.name + fn.parameters : fn.name;
  };
  auto shown = [&](const std::string& file) -> std::string {
    if (file.empty()) return "";
    fs::path p = fs::path(file).is_absolute() ? fs::path(file) : fs::path(with.directory) / file;
    p = p.lexically_normal();
    auto [r, q] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
    if (r != root.end()) return outside_root;
    return paths::shown_path(p.string(), root.string());
  };
  auto candidates = [&](const std::string& tool_name) {
    std::string c = comparable(tool_name);
    if (auto it = found.by_name.find(c); it != found.by_name.end()) return it->second;
    std::vector<std::size_t> result;
    auto it = found.by_last.find(names::last_component(c));
    if (it == found.by_last.end()) return result;
    for (std::size_t f : it->second)
      if (ends_with(comparables[f], "::" + c)) result.push_back(f);
    if (!result.empty() || c.find("::") == std::string::npos) return result;
    // A name that leaves out an inline namespace ("lib::version" for "lib::v2::version"): its
    // scopes in the same order among the function's.
    auto scopes = [](const std::string& name) {
      std::vector<std::string> parts;
      for (std::size_t from = 0;;) {
        std::size_t at = name.find("::", from);
        parts.push_back(name.substr(from, at - from));
        if (at == std::string::npos) return parts;
        from = at + 2;
      }
    };
    std::vector<std::string> wanted = scopes(c);
    for (std::size_t f : it->second) {
      std::vector<std::string> have = scopes(comparables[f]);
      std::size_t k = 0;
      for (const std::string& part : have)
        if (k < wanted.size() && part == wanted[k]) ++k;
      if (k == wanted.size() && have.front() == wanted.front()) result.push_back(f);
    }
    return result;
  };
  auto narrowed = [&](std::vector<std::size_t> cands, const named_graph::end& e,
                      const std::string& site_file, int site_line, const std::string& unit) {
    if (cands.size() <= 1) return cands;
    if (std::string given = parameters_given(e.name); !given.empty()) {
      std::vector<std::size_t> same;
      for (std::size_t f : cands)
        if (names::comparable_parameters(t.functions[f].parameters) == names::comparable_parameters(given))
          same.push_back(f);
      if (!same.empty()) cands = same;
      if (cands.size() == 1) return cands;
    }
    if (std::string file = shown(e.file); !file.empty()) {
      std::vector<std::size_t> same;
      int best = -1;
      for (std::size_t f : cands) {
        if (t.functions[f].file != file) continue;
        int distance = e.line == 0 ? 0 : std::abs(t.functions[f].line - e.line);
        if (best < 0 || distance < best) same.clear(), best = distance;
        if (distance == best) same.push_back(f);
      }
      if (!same.empty()) cands = same;
      if (cands.size() == 1) return cands;
    }
    if (!site_file.empty()) {
      std::size_t best = edge::none;
      for (std::size_t f : cands)
        if (t.functions[f].file == site_file && t.functions[f].line <= site_line &&
            (best == edge::none || t.functions[f].line > t.functions[best].line))
          best = f;
      if (best != edge::none) return std::vector<std::size_t>{best};
    }
    if (!unit.empty()) {
      // A function with internal linkage defined in another unit's source file cannot be
      // called from this one: an anonymous namespace's, or one this unit defines too.
      std::vector<std::size_t> seen;
      for (std::size_t f : cands) {
        const truth::function& fn = t.functions[f];
        bool internal = fn.name.find("anonymous_namespace") != std::string::npos ||
                        std::any_of(cands.begin(), cands.end(), [&](std::size_t g) {
                          return t.functions[g].file == unit && t.functions[g].name == fn.name &&
                                 t.functions[g].parameters == fn.parameters;
                        });
        if (fn.file == unit || !is_unit_file(fn.file) || !internal) seen.push_back(f);
      }
      if (!seen.empty()) return seen;
    }
    return cands;
  };

  // The true calls between functions, by pair, with their sites; and the taken addresses.
  std::map<std::pair<std::size_t, std::size_t>, std::vector<std::pair<std::string, int>>> calls;
  std::set<std::pair<std::size_t, std::size_t>> references;
  std::map<std::size_t, std::set<std::string>> outside_calls;  // by caller: callees' last names
  for (const truth::call& c : t.calls) {
    if (c.kind == truth::call_kind::direct)
      calls[{c.caller, c.callee}].push_back({c.file, c.line});
    else
      outside_calls[c.caller].insert(names::last_component(comparable(c.callee_name)));
  }
  std::set<std::size_t> calls_through_pointer, address_taken;
  for (const truth::call& c : t.calls)
    if (c.kind == truth::call_kind::indirect) calls_through_pointer.insert(c.caller);
  for (const truth::reference& r : t.references) {
    references.insert({r.from, r.to});
    address_taken.insert(r.to);
  }

  std::set<std::pair<std::string, int>> executed;
  for (const auto& [file, line] : with.executed)
    if (std::string s = shown(file); !s.empty() && s != outside_root) executed.insert({s, line});
  // A function ran where a line from its definition up to the next function of its file did:
  // a call on a line that ran may still not have been made (a condition on the same line, the
  // other platform's definition).
  std::vector<bool> ran_function(t.functions.size(), false);
  for (std::size_t f = 0; f < t.functions.size(); ++f) {
    int last = 1 << 30;
    for (const truth::function& other : t.functions)
      if (other.file == t.functions[f].file && other.line > t.functions[f].line)
        last = std::min(last, other.line - 1);
    auto from = executed.lower_bound({t.functions[f].file, t.functions[f].line});
    ran_function[f] = from != executed.end() && from->first == t.functions[f].file && from->second <= last;
  }
  // What each kind of graph gives, by (caller, callee), the best verdict kept.
  using key = std::tuple<graph_kind, std::size_t, std::size_t, std::string>;
  std::map<key, edge> given;
  auto rank = [](verdict v) {
    return v == verdict::drawn ? 0 : v == verdict::through_pointer ? 1 : v == verdict::reference ? 2 : 3;
  };
  auto judge_edges = [&](const std::vector<named_graph::edge>& edges, graph_kind kind) {
    for (const named_graph::edge& e : edges) {
      counts& n = kind == graph_kind::call ? j.call : j.caller;
      std::string site_file = shown(e.site_file);
      if (shown(e.caller.file) == outside_root || site_file == outside_root) {
        ++n.outside;
        continue;
      }
      std::string unit = shown(e.unit);
      std::vector<std::size_t> callers =
          narrowed(candidates(e.caller.name), e.caller, site_file, e.site_line, unit);
      if (callers.empty() || shown(e.callee.file) == outside_root) {
        ++n.outside;
        continue;
      }
      std::vector<std::size_t> callees = narrowed(candidates(e.callee.name), e.callee, "", 0, unit);
      std::string where = site_file.empty() ? "" : site_file + ":" + std::to_string(e.site_line);
      edge result{kind, shown_name(callers.front()), e.callee.name, verdict::invented, where,
                  callers.front(), edge::none};
      std::string unmatched;
      if (callees.empty()) {
        std::string name = comparable(e.callee.name);
        std::string last = names::last_component(name);
        // A tool that resolves names as the compiler does names only real functions: one the
        // project does not define is the libraries', unless it is in the project's own scope
        // (a member the compiler never calls, such as a trivial constructor).
        bool library = with.resolves_names && !project_scopes.count(name.substr(0, name.find("::")));
        for (std::size_t c : callers) library = library || outside_calls[c].count(last) > 0;
        if (library) {
          ++n.outside;
          continue;
        }
        // A member with no body the compiler saw, named by a caller that calls through a pointer:
        // the declared target of a virtual call (a pure virtual function).
        bool through_pointer = with.resolves_names && name.find("::") != std::string::npos;
        bool calls_through = false;
        for (std::size_t c : callers) calls_through = calls_through || calls_through_pointer.count(c) > 0;
        if (through_pointer && calls_through) {
          result.result = verdict::through_pointer;
          given.try_emplace(key{kind, result.caller_function, edge::none, name}, result);
          continue;
        }
        unmatched = comparable(e.callee.name);
      } else {
        // Every pair the compiler calls (at this site, where the tool gives one and a pair
        // has it): a name the tool cannot tell apart covers each function of that name it
        // calls. Else a pair whose address is taken; else the first.
        std::vector<std::pair<std::size_t, std::size_t>> true_pairs, at_site;
        std::pair<std::size_t, std::size_t> chosen{callers.front(), callees.front()};
        bool taken = false;
        for (std::size_t c : callers)
          for (std::size_t d : callees) {
            if (auto it = calls.find({c, d}); it != calls.end()) {
              true_pairs.push_back({c, d});
              if (std::find(it->second.begin(), it->second.end(),
                            std::make_pair(site_file, e.site_line)) != it->second.end())
                at_site.push_back({c, d});
            } else if (!taken && references.count({c, d})) {
              chosen = {c, d};
              taken = true;
            }
          }
        if (!at_site.empty()) true_pairs = at_site;
        // A run shows only the definitions that ran: not the other platform's.
        if (with.dynamic && true_pairs.size() > 1) {
          std::vector<std::pair<std::size_t, std::size_t>> ran;
          for (const auto& p : true_pairs)
            if (ran_function[p.second]) ran.push_back(p);
          if (!ran.empty()) true_pairs = ran;
        }
        for (const auto& [c, d] : true_pairs) {
          edge drawn{kind, shown_name(c), shown_name(d), verdict::drawn, where, c, d};
          given[key{kind, c, d, ""}] = drawn;
        }
        if (!true_pairs.empty()) continue;
        // The call of a lambda by the function that holds it: one function in the compiler's graph.
        if (callers == callees && (e.callee.name.find("{lambda") != std::string::npos ||
             e.callee.name.find("(anonymous class)::operator()") != std::string::npos)) {
          ++n.outside;
          continue;
        }
        // A call the caller makes through a pointer or a virtual function: the compiler's graph
        // does not say where such a call lands.
        bool through_pointer = false;
        for (std::size_t c : callers)
          through_pointer = through_pointer || calls_through_pointer.count(c) > 0;
        if (through_pointer && !taken) {
          bool candidate = false;
          for (std::size_t d : callees)
            candidate = candidate || address_taken.count(d) > 0 ||
                        t.functions[d].name.find("::") != std::string::npos;
          if (candidate) {
            result.caller_function = chosen.first;
            result.callee_function = chosen.second;
            result.caller = shown_name(chosen.first);
            result.callee = shown_name(chosen.second);
            result.result = verdict::through_pointer;
            given.try_emplace(key{kind, chosen.first, chosen.second, ""}, result);
            continue;
          }
        }
        result.caller_function = chosen.first;
        result.callee_function = chosen.second;
        result.caller = shown_name(chosen.first);
        result.callee = shown_name(chosen.second);
        result.result = taken ? verdict::reference : verdict::invented;
      }
      key k{kind, result.caller_function, result.callee_function, unmatched};
      auto [it, fresh] = given.try_emplace(k, result);
      if (!fresh && rank(result.result) < rank(it->second.result)) it->second = result;
    }
  };
  judge_edges(g.call, graph_kind::call);
  if (g.has_caller_graph) judge_edges(g.caller, graph_kind::caller);

  std::vector<graph_kind> kinds = {graph_kind::call};
  if (g.has_caller_graph) kinds.push_back(graph_kind::caller);
  for (graph_kind kind : kinds) {
    for (const auto& [pair, sites] : calls) {
      auto it = given.find(key{kind, pair.first, pair.second, ""});
      if (it != given.end() && it->second.result == verdict::drawn) continue;
      if (it != given.end()) given.erase(it);  // a true call is never a reference or invented
      bool ran = !with.dynamic ||
                 (ran_function[pair.second] &&
                  std::any_of(sites.begin(), sites.end(),
                              [&](const auto& s) { return executed.count(s) > 0; }));
      given.emplace(key{kind, pair.first, pair.second, ""},
                    edge{kind, shown_name(pair.first), shown_name(pair.second),
                         ran ? verdict::missed : verdict::not_executed,
                         sites.front().first + ":" + std::to_string(sites.front().second),
                         pair.first, pair.second});
    }
  }
  for (auto& [k, e] : given) {
    count(e.graph == graph_kind::call ? j.call : j.caller, e.result);
    j.edges.push_back(e);
  }
  std::sort(j.edges.begin(), j.edges.end(), [](const edge& a, const edge& b) {
    return std::tie(a.graph, a.caller, a.callee) < std::tie(b.graph, b.caller, b.callee);
  });
  return j;
}

void count(counts& into, verdict v) {
  switch (v) {
    case verdict::drawn: ++into.drawn; break;
    case verdict::missed: ++into.missed; break;
    case verdict::reference: ++into.reference; break;
    case verdict::invented: ++into.invented; break;
    case verdict::not_executed: ++into.not_executed; break;
    case verdict::outside: ++into.outside; break;
    case verdict::through_pointer: ++into.through_pointer; break;
  }
}

void add(counts& into, const counts& more) {
  into.drawn += more.drawn;
  into.missed += more.missed;
  into.reference += more.reference;
  into.invented += more.invented;
  into.not_executed += more.not_executed;
  into.outside += more.outside;
  into.through_pointer += more.through_pointer;
}

}  // namespace name_judge
