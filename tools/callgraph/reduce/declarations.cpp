#include "reduce/declarations.h"


#include <map>
#include <set>

#include "base/atomic_file.h"
#include "model/names.h"
#include "readers/callgraph_xml.h"
#include "readers/file_text.h"
#include "reduce/declaration_cut.h"
#include "runs/processes.h"
#include "runs/unit_sources.h"

namespace reduction {

namespace fs = std::filesystem;

namespace {

// The last part of a function's name: "testing::Range<T>" -> "Range", "ns::operator<<" ->
// "operator<<".
std::string last_name(const std::string& name) {
  return names::last_component(names::without_template_arguments(base_name(name)));
}

// Each function's callers in the truth. A member that nothing calls is called through an object
// (a virtual one through its class's table): the callers of its class's other members stand for
// its own.
std::vector<std::vector<std::size_t>> callers_in(const truth::program& t) {
  std::vector<std::vector<std::size_t>> callers(t.functions.size());
  for (const truth::call& k : t.calls)
    if (k.kind == truth::call_kind::direct && k.callee < t.functions.size()) callers[k.callee].push_back(k.caller);
  std::map<std::string, std::vector<std::size_t>> by_class;
  auto class_of = [&](std::size_t f) {
    const std::string& name = t.functions[f].name;
    std::size_t scope = name.rfind("::");
    return scope == std::string::npos ? std::string() : name.substr(0, scope);
  };
  for (std::size_t f = 0; f < t.functions.size(); ++f) by_class[class_of(f)].push_back(f);
  std::vector<std::vector<std::size_t>> through_objects(t.functions.size());
  for (std::size_t f = 0; f < t.functions.size(); ++f) {
    if (!callers[f].empty() || class_of(f).empty()) continue;
    for (std::size_t mate : by_class[class_of(f)])
      for (std::size_t up : callers[mate])
        if (up != f) through_objects[f].push_back(up);
  }
  for (std::size_t f = 0; f < t.functions.size(); ++f)
    if (callers[f].empty()) callers[f] = through_objects[f];
  return callers;
}

// The lines of each function named `name` and of the shortest chain of its callers up to one that
// nothing calls: a template's function is emitted only where something calls it.
void add_chain_lines(const truth::program& t, const std::vector<std::vector<std::size_t>>& callers,
                     const std::string& name, std::vector<int>& lines) {
  for (std::size_t f = 0; f < t.functions.size(); ++f) {
    if (t.functions[f].name != name) continue;
    std::map<std::size_t, std::size_t> reached = {{f, f}};  // a function, and the one it was reached from
    std::vector<std::size_t> next = {f};
    std::size_t top = f;
    for (std::size_t at = 0; at < next.size() && !callers[top].empty(); ++at)
      for (std::size_t up : callers[next[at]])
        if (reached.emplace(up, next[at]).second) {
          next.push_back(up);
          if (callers[up].empty()) {
            top = up;
            break;
          }
        }
    for (std::size_t g = top;; g = reached[g]) {
      lines.push_back(t.functions[g].line);
      if (g == f) break;
    }
  }
}

// The generator may read a call where the compiler sees none of it: in the caller's body as it
// gives it, or just after it. Those lines of the unit.
void add_lines_read_as_call(const example_work& c, const std::string& unit_text, std::vector<int>& lines) {
  // A check's run whose XML cannot be read documents nothing, and adds no line.
  step::result<callgraph_xml::functions> documented =
      callgraph_xml::read_directory((c.work / "cut" / ".check" / "run" / "xml").string());
  for (const callgraph_xml::function& f : documented->list) {
    std::string name = names::without_template_arguments(f.qualified_name);
    const std::string& caller = c.wanted.caller;
    if (!f.has_body || fs::path(f.file).filename() != c.name || caller.compare(0, name.size(), name) != 0 ||
        (caller.size() > name.size() && caller[name.size()] != '('))
      continue;
    std::vector<int> read =
        declaration_cut::lines_read_as_body(unit_text, f.line, f.body_end, last_name(c.wanted.callee));
    lines.insert(lines.end(), read.begin(), read.end());
  }
}

// A caller graph is drawn only where the generator sees a caller: a few of those its graph of
// the callee draws stay.
void add_other_callers(const example_work& c, const check_result& first, std::set<std::string>& roots) {
  constexpr std::size_t other_callers = 4;
  std::set<std::string> others;
  for (const call_judge::edge& edge : first.row.calls.edges)
    if (c.wanted.graph == dot_graph::graph_kind::caller && edge.graph == dot_graph::graph_kind::caller &&
        base_name(edge.callee) == base_name(c.wanted.callee) && base_name(edge.caller) != base_name(c.wanted.caller) &&
        others.size() < other_callers && others.insert(last_name(edge.caller)).second)
      roots.insert(last_name(edge.caller));
}

}  // namespace

// Before C-Vise, the unit cut to the declarations that the caller's and the callee's name, and
// those they name in turn: in a unit of a large library's headers that takes a few compiles,
// where C-Vise's first passes take hours. The compiler's errors name what the cut left out
// wrongly, which is put back. Other functions' bodies go first, then stay where the fault needs
// them; the cut is kept only where the fault still shows, and `first` is then its check. Returns
// the lines of code it left, 0 where it was not kept.
std::size_t cut_declarations(const context& x, example_work& c, check_result& first) {
  fs::path file = c.work / "cut" / c.name;
  const std::string unit_text = file_text(file.string());
  declaration_cut::unit unit(unit_text);
  std::vector<int> lines;
  std::set<std::string> roots;
  std::vector<std::vector<std::size_t>> callers = callers_in(first.truth);
  for (const std::string* end : {&c.wanted.caller, &c.wanted.callee}) {
    roots.insert(last_name(*end));
    add_chain_lines(first.truth, callers, base_name(*end), lines);
  }
  add_lines_read_as_call(c, unit_text, lines);
  add_other_callers(c, first, roots);
  fs::path trial = c.work / "declarations";
  std::error_code failed;
  // Where the trial folder cannot be made, nothing is cut.
  if (!with_the_others(c, trial, c.name)) return 0;
  std::vector<std::string> syntax = c.wanted.compiler;
  syntax.insert(syntax.end(), {"-fsyntax-only", "-w", c.name});
  constexpr int rounds = 40;  // of errors mended
  for (bool bodies : {false, true}) {
    std::set<std::string> names = roots, mended, whole;
    for (int round = 1; round <= rounds; ++round) {
      std::string text = unit.cut(lines, names, mended, bodies, whole);
      std::size_t size = unit_sources::lines_of_code(text);
      x.shown.say("cutting the declarations of " + c.ex.name + ", " + std::to_string(size) + " lines of code",
                static_cast<std::size_t>(round), rounds);
      if (!atomic_file::write(trial / c.name, text)) return 0;
      processes::printed compiled = processes::run_for_output(syntax, trial.string());
      if (!compiled.ran) {
        std::set<std::string> with_bodies, classes;
        std::set<std::string> missing =
            unit.declared_and_left_out(declaration_cut::names_in_errors(compiled.text, with_bodies, classes));
        with_bodies = unit.declared_and_left_out(with_bodies);
        std::size_t known = names.size() + mended.size() + whole.size();
        names.insert(with_bodies.begin(), with_bodies.end());
        mended.insert(missing.begin(), missing.end());
        whole.insert(classes.begin(), classes.end());
        if (names.size() + mended.size() + whole.size() == known) break;
        continue;
      }
      check_result now = check(c.wanted, trial);
      if (!now.shows) break;
      fs::copy_file(trial / c.name, file, fs::copy_options::overwrite_existing, failed);
      first = std::move(now);
      return size;
    }
  }
  return 0;
}

}  // namespace reduction
