// GCC's call-graph dump (-fdump-ipa-cgraph), read a line at a time as the truth reads it.
#include <sstream>

#include "fuzz_input.h"
#include "readers/gcc_ipa_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(fuzz_input::text_of(data, size));
  gcc_ipa_dump::read(in);
  return 0;
}
