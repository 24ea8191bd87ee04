// The tools audit: the other call-graph tools a user picks (cflow, cscope, Global, clang's
// analyzer, callgrind, gprof) run on each project and on the case suite, their graphs judged
// against the same compiler truth as the generator's, the generator's own results beside them.
#pragma once

#include "options.h"

namespace tools_audit {

// Runs the audit as the options ask; the exit status of callgraph_report.
int run(const options::options& o);

}  // namespace tools_audit
