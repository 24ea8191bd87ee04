// The user's Doxyfile as the generator prints it resolved, and the variables its INPUT names.
#include "fuzz_input.h"
#include "readers/doxyfile_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text = fuzz_input::text_of(data, size);
  step::result<doxyfile_settings::doxyfile> read = doxyfile_settings::read(text);
  for (const auto& [name, values] : read->settings)
    for (const std::string& v : values) doxyfile_settings::quoted(v);
  doxyfile_settings::variables_of(text, "INPUT");
  return 0;
}
