#include "model/call_judge.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <tuple>

#include "model/names.h"

namespace call_judge {

namespace {

using dot_graph::graph_kind;

// A line of code without its string and character literals and its comment, which name nothing.
std::string code_of(const std::string& line) {
  std::string code;
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quote) {
      if (c == '\\') ++i;
      else if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
    else code += c;
  }
  return code;
}

bool names_word(const std::string& text, const std::string& word) {
  if (word.empty()) return false;
  std::string line = code_of(text);
  auto part_of_name = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1)) {
    bool starts = at == 0 || !part_of_name(line[at - 1]) || !part_of_name(word.front());
    bool ends = at + word.size() == line.size() || !part_of_name(line[at + word.size()]) ||
                !part_of_name(word.back());
    if (starts && ends) return true;
  }
  return false;
}

// The word a call of `name` is written with: "ns::Box::set" -> "set", "S::~S" -> "S".
std::string spelled(const std::string& name) {
  std::string last = names::last_component(names::without_template_arguments(name));
  if (!last.empty() && last[0] == '~') last.erase(0, 1);
  return last;
}

// The first line of a definition's body, from the line it starts on to the brace that closes it,
// that names `word`; empty where none does.
std::string line_naming(const context& with, const truth::function& f, const std::string& word) {
  auto file = with.sources.find(f.file);
  if (file == with.sources.end() || f.line <= 0) return "";
  int depth = 0;
  bool opened = false;
  for (std::size_t i = static_cast<std::size_t>(f.line) - 1; i < file->second.size(); ++i) {
    const std::string& line = file->second[i];
    if (names_word(line, word) && !(i + 1 == static_cast<std::size_t>(f.line) && spelled(f.name) == word))
      return f.file + ":" + std::to_string(i + 1);
    for (char c : code_of(line)) {
      if (c == '{') ++depth, opened = true;
      else if (c == '}') --depth;
    }
    if (opened && depth <= 0) break;
  }
  return "";
}

// What a documented function stands for in the truth.
struct standing {
  std::vector<std::size_t> definitions;  // the truth's functions; empty where none
  bool judged = true;                    // false: not emitted or not compiled
  bool no_function = false;              // no function of the code at all
  std::string why;                       // where not judged, or no function
};

}  // namespace

const char* name_of(edge_verdict v) {
  switch (v) {
    case edge_verdict::drawn:
      return "drawn";
    case edge_verdict::missed:
      return "missed";
    case edge_verdict::no_graph:
      return "no-graph";
    case edge_verdict::reference:
      return "reference";
    case edge_verdict::invented:
      return "invented";
    case edge_verdict::not_judged:
      break;
  }
  return "not-judged";
}

judgement judge(const std::vector<dot_graph::graph>& graphs,
                const std::vector<callgraph_xml::function>& functions, const truth::program& truth,
                const context& with, const std::vector<std::string>& macros) {
  judgement result;
  const std::size_t none = functions.size();
  auto position = [&](std::size_t t) {
    return truth.functions[t].file + ":" + std::to_string(truth.functions[t].line);
  };

  // The truth's functions by file and the word they are called by.
  std::map<std::pair<std::string, std::string>, std::vector<std::size_t>> by_place;
  std::map<std::string, std::vector<std::size_t>> by_name;
  for (std::size_t t = 0; t < truth.functions.size(); ++t) {
    by_place[{truth.functions[t].file, spelled(truth.functions[t].name)}].push_back(t);
    by_name[truth.functions[t].name].push_back(t);
  }

  // Each documented function: the definitions whose position lies in its body and whose name is
  // its own; else why there are none.
  std::vector<standing> stands(functions.size());
  std::vector<std::vector<std::size_t>> members(truth.functions.size());
  for (std::size_t m = 0; m < functions.size(); ++m) {
    const callgraph_xml::function& f = functions[m];
    standing& s = stands[m];
    std::string file = truth::shown_path(f.file, with.source_root);
    std::string qualified = names::without_template_arguments(f.qualified_name);
    std::string described = f.qualified_name + " (" + file + ":" + std::to_string(f.line) + ")";
    if (f.has_body) {
      auto place = by_place.find({file, spelled(f.qualified_name)});
      if (place != by_place.end()) {
        for (std::size_t t : place->second)
          if (truth.functions[t].line >= f.line && truth.functions[t].line <= f.body_end)
            s.definitions.push_back(t);
        // Two definitions in one body (overloads a macro writes on one line): the first line wins.
        std::vector<std::size_t> first;
        for (std::size_t t : s.definitions)
          if (truth.functions[t].line == f.line) first.push_back(t);
        if (!first.empty() && first.size() < s.definitions.size()) s.definitions = first;
      }
      bool macro = std::binary_search(macros.begin(), macros.end(), f.name);
      if (s.definitions.empty() && macro) {
        s.no_function = true;
        s.why = described + ": no function of the code: a call of the macro " + f.name +
                " read as a function's definition";
      } else if (s.definitions.empty()) {
        s.judged = false;
        auto skipped = with.files_not_judged.find(file);
        s.why = described + (skipped != with.files_not_judged.end()
                                 ? ": " + skipped->second
                                 : ": no definition the compiler emitted (a template never "
                                   "instantiated, an inline function never called, or code the "
                                   "preprocessor leaves out)");
      }
    } else {
      // Only declared where the generator saw it: the definition of that name, where there is one.
      // Its parameters decide; where they are spelt past recognition, the one of its name with
      // as many. A deleted function is never defined.
      auto named = by_name.find(qualified);
      bool deleted = f.arguments.ends_with("=delete");
      if (named != by_name.end() && !deleted) {
        std::string wanted = names::comparable_parameters(f.arguments);
        int count = names::parameter_count(f.arguments);
        std::vector<std::size_t> counted;
        for (std::size_t t : named->second) {
          if (names::comparable_parameters(truth.functions[t].parameters) == wanted)
            s.definitions.push_back(t);
          if (names::parameter_count(truth.functions[t].parameters) == count) counted.push_back(t);
        }
        if (s.definitions.empty() && counted.size() == 1) s.definitions = counted;
      }
      if (s.definitions.empty() && deleted) {
        s.judged = false;
        s.why = described + ": deleted, so never defined";
      } else if (s.definitions.empty()) {
        s.judged = false;
        s.why = described + ": declared, and defined nowhere the compiler saw (pure virtual, or "
                            "defined outside the source root)";
      }
    }
    for (std::size_t t : s.definitions) members[t].push_back(m);
  }

  // A definition no documented function stands for, in another file than one of its name and
  // parameters that has its own: the generator has merged the two (one per platform file).
  std::map<std::string, std::vector<std::size_t>> members_by_name;
  for (std::size_t m = 0; m < functions.size(); ++m)
    members_by_name[names::without_template_arguments(functions[m].qualified_name)].push_back(m);
  for (std::size_t t = 0; t < truth.functions.size(); ++t) {
    if (!members[t].empty()) continue;
    for (std::size_t m : members_by_name[truth.functions[t].name]) {
      if (stands[m].definitions.empty() ||
          truth.functions[stands[m].definitions.front()].file == truth.functions[t].file ||
          names::comparable_parameters(functions[m].arguments) !=
              names::comparable_parameters(truth.functions[t].parameters))
        continue;
      result.merged.push_back(functions[m].qualified_name + ": one function for " +
                              position(stands[m].definitions.front()) + " and " + position(t));
      stands[m].definitions.push_back(t);
      members[t].push_back(m);
      break;
    }
  }
  std::set<std::size_t> merged_away;  // definitions another one's member stands for
  for (std::size_t m = 0; m < functions.size(); ++m)
    for (std::size_t i = 1; i < stands[m].definitions.size(); ++i)
      if (truth.functions[stands[m].definitions[i]].file !=
          truth.functions[stands[m].definitions[0]].file)
        merged_away.insert(stands[m].definitions[i]);
  for (std::size_t t = 0; t < truth.functions.size(); ++t) {
    if (members[t].size() < 2) continue;
    std::string pages;
    for (std::size_t m : members[t]) pages += (pages.empty() ? "" : " and ") + functions[m].page;
    result.twice.push_back(truth.functions[t].name + " (" + position(t) + "): on " + pages);
  }
  std::sort(result.twice.begin(), result.twice.end());
  result.twice.erase(std::unique(result.twice.begin(), result.twice.end()), result.twice.end());

  // Names: a name two functions share gets their parameters, and where those are the same too
  // (static functions of two files), the file.
  auto truth_name = [&](std::size_t t) {
    const truth::function& f = truth.functions[t];
    bool other_parameters = false, same_parameters = false;
    for (std::size_t other : by_name[f.name]) {
      if (other == t) continue;
      (truth.functions[other].parameters == f.parameters ? same_parameters : other_parameters) = true;
    }
    std::string name = other_parameters ? f.name + f.parameters : f.name;
    return same_parameters ? name + " at " + f.file + ":" + std::to_string(f.line) : name;
  };
  std::map<std::string, std::vector<std::size_t>> members_named;
  for (std::size_t m = 0; m < functions.size(); ++m)
    members_named[functions[m].qualified_name].push_back(m);
  auto member_name = [&](std::size_t m) {
    if (!stands[m].definitions.empty()) return truth_name(stands[m].definitions.front());
    for (std::size_t other : members_named[functions[m].qualified_name])
      if (functions[other].arguments != functions[m].arguments)
        return functions[m].qualified_name + functions[m].arguments;
    return functions[m].qualified_name;
  };
  std::map<std::string, std::size_t> member_at;
  for (std::size_t m = 0; m < functions.size(); ++m)
    if (!functions[m].page.empty()) member_at.emplace(functions[m].page, m);
  auto member_of = [&](const std::string& page) {
    auto found = member_at.find(page);
    return found == member_at.end() ? none : found->second;
  };

  // Which functions got a graph of each kind.
  std::map<graph_kind, std::vector<bool>> has_graph;
  for (graph_kind k : {graph_kind::call, graph_kind::caller})
    has_graph[k].assign(truth.functions.size(), false);
  for (const dot_graph::graph& g : graphs)
    if (std::size_t m = member_of(g.page); m != none)
      for (std::size_t t : stands[m].definitions) has_graph[g.kind][t] = true;

  // The true calls, each pair of definitions once with its first call site, and the addresses.
  std::map<std::pair<std::size_t, std::size_t>, std::string> calls;
  std::map<std::size_t, std::vector<std::size_t>> callees_of;
  for (const truth::call& c : truth.calls)
    if (c.kind == truth::call_kind::direct &&
        calls.emplace(std::make_pair(c.caller, c.callee), c.file + ":" + std::to_string(c.line))
            .second)
      callees_of[c.caller].push_back(c.callee);
  std::set<std::pair<std::size_t, std::size_t>> references;
  for (const truth::reference& r : truth.references) references.insert({r.from, r.to});
  // Calls through a pointer, by their caller: a virtual call is one.
  std::map<std::size_t, std::vector<std::pair<std::string, int>>> indirect_calls;
  for (const truth::call& c : truth.calls)
    if (c.kind == truth::call_kind::indirect) indirect_calls[c.caller].emplace_back(c.file, c.line);
  // Whether one of `callers` calls through a pointer at a line that names `word`.
  auto calls_through_pointer = [&](const std::vector<std::size_t>& callers, const std::string& word) {
    for (std::size_t x : callers)
      for (const auto& [file, line] : indirect_calls[x]) {
        auto lines = with.sources.find(file);
        if (lines != with.sources.end() && line >= 1 &&
            static_cast<std::size_t>(line) <= lines->second.size() &&
            names_word(lines->second[static_cast<std::size_t>(line) - 1], word))
          return true;
      }
    return false;
  };
  auto any_pair = [&](const std::vector<std::size_t>& from, const std::vector<std::size_t>& to,
                      const auto& relation) {
    for (std::size_t a : from)
      for (std::size_t b : to)
        if (relation.count({a, b})) return true;
    return false;
  };

  // Every edge drawn, once per kind and pair of ends.
  using end_key = std::pair<std::vector<std::size_t>, std::string>;  // definitions, or a label
  std::set<std::tuple<graph_kind, end_key, end_key>> seen;
  std::set<std::tuple<graph_kind, std::size_t, std::size_t>> drawn_calls;
  std::set<std::string> unmatched;
  // The ends of the edges invented between functions: the caller's definitions and the word the
  // callee is called by, to tell an overload taken for another among the missed calls.
  std::set<std::tuple<graph_kind, std::size_t, std::string>> invented_ends;
  for (const dot_graph::graph& g : graphs)
    for (const dot_graph::call& c : g.calls) {
      std::size_t a = member_of(c.caller_page), b = member_of(c.callee_page);
      auto key_of = [&](std::size_t m, const std::string& label) -> end_key {
        if (m != none && !stands[m].definitions.empty()) return {stands[m].definitions, ""};
        return {{}, m == none ? "label:" + label : "page:" + functions[m].page};
      };
      if (!seen.insert({g.kind, key_of(a, c.caller), key_of(b, c.callee)}).second) continue;
      edge e{g.kind, a == none ? c.caller : member_name(a), b == none ? c.callee : member_name(b),
             edge_verdict::drawn, "", ""};
      std::string why;
      bool no_function = false, unjudged = false;
      for (std::size_t m : {a, b}) {
        const std::string& label = m == a ? c.caller : c.callee;
        if (m == none) {
          no_function = true;
          why = label + ": no function the generator documents";
        } else if (stands[m].no_function) {
          no_function = true;
          why = stands[m].why;
        } else if (!stands[m].judged && !no_function) {
          unjudged = true;
          why = stands[m].why;
        }
      }
      if (!why.empty()) unmatched.insert(why);
      const std::vector<std::size_t>* from = a == none ? nullptr : &stands[a].definitions;
      auto caller_line = [&](const std::string& callee) {
        std::string word = spelled(callee);
        if (from)
          for (std::size_t t : *from)
            if (std::string where = line_naming(with, truth.functions[t], word); !where.empty())
              return where;
        return std::string();
      };
      if (no_function) {
        e.verdict = edge_verdict::invented;
        e.cause = "a name that is no function";
        e.where = caller_line(e.callee);
      } else if (unjudged) {
        e.verdict = edge_verdict::not_judged;
        e.cause = why;
      } else if (any_pair(stands[a].definitions, stands[b].definitions, calls)) {
        for (std::size_t x : stands[a].definitions)
          for (std::size_t y : stands[b].definitions) drawn_calls.insert({g.kind, x, y});
      } else if ((functions[b].page.rfind("class", 0) == 0 ||
                  functions[b].page.rfind("struct", 0) == 0) &&
                 calls_through_pointer(stands[a].definitions,
                                       spelled(truth.functions[stands[b].definitions.front()].name))) {
        // A member called through a pointer at a line that names it: a virtual call, which the
        // compiler binds only at run time.
        e.cause = "a virtual call";
        e.where = caller_line(e.callee);
        for (std::size_t x : stands[a].definitions)
          for (std::size_t y : stands[b].definitions) result.virtual_calls.emplace_back(x, y);
      } else {
        bool reference = any_pair(stands[a].definitions, stands[b].definitions, references);
        e.verdict = reference ? edge_verdict::reference : edge_verdict::invented;
        e.where = caller_line(e.callee);
        if (reference) {
          e.cause = "an address taken, not a call";
        } else {
          // Does the caller call another function that is written the same way?
          const truth::function& callee = truth.functions[stands[b].definitions.front()];
          std::string word = spelled(callee.name);
          bool same_name = false, same_word = false;
          for (std::size_t x : stands[a].definitions)
            for (std::size_t y : callees_of[x]) {
              same_name |= truth.functions[y].name == callee.name;
              same_word |= spelled(truth.functions[y].name) == word;
            }
          e.cause = same_name   ? "an overload taken for another"
                    : same_word ? "a function of the same name in another scope taken for it"
                    : stands[a].definitions == stands[b].definitions
                        ? "a function drawn calling itself"
                    : !e.where.empty()
                        ? "a name read as a call (a variable, member, parameter or macro)"
                        : "no line of the caller names it";
          for (std::size_t x : stands[a].definitions) invented_ends.insert({g.kind, x, word});
        }
      }
      result.edges.push_back(e);
    }
  result.unmatched.assign(unmatched.begin(), unmatched.end());

  // Each true call, in each kind of graph: drawn, missed from the graph drawn for it, or in no
  // graph because none of that kind was drawn for its caller (callee).
  for (const auto& [pair, site] : calls) {
    const auto& [caller, callee] = pair;
    for (graph_kind k : {graph_kind::call, graph_kind::caller}) {
      if (drawn_calls.count({k, caller, callee})) {
        continue;
      }
      std::size_t owner = k == graph_kind::call ? caller : callee;
      edge e{k, truth_name(caller), truth_name(callee), edge_verdict::missed, site, ""};
      if (!has_graph[k][owner]) {
        e.verdict = edge_verdict::no_graph;
        e.cause = std::string(members[owner].empty() ? "the " : "the documented ") +
                  (k == graph_kind::call ? "caller" : "callee") +
                  (members[owner].empty() ? " is not documented" : " got no such graph");
      } else if (merged_away.count(caller)) {
        e.cause = "merged definitions: the calls of the one not documented";
      } else {
        std::string word = spelled(truth.functions[callee].name);
        // A destructor is written by name only where it is called as one: "x.~T()".
        std::string written = names::last_component(truth.functions[callee].name);
        if (written.empty() || written[0] != '~') written = word;
        bool other_drawn = invented_ends.count({k, caller, word}) > 0;
        std::size_t colon = site.rfind(':');
        auto file = with.sources.find(site.substr(0, colon));
        std::size_t line = colon == std::string::npos ? 0 : std::stoul(site.substr(colon + 1));
        bool spelt = file == with.sources.end() || line < 1 || line > file->second.size() ||
                     names_word(file->second[line - 1], written);
        e.cause = other_drawn ? "an overload taken for another"
                  : !spelt    ? "a call not written by its name (an operator, a conversion, a "
                                "constructor, a destructor or a macro)"
                              : "a call written by name, not seen";
      }
      result.edges.push_back(e);
    }
  }

  std::sort(result.edges.begin(), result.edges.end(), [](const edge& a, const edge& b) {
    return std::tie(a.graph, a.caller, a.callee, a.verdict, a.where) <
           std::tie(b.graph, b.caller, b.callee, b.verdict, b.where);
  });
  result.edges.erase(std::unique(result.edges.begin(), result.edges.end(),
                                 [](const edge& a, const edge& b) {
                                   return std::tie(a.graph, a.caller, a.callee, a.verdict) ==
                                          std::tie(b.graph, b.caller, b.callee, b.verdict);
                                 }),
                     result.edges.end());

  for (graph_kind k : {graph_kind::call, graph_kind::caller}) {
    counts& c = k == graph_kind::call ? result.call : result.caller;
    c.functions = truth.functions.size();
    c.graphs = static_cast<std::size_t>(std::count(has_graph[k].begin(), has_graph[k].end(), true));
    for (edge_verdict v : verdicts) c.edges[v] = 0;
    for (const edge& e : result.edges)
      if (e.graph == k) ++c.edges[e.verdict];
  }
  return result;
}

}  // namespace call_judge
