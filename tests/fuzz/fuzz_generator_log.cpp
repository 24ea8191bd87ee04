// The generator's log: its errors and warnings, what it says of a setting, the graphs it skipped
// for their size, and the graphs it has drawn as the log grows.
#include "fuzz_input.h"
#include "readers/generator_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string log = fuzz_input::text_of(data, size);
  generator_log::error_lines(log);
  generator_log::warning_lines(log);
  generator_log::first_complaints(log, 3);
  generator_log::lines_mentioning(log, "CALL_GRAPH");
  generator_log::skipped_graphs(log);
  std::filesystem::path file = fuzz_input::folder() / "doxygen.log";
  fuzz_input::write(file, log);
  generator_log::drawing drawing(file.string());
  drawing.read_on();
  drawing.drawn();
  drawing.all();
  drawing.sources();
  return 0;
}
