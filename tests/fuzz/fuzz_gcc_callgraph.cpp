// GCC's call-graph file of a unit (-fcallgraph-info, or the truth's plugin).
#include "fuzz_input.h"
#include "readers/gcc_callgraph.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gcc_callgraph::unit unit;
  if (gcc_callgraph::read(fuzz_input::text_of(data, size), unit))
    for (const gcc_callgraph::node& n : unit.nodes) gcc_callgraph::symbol_of(n.title);
  return 0;
}
