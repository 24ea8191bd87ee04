#include "model/name_judge.h"

#include "base/source_files.h"
#include "base/source_tokens.h"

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
  if (s.empty()) return std::string::npos;
  std::size_t open = source_tokens::opening_parenthesis(s, s.size() - 1);
  if (open == std::string::npos) return open;
  std::string before = s.substr(0, open);
  while (!before.empty() && before.back() == ' ') before.pop_back();
  return ends_with(before, "operator") ? std::string::npos : open;
}

// The parameter list and qualifiers a tool gives with a name ("sum(int, int)" -> "(int, int)");
// empty where it gives none.
std::string parameters_given(const std::string& name) {
  if (name.find("{lambda") != std::string::npos) return "";
  std::size_t open = parameters_open(without_trailing_qualifiers(name));
  return open == std::string::npos ? "" : name.substr(open);
}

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
  return names::without_return_type(s);
}

namespace {

using function_pair = std::pair<std::size_t, std::size_t>;

// A name's scopes in order: "a::b::f" -> a, b, f.
std::vector<std::string> scopes_of(const std::string& name) {
  std::vector<std::string> parts;
  for (std::size_t from = 0;;) {
    std::size_t at = name.find("::", from);
    parts.push_back(name.substr(from, at - from));
    if (at == std::string::npos) return parts;
    from = at + 2;
  }
}

// The compiler's functions found by the names and places a tool gives.
class function_index {
 public:
  function_index(const truth::program& t, const context& with)
      : t_(t), with_(with), root_(fs::path(with.source_root).lexically_normal()) {
    for (std::size_t i = 0; i < t.functions.size(); ++i) {
      comparables_.push_back(comparable(t.functions[i].name));
      by_name_[comparables_.back()].push_back(i);
      by_last_[names::last_component(comparables_.back())].push_back(i);
      ++sharing_[t.functions[i].name];
      ++sharing_parameters_[t.functions[i].name + t.functions[i].parameters];
    }
    for (const std::string& c : comparables_)
      if (c.find("::") != std::string::npos) project_scopes_.insert(c.substr(0, c.find("::")));
  }

  // A name shown with its parameters where two functions share it, and with its file where those
  // are the same too (one per platform file).
  std::string shown_name(std::size_t f) const {
    const truth::function& fn = t_.functions[f];
    if (sharing_parameters_.at(fn.name + fn.parameters) > 1) return fn.name + fn.parameters + " [" + fn.file + "]";
    return sharing_.at(fn.name) > 1 ? fn.name + fn.parameters : fn.name;
  }

  // A tool's path as shown under the source root; outside_root where it is not under it.
  std::string shown(const std::string& file) const {
    if (file.empty()) return "";
    fs::path p = fs::path(file).is_absolute() ? fs::path(file) : fs::path(with_.directory) / file;
    p = p.lexically_normal();
    auto [r, q] = std::mismatch(root_.begin(), root_.end(), p.begin(), p.end());
    if (r != root_.end()) return outside_root;
    return paths::shown_path(p.string(), root_.string());
  }

  // Whether a name's outermost scope is one of the project's functions'.
  bool in_project_scope(const std::string& name) const {
    return project_scopes_.count(name.substr(0, name.find("::"))) > 0;
  }

  // The functions a tool's name may stand for: of that name, of a name that ends in it, or of
  // one that leaves out an inline namespace ("lib::version" for "lib::v2::version").
  std::vector<std::size_t> candidates(const std::string& tool_name) const {
    std::string c = comparable(tool_name);
    if (auto it = by_name_.find(c); it != by_name_.end()) return it->second;
    std::vector<std::size_t> result;
    auto it = by_last_.find(names::last_component(c));
    if (it == by_last_.end()) return result;
    for (std::size_t f : it->second)
      if (ends_with(comparables_[f], "::" + c)) result.push_back(f);
    if (!result.empty() || c.find("::") == std::string::npos) return result;
    // Its scopes in the same order among the function's.
    std::vector<std::string> wanted = scopes_of(c);
    for (std::size_t f : it->second) {
      std::vector<std::string> have = scopes_of(comparables_[f]);
      std::size_t k = 0;
      for (const std::string& part : have)
        if (k < wanted.size() && part == wanted[k]) ++k;
      if (k == wanted.size() && have.front() == wanted.front()) result.push_back(f);
    }
    return result;
  }

  // The candidates narrowed by what the tool tells: the parameters, the definition's place, the
  // call's site, the unit. Each narrowing that leaves none is not taken.
  std::vector<std::size_t> narrowed(std::vector<std::size_t> candidates, const named_graph::end& e,
                                    const std::string& site_file, int site_line, const std::string& unit) const {
    if (candidates.size() > 1) by_parameters(candidates, e);
    if (candidates.size() > 1) by_definition(candidates, e);
    if (candidates.size() > 1 && !site_file.empty()) by_site(candidates, site_file, site_line);
    if (candidates.size() > 1 && !unit.empty()) by_unit(candidates, unit);
    return candidates;
  }

 private:
  void by_parameters(std::vector<std::size_t>& candidates, const named_graph::end& e) const {
    std::string given = parameters_given(e.name);
    if (given.empty()) return;
    std::vector<std::size_t> same;
    for (std::size_t f : candidates)
      if (names::comparable_parameters(t_.functions[f].parameters) == names::comparable_parameters(given))
        same.push_back(f);
    if (!same.empty()) candidates = same;
  }

  // The nearest definitions in the file the tool names.
  void by_definition(std::vector<std::size_t>& candidates, const named_graph::end& e) const {
    std::string file = shown(e.file);
    if (file.empty()) return;
    std::vector<std::size_t> same;
    int best = -1;
    for (std::size_t f : candidates) {
      if (t_.functions[f].file != file) continue;
      int distance = e.line == 0 ? 0 : std::abs(t_.functions[f].line - e.line);
      if (best < 0 || distance < best) same.clear(), best = distance;
      if (distance == best) same.push_back(f);
    }
    if (!same.empty()) candidates = same;
  }

  // The last definition before the call's site in its file: the one that holds it.
  void by_site(std::vector<std::size_t>& candidates, const std::string& site_file, int site_line) const {
    std::size_t best = edge::none;
    for (std::size_t f : candidates)
      if (t_.functions[f].file == site_file && t_.functions[f].line <= site_line &&
          (best == edge::none || t_.functions[f].line > t_.functions[best].line))
        best = f;
    if (best != edge::none) candidates = {best};
  }

  // A function with internal linkage defined in another unit's source file cannot be called from
  // this one: an anonymous namespace's, or one this unit defines too.
  void by_unit(std::vector<std::size_t>& candidates, const std::string& unit) const {
    std::vector<std::size_t> seen;
    for (std::size_t f : candidates) {
      const truth::function& fn = t_.functions[f];
      bool internal = fn.name.find("anonymous_namespace") != std::string::npos ||
                      std::any_of(candidates.begin(), candidates.end(), [&](std::size_t g) {
                        return t_.functions[g].file == unit && t_.functions[g].name == fn.name &&
                               t_.functions[g].parameters == fn.parameters;
                      });
      if (fn.file == unit || !is_unit_file(fn.file) || !internal) seen.push_back(f);
    }
    if (!seen.empty()) candidates = seen;
  }

  const truth::program& t_;
  const context& with_;
  fs::path root_;
  std::vector<std::string> comparables_;
  std::map<std::string, std::vector<std::size_t>> by_name_, by_last_;
  std::map<std::string, int> sharing_;             // functions of each name
  std::map<std::string, int> sharing_parameters_;  // of each name and parameters
  std::set<std::string> project_scopes_;           // the outermost scopes of the project's functions
};

// One tool's graph judged: each edge it gives matched and held against the truth's calls, then
// each true call it leaves out.
class tool_judge {
 public:
  tool_judge(const truth::program& t, const context& with) : t_(t), with_(with), index_(t, with) {
    for (const truth::call& c : t.calls) {
      if (c.kind == truth::call_kind::direct)
        calls_[{c.caller, c.callee}].push_back({c.file, c.line});
      else
        outside_calls_[c.caller].insert(names::last_component(comparable(c.callee_name)));
      if (c.kind == truth::call_kind::indirect) calls_through_pointer_.insert(c.caller);
    }
    for (const truth::reference& r : t.references) {
      references_.insert({r.from, r.to});
      address_taken_.insert(r.to);
    }
    for (const auto& [file, line] : with.executed)
      if (std::string s = index_.shown(file); !s.empty() && s != outside_root) executed_.insert({s, line});
    find_functions_that_ran();
  }

  void judge_edges(const std::vector<named_graph::edge>& edges, graph_kind kind, counts& n) {
    for (const named_graph::edge& e : edges) judge_edge(e, kind, n);
  }
  void add_true_calls(graph_kind kind);
  std::vector<edge> edges() const {
    std::vector<edge> all;
    for (const auto& [k, e] : given_) all.push_back(e);
    return all;
  }

 private:
  // What each kind of graph gives, by (caller, callee), the best verdict kept.
  using key = std::tuple<graph_kind, std::size_t, std::size_t, std::string>;

  void find_functions_that_ran();
  void judge_edge(const named_graph::edge& e, graph_kind kind, counts& n);
  bool judge_unknown_callee(const named_graph::edge& e, graph_kind kind, const std::vector<std::size_t>& callers,
                            edge& result, counts& n);
  bool judge_pairs(const named_graph::edge& e, const std::vector<std::size_t>& callers,
                   const std::vector<std::size_t>& callees, const std::string& site_file, edge& result, counts& n);
  void give(const key& k, const edge& e);
  bool calls_through_pointer(const std::vector<std::size_t>& callers) const {
    for (std::size_t c : callers)
      if (calls_through_pointer_.count(c)) return true;
    return false;
  }

  const truth::program& t_;
  const context& with_;
  function_index index_;
  // The true calls between functions, by pair, with their sites; and the taken addresses.
  std::map<function_pair, std::vector<std::pair<std::string, int>>> calls_;
  std::set<function_pair> references_;
  std::map<std::size_t, std::set<std::string>> outside_calls_;  // by caller: callees' last names
  std::set<std::size_t> calls_through_pointer_, address_taken_;
  std::set<std::pair<std::string, int>> executed_;
  std::vector<bool> ran_function_;
  std::map<key, edge> given_;
};

// A function ran where a line from its definition up to the next function of its file did: a
// call on a line that ran may still not have been made (a condition on the same line, the other
// platform's definition).
void tool_judge::find_functions_that_ran() {
  ran_function_.assign(t_.functions.size(), false);
  for (std::size_t f = 0; f < t_.functions.size(); ++f) {
    int last = 1 << 30;
    for (const truth::function& other : t_.functions)
      if (other.file == t_.functions[f].file && other.line > t_.functions[f].line) last = std::min(last, other.line - 1);
    auto from = executed_.lower_bound({t_.functions[f].file, t_.functions[f].line});
    ran_function_[f] = from != executed_.end() && from->first == t_.functions[f].file && from->second <= last;
  }
}

void tool_judge::give(const key& k, const edge& e) {
  auto rank = [](verdict v) {
    return v == verdict::drawn ? 0 : v == verdict::through_pointer ? 1 : v == verdict::reference ? 2 : 3;
  };
  auto [it, fresh] = given_.try_emplace(k, e);
  if (!fresh && rank(e.result) < rank(it->second.result)) it->second = e;
}

void tool_judge::judge_edge(const named_graph::edge& e, graph_kind kind, counts& n) {
  std::string site_file = index_.shown(e.site_file);
  if (index_.shown(e.caller.file) == outside_root || site_file == outside_root) {
    ++n.outside;
    return;
  }
  std::string unit = index_.shown(e.unit);
  std::vector<std::size_t> callers =
      index_.narrowed(index_.candidates(e.caller.name), e.caller, site_file, e.site_line, unit);
  if (callers.empty() || index_.shown(e.callee.file) == outside_root) {
    ++n.outside;
    return;
  }
  std::vector<std::size_t> callees = index_.narrowed(index_.candidates(e.callee.name), e.callee, "", 0, unit);
  std::string where = site_file.empty() ? "" : site_file + ":" + std::to_string(e.site_line);
  edge result{kind, index_.shown_name(callers.front()), e.callee.name, verdict::invented, where, callers.front(),
              edge::none};
  std::string unmatched;
  if (callees.empty()) {
    if (judge_unknown_callee(e, kind, callers, result, n)) return;
    unmatched = comparable(e.callee.name);
  } else if (judge_pairs(e, callers, callees, site_file, result, n)) {
    return;
  }
  give(key{kind, result.caller_function, result.callee_function, unmatched}, result);
}

// A callee that is none of the project's functions: the libraries', or the declared target of a
// virtual call. True where the edge is settled so; else it stays invented.
bool tool_judge::judge_unknown_callee(const named_graph::edge& e, graph_kind kind,
                                      const std::vector<std::size_t>& callers, edge& result, counts& n) {
  std::string name = comparable(e.callee.name);
  std::string last = names::last_component(name);
  // A tool that resolves names as the compiler does names only real functions: one the project
  // does not define is the libraries', unless it is in the project's own scope (a member the
  // compiler never calls, such as a trivial constructor).
  bool library = with_.resolves_names && !index_.in_project_scope(name);
  for (std::size_t c : callers) {
    auto outside = outside_calls_.find(c);
    library = library || (outside != outside_calls_.end() && outside->second.count(last) > 0);
  }
  if (library) {
    ++n.outside;
    return true;
  }
  // A member with no body the compiler saw, named by a caller that calls through a pointer: the
  // declared target of a virtual call (a pure virtual function).
  if (with_.resolves_names && name.find("::") != std::string::npos && calls_through_pointer(callers)) {
    result.result = verdict::through_pointer;
    given_.try_emplace(key{kind, result.caller_function, edge::none, name}, result);
    return true;
  }
  return false;
}

// Every pair the compiler calls (at this site, where the tool gives one and a pair has it): a name
// the tool cannot tell apart covers each function of that name it calls. Else a pair whose
// address is taken; else the first. True where the edge is settled; else `result` holds the pair
// and its verdict.
bool tool_judge::judge_pairs(const named_graph::edge& e, const std::vector<std::size_t>& callers,
                             const std::vector<std::size_t>& callees, const std::string& site_file, edge& result,
                             counts& n) {
  graph_kind kind = result.graph;
  std::vector<function_pair> true_pairs, at_site;
  function_pair chosen{callers.front(), callees.front()};
  bool taken = false;
  for (std::size_t c : callers)
    for (std::size_t d : callees) {
      if (auto it = calls_.find({c, d}); it != calls_.end()) {
        true_pairs.push_back({c, d});
        if (std::find(it->second.begin(), it->second.end(), std::make_pair(site_file, e.site_line)) != it->second.end())
          at_site.push_back({c, d});
      } else if (!taken && references_.count({c, d})) {
        chosen = {c, d};
        taken = true;
      }
    }
  if (!at_site.empty()) true_pairs = at_site;
  // A run shows only the definitions that ran: not the other platform's.
  if (with_.dynamic && true_pairs.size() > 1) {
    std::vector<function_pair> ran;
    for (const auto& p : true_pairs)
      if (ran_function_[p.second]) ran.push_back(p);
    if (!ran.empty()) true_pairs = ran;
  }
  for (const auto& [c, d] : true_pairs)
    given_[key{kind, c, d, ""}] =
        edge{kind, index_.shown_name(c), index_.shown_name(d), verdict::drawn, result.where, c, d};
  if (!true_pairs.empty()) return true;
  // The call of a lambda by the function that holds it: one function in the compiler's graph.
  if (callers == callees && (e.callee.name.find("{lambda") != std::string::npos ||
                             e.callee.name.find("(anonymous class)::operator()") != std::string::npos)) {
    ++n.outside;
    return true;
  }
  result.caller_function = chosen.first;
  result.callee_function = chosen.second;
  result.caller = index_.shown_name(chosen.first);
  result.callee = index_.shown_name(chosen.second);
  // A call the caller makes through a pointer or a virtual function: the compiler's graph does
  // not say where such a call lands.
  if (calls_through_pointer(callers) && !taken) {
    bool candidate = false;
    for (std::size_t d : callees)
      candidate = candidate || address_taken_.count(d) > 0 || t_.functions[d].name.find("::") != std::string::npos;
    if (candidate) {
      result.result = verdict::through_pointer;
      given_.try_emplace(key{kind, chosen.first, chosen.second, ""}, result);
      return true;
    }
  }
  result.result = taken ? verdict::reference : verdict::invented;
  return false;
}

// Each true call the graph of `kind` does not give: missed, or, for a dynamic tool, not made in
// its run. A true call is never a reference or invented.
void tool_judge::add_true_calls(graph_kind kind) {
  for (const auto& [pair, sites] : calls_) {
    auto it = given_.find(key{kind, pair.first, pair.second, ""});
    if (it != given_.end() && it->second.result == verdict::drawn) continue;
    if (it != given_.end()) given_.erase(it);
    bool ran = !with_.dynamic ||
               (ran_function_[pair.second] &&
                std::any_of(sites.begin(), sites.end(), [&](const auto& s) { return executed_.count(s) > 0; }));
    given_.emplace(key{kind, pair.first, pair.second, ""},
                   edge{kind, index_.shown_name(pair.first), index_.shown_name(pair.second),
                        ran ? verdict::missed : verdict::not_executed,
                        sites.front().first + ":" + std::to_string(sites.front().second), pair.first, pair.second});
  }
}

}  // namespace

judgement judge(const named_graph::graph& g, const truth::program& t, const context& with) {
  judgement j;
  j.has_caller_graph = g.has_caller_graph;
  tool_judge judged(t, with);
  judged.judge_edges(g.call, graph_kind::call, j.call);
  if (g.has_caller_graph) judged.judge_edges(g.caller, graph_kind::caller, j.caller);
  judged.add_true_calls(graph_kind::call);
  if (g.has_caller_graph) judged.add_true_calls(graph_kind::caller);
  for (const edge& e : judged.edges()) {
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
