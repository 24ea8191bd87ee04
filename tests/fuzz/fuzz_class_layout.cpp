// GCC's class layout dump (-fdump-lang-class): each class's virtual members by slot.
#include <sstream>

#include "fuzz_input.h"
#include "readers/gcc_ipa_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(fuzz_input::text_of(data, size));
  gcc_ipa_dump::virtual_members(in);
  return 0;
}
