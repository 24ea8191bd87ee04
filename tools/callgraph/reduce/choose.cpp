#include "reduce/choose.h"


#include <map>
#include <set>

#include "reduce/declarations.h"
#include "reduce/layouts.h"
#include "reduce/part_cut.h"
#include "reduce/rewrites.h"

namespace reduction {

namespace fs = std::filesystem;

namespace {

// A fault that needs another unit's files (a function of the same name defined elsewhere) does
// not show in its caller's unit alone: the cause's edges of other units are tried, one edge a
// unit, at most so many units.
constexpr std::size_t units_tried = 8;

}  // namespace

// Of a cause's edges, the first whose fault shows in its unit made one file, or else with the
// unit's files apart (a fault of which file the generator finds a macro's definition in), prepared
// to be cut; why not, where none does.
step::status choose(const context& x, const std::vector<chosen_edge>& group, std::size_t number, example_work& c) {
  const request& o = x.asked;
  audit::clock_type::time_point start = audit::clock_type::now();
  std::string first_why;
  using layout = example::layout;
  static const std::map<layout, std::string> said = {{layout::one_file, " made one file"},
                                                     {layout::callers_file_apart, " with the caller's header apart"},
                                                     {layout::apart, " with its files apart"}};
  // Each way in every unit tried before the next: made one file, a unit is cut the furthest. A
  // source of a unity unit alone first, in each way, then the unit with its other sources left
  // out, then the whole: the unit is the whole library.
  const chosen_edge* found = nullptr;
  check_result first;
  std::size_t units_tried_here = 0;
  std::vector<std::pair<part_of_unit, layout>> ways;
  for (part_of_unit part : {part_of_unit::source_alone, part_of_unit::source_in_unit, part_of_unit::whole})
    for (layout l : {layout::one_file, layout::callers_file_apart, layout::apart}) ways.emplace_back(part, l);
  static const std::map<part_of_unit, std::string> of_unit = {
      {part_of_unit::source_alone, ", alone of the unit that includes it"},
      {part_of_unit::source_in_unit, ", the unit's other sources left out"},
      {part_of_unit::whole, ""}};
  for (const auto& [part, l] : ways) {
    bool one_source = part != part_of_unit::whole;
    std::set<std::size_t> units;
    for (std::size_t i = 0; !found && i < group.size() && units.size() < units_tried; ++i) {
      const chosen_edge& p = group[i];
      if (!units.insert(unit_for(x.d, p)).second) continue;
      c = example_work{};
      c.ex.name = slug_of(p.verdict, p.cause) + "-" + std::to_string(number);
      c.ex.verdict = p.verdict;
      c.ex.cause = p.cause;
      c.ex.graph = p.graph;
      c.ex.caller = p.caller;
      c.ex.callee = p.callee;
      if (step::status prepared = prepare(x, p, l, part, c); !prepared) {
        // Most units include no other source: that says nothing of why the fault does not show.
        if (first_why.empty() && !one_source) first_why = prepared.why();
        continue;
      }
      std::string way = said.at(l) + of_unit.at(part);
      x.shown.say("checking " + c.ex.name + way, number, static_cast<std::size_t>(o.limit));
      first = check(c.wanted, c.work / "cut");
      if (first.shows) found = &p;
      else if (first_why.empty() && !one_source) first_why = "the fault does not show in " + c.name + way + ": " + first.why;
    }
    units_tried_here = units.size();
    if (found) break;
  }
  if (!found) {
    return step::status::failed(first_why + (units_tried_here > 1 ? " (nor in " + std::to_string(units_tried_here - 1) +
                                                           " other units, an edge of the cause each)"
                                                     : ""));
  }
  const chosen_edge& p = *found;
  auto time_left = [&] { return o.time_limit / 2 - audit::seconds_since(start); };
  if (c.ex.laid_out == layout::apart) {
    c.wanted.front_end_first = first.front_end_seconds <= first.generator_seconds;
    if (step::status written = write_check(c); !written) return written;
    c.ex.lines_parts = cut_apart(x, c, time_left, "parts");
    c.chosen = &p;
    c.ex.seconds = audit::seconds_since(start);
    return step::done();
  }
  c.ex.lines_declarations = cut_declarations(x, c, first);
  // C-Vise waits on each check in turn while most of its cuts hold, as on a large unit's first
  // passes: there a check is quickest with the truth's compile and the generator side by side.
  c.wanted.front_end_first = first.front_end_seconds <= first.generator_seconds;
  if (step::status written = write_check(c); !written) return written;
  // Half the example's time at most, the rest C-Vise's. The macros are expanded first, where the
  // fault needs none as written and the unit grows no larger, so that the parts cut what they
  // wrote; else once the parts have gone, where the macros left may be others.
  c.ex.expanded = expand_macros(x, c, true);
  c.ex.instantiated = instantiate(x, c, first.truth);
  c.ex.lines_parts = c.wanted.tree.empty() ? cut_parts(x, c, time_left(), "parts", c.name)
                                           : cut_apart(x, c, time_left, "parts");
  if (!c.ex.expanded && time_left() > 0 && expand_macros(x, c, false)) {
    c.ex.expanded = true;
    c.ex.lines_parts = cut_parts(x, c, time_left(), "parts", c.name);
  }
  if (c.ex.expanded && !c.ex.lines_parts) c.ex.lines_parts = lines_in(c.work / "cut" / c.name);
  c.chosen = &p;
  c.ex.seconds = audit::seconds_since(start);
  return step::done();
}

}  // namespace reduction
