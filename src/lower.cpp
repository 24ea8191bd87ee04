// Each routine stays a function of its own in the binary and keeps its frame (no inlining, no
// sibling calls), so tracebacks, debuggers and call-graph tools see the calls as written here.
#include "lower.h"

#include "trace_output.h"

namespace LOWER {

[[gnu::noinline]] void LOWER_ROUTINE() {
  write_list_directed("LOWER_ROUTINE called");
  LEVEL2INLOWER();
  ANOTHERLEVEL2();
}

[[gnu::noinline]] void LEVEL2INLOWER() {
  write_list_directed("LEVEL2INLOWER called");
}

[[gnu::noinline]] void ANOTHERLEVEL2() {
  write_list_directed("ANOTHERLEVEL2 called");
  LEVEL2INLOWER();
}

}  // namespace LOWER
