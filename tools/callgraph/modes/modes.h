// The jobs callgraph_report does, one mode each: a project or the case suite under each
// generator asked for, the user's own Doxyfile, the other call-graph tools, a reduction of the
// faults an audit found. main picks one from its table; each is a short sequence of named
// stages, its inputs and outputs in their signatures.
#pragma once

#include "options.h"

namespace modes {

// What a mode leaves for main to say where the run is stopped: whether the results an earlier
// run left in the out folder were removed when this one began.
struct session {
  bool earlier_results_removed = false;
};

// The generator's graphs of a project (or of the suite, with --suite) under each generator.
int generators(const options::options& o, session& s);

// The user's own Doxyfile judged, and with --advise the changes that make it right.
int doxyfile(const options::options& o, session& s);

// The other call-graph tools on each project and the suite.
int tools(const options::options& o, session& s);

// The faults of an audit's out folder, each cut to a small example.
int reduce(const options::options& o, session& s);

// A reduction's check, run by its test script in the folder C-Vise tries a cut in: status 0
// while the fault still shows, 1 once it does not.
int reduce_check(const options::options& o, session& s);

// The tool's version and the generator's.
int version(const options::options& o, session& s);

}  // namespace modes
