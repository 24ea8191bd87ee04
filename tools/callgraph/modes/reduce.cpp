// The faults an audit found, each cut to an example as small as the suite's: one edge per cause of
// a configuration, its caller's unit made one file with the project's headers it reads, C-Vise
// cutting it while the compiler and the generator still show the fault, then the Doxyfile cut to
// the settings the fault needs, and the example written in the suite's form. The stages are
// reduce/'s; this wires them.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "audit/generator_output.h"
#include "audit/progress.h"
#include "audit/tool.h"
#include "modes/asked.h"
#include "modes/modes.h"
#include "readers/file_text.h"
#include "reduce/audit_folder.h"
#include "reduce/check.h"
#include "reduce/choose.h"
#include "reduce/cvise.h"
#include "reduce/example.h"
#include "reduce/finish.h"
#include "reduce/part_cut.h"
#include "runs/processes.h"

namespace modes {

namespace fs = std::filesystem;
using audit::fail;
using namespace reduction;

int reduce_check(const options::options& o, session&) {
  check_case wanted;
  if (!check_of(file_text(o.reduce_check), wanted)) return fail(o.reduce_check + ": not a reduction's check");
  check_result c = check(wanted, fs::current_path());
  if (!c.shows) std::fprintf(stderr, "callgraph_report: the fault does not show: %s\n", c.why.c_str());
  return c.shows ? 0 : 1;
}

int reduce(const options::options& o, session& s) {
  if (processes::found_on_path("cvise").empty())
    return fail("--reduce needs C-Vise on the path: apt-get install cvise");
  std::vector<std::string> given = o.generators.empty() ? std::vector<std::string>{"doxygen"} : o.generators;
  // The first generator cuts; the others are only asked whether the example shows their fault.
  std::vector<std::string> generators;
  for (const std::string& g : given) {
    std::string path = audit::generator_path(g);
    if (!path.empty()) generators.push_back(path);
    else if (generators.empty() || processes::found_on_path("dot").empty()) return fail(audit::no_generator);
    else std::printf("--generator %s: no such program; the examples are not tried with it\n", g.c_str());
  }
  const request asked{o.from, o.configuration, o.cause, o.limit, o.time_limit, jobs_for(o)};
  audit_folder a;
  if (step::status read = read_audit(asked, a); !read) return fail(read.why());
  std::vector<std::vector<chosen_edge>> groups = cause_groups(a, asked);
  if (groups.empty())
    return fail("no edge of " + a.configuration + " is missed, no-graph, reference or invented" +
                (o.cause.empty() ? "" : " for a cause that holds \"" + o.cause + "\""));
  // The table of an earlier reduction must not stand beside examples this one leaves unfinished.
  std::error_code failed;
  if (fs::remove(a.from / "reproducers" / a.configuration / "reduced.tsv", failed))
    s.earlier_results_removed = true;
  definitions d = read_definitions(a);
  groups = smallest_first(a, d, std::move(groups));
  audit::progress shown;
  const context x{asked, a, d, generators.front(), shown};
  std::vector<example_work> cuttings(groups.size());
  std::vector<example_work*> chosen;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (step::status ready = choose(x, groups[i], i + 1, cuttings[i]); ready) chosen.push_back(&cuttings[i]);
    else cuttings[i].ex.not_cut = ready.why();
  }
  cut_with_cvise(x, chosen);
  for (example_work* c : chosen) {
    if (!c->ex.not_cut.empty()) continue;
    audit::clock_type::time_point start = audit::clock_type::now();
    std::size_t before = lines_in(c->wanted, c->work / "cut");
    double until = audit::seconds_since(start) + after_cvise * o.time_limit;
    if (!c->wanted.tree.empty() ? cut_apart(x, *c, [&] { return until - audit::seconds_since(start); }, "after-cvise")
                    : cut_parts(x, *c, after_cvise * o.time_limit, "after-cvise", c->name))
      c->ex.lines_cvise = before;
    c->ex.seconds += audit::seconds_since(start);
  }
  std::vector<example> examples;
  for (std::size_t i = 0; i < cuttings.size(); ++i) {
    example_work& c = cuttings[i];
    if (c.ex.not_cut.empty()) {
      shown.say("cutting the Doxyfile of " + c.ex.name, i + 1, cuttings.size());
      audit::clock_type::time_point start = audit::clock_type::now();
      if (step::status finished = finish(x, c); finished) c.ex.seconds += c.cvise_seconds + audit::seconds_since(start);
      else c.ex.not_cut = finished.why();
    }
    examples.push_back(c.ex);
    if (examples.back().not_cut.empty()) try_generators(x, generators, examples.back());
  }
  shown.clear();
  return write_table(a, examples);
}

}  // namespace modes
