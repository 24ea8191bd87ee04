// A compile database, and each entry's command split as a shell would.
#include "fuzz_input.h"
#include "readers/compile_database.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text = fuzz_input::text_of(data, size);
  (void)compile_database::parse(text, "/fuzz/compile_commands.json");
  compile_database::split_command(text);
  return 0;
}
