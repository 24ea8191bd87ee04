// Each routine stays a function of its own in the binary and keeps its frame (no inlining, no
// sibling calls), so tracebacks, debuggers and call-graph tools see the calls as written here.
#include "upper.h"

#include "lower.h"
#include "trace_output.h"

namespace {

void LEVEL2INUPPER();

[[gnu::noinline]] void UPPER_ROUTINE() {
  write_list_directed("UPPER_ROUTINE called");
  LOWER::LOWER_ROUTINE();
  LEVEL2INUPPER();
  write_list_directed(
      "If you let DOXYGEN make a call/caller graph of the program ZIB, some calls are ignored.");
}

[[gnu::noinline]] void LEVEL2INUPPER() {
  write_list_directed("LEVEL2INUPPER called");
}

}  // namespace

[[gnu::noinline]] void ZIB() {
  write_list_directed(
      "This FORTRAN90 program was designed to show a bug in the creation of call and caller "
      "graphs in DOXYGEN.");
  UPPER_ROUTINE();
}
