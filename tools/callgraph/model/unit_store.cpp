/*
 * Keeps the call graphs of many units as small records of integers over one shared table of
 * strings. add() first picks out what matters of a unit without the lock, working on the caller's
 * data alone, then takes the lock to number the strings and fill the unit's slot. Text numbers are
 * indices into that table, so they mean something only within the same store. The readers below
 * take no lock, so they have to wait until the last add() has returned.
 */
#include "model/unit_store.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "base/paths.h"

namespace truth {

namespace fs = std::filesystem;

struct unit_store::state {
  std::string source_root;
  fs::path root;
  mutable std::mutex lock;
  std::deque<std::string> texts;  // a deque: the map's views of them stay put as it grows
  std::unordered_map<std::string_view, text> ids;
  std::vector<unit> units;
  preprocessed_lines::kept_lines kept;

  // Call with the lock held. The number is the string's index in `texts`, and the map's key is a
  // view of the stored copy, since `s` may not outlive the call.
  text intern(std::string_view s) {
    auto found = ids.find(s);
    if (found != ids.end()) return found->second;
    text t = static_cast<text>(texts.size());
    ids.emplace(texts.emplace_back(s), t);
    return t;
  }

  text intern_file(const std::string& file) { return file.empty() ? none : intern(file); }

  // Splits at the last colon, so one inside the path stays in the prefix: "C:/a.cpp:run" gives
  // "C:/a.cpp" and "run". title_of() joins them back.
  title intern_title(const std::string& t) {
    std::size_t colon = t.rfind(':');
    if (colon == std::string::npos) return {none, intern(t)};
    return {intern(std::string_view(t).substr(0, colon)), intern(std::string_view(t).substr(colon + 1))};
  }
};

unit_store::unit_store(std::string source_root) : state_(new state) {
  // Copied before the next line moves the string away.
  state_->root = fs::path(source_root).lexically_normal();
  state_->source_root = std::move(source_root);
}

unit_store::~unit_store() = default;

void unit_store::add(std::size_t index, const unit_files& files) {
  const gcc_callgraph::unit& graph = files.callgraph;
  // What the truth takes of the unit, chosen before the lock: the functions it defines under the
  // root call, and the rest of it is the libraries' inline code.
  std::unordered_map<std::string, bool> under_root;
  auto under = [&](const std::string& file) {
    auto [found, fresh] = under_root.emplace(file, false);
    if (fresh) found->second = paths::under(paths::absolute_in(file, files.directory), state_->root);
    return found->second;
  };
  std::unordered_set<std::string_view> callers, wanted;
  for (const gcc_callgraph::node& n : graph.nodes) {
    // A node without a file is passed over here, but still kept if a chosen call targets it.
    if (n.file.empty() || !under(n.file)) continue;
    (n.defined ? callers : wanted).insert(n.title);
  }
  std::vector<const gcc_callgraph::edge*> edges;
  std::unordered_set<std::string> symbols;  // those of the callers and what they call
  // A call is chosen by its caller alone; its target may lie outside the root.
  for (const gcc_callgraph::edge& e : graph.edges)
    if (callers.count(e.source)) {
      edges.push_back(&e);
      wanted.insert(e.target);
      symbols.insert(gcc_callgraph::symbol_of(e.target));
    }
  for (std::string_view c : callers) {
    wanted.insert(c);
    symbols.insert(gcc_callgraph::symbol_of(std::string(c)));
  }

  std::lock_guard<std::mutex> held(state_->lock);
  state& s = *state_;
  // Units may arrive in any order: index 5 coming first makes six slots, five still empty. Growing
  // can move the units, so the reference is taken afterwards.
  if (s.units.size() <= index) s.units.resize(index + 1);
  unit& u = s.units[index];
  u = unit{};
  u.directory = s.intern(files.directory);
  for (const gcc_callgraph::node& n : graph.nodes)
    if (wanted.count(n.title))
      u.nodes.push_back({s.intern_title(n.title), s.intern(n.signature), s.intern_file(n.file), n.line,
                         n.column, n.defined});
  for (const gcc_callgraph::edge* e : edges)
    u.edges.push_back({s.intern_title(e->source), s.intern_title(e->target), s.intern_file(e->file),
                       e->line, e->column});
  for (const gcc_ipa_dump::reference& r : files.references)
    u.references.push_back({s.intern(r.from), s.intern(r.to)});
  for (const std::string& a : files.artificial)
    if (symbols.count(a)) u.artificial.push_back(s.intern(a));
  // Numbers follow the order strings were first met, not the alphabet, so the incoming order does
  // not carry over.
  std::sort(u.artificial.begin(), u.artificial.end());
  for (const truth::virtual_call& v : files.virtual_calls)
    if (symbols.count(v.caller)) u.virtual_calls.push_back({s.intern(v.caller), v.nth, s.intern(v.member)});
  // A line counts as kept if one unit kept it: {1,0} merged with {0,0,1} gives {1,0,1}.
  for (const auto& [file, lines] : files.kept) {
    std::vector<bool>& merged = s.kept[file];
    if (merged.size() < lines.size()) merged.resize(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i]) merged[i] = true;
  }
}

const std::string& unit_store::source_root() const { return state_->source_root; }

const std::vector<unit_store::unit>& unit_store::units() const { return state_->units; }

std::vector<unit_store::unit>& unit_store::units() { return state_->units; }

// `t` has to be a number this store gave out; `none` is not an index.
const std::string& unit_store::text_of(text t) const { return state_->texts[t]; }

std::string unit_store::title_of(title t) const {
  if (t.prefix == none) return text_of(t.symbol);
  return text_of(t.prefix) + ":" + text_of(t.symbol);
}

// Looks up without adding, so asking for an unknown string leaves the table as it was.
unit_store::text unit_store::find(std::string_view s) const {
  auto found = state_->ids.find(s);
  return found == state_->ids.end() ? none : found->second;
}

const preprocessed_lines::kept_lines& unit_store::kept() const { return state_->kept; }

std::size_t unit_store::texts() const { return state_->texts.size(); }

}  // namespace truth
