// One of the generator's graph sources, named as it names a member's call graph.
#include "fuzz_input.h"
#include "readers/dot_graph.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::filesystem::path html = fuzz_input::folder();
  std::filesystem::path source = html / "lower_8cpp_a49ef0123456789abcdef0123456789ab_cgraph.dot";
  fuzz_input::write(source, fuzz_input::text_of(data, size));
  dot_graph::graph g;
  static_cast<void>(dot_graph::read_file(source.string(), g));
  for (const dot_graph::call& c : g.calls) dot_graph::label_text(c.caller);
  return 0;
}
