// The generator's XML as the audit reads it from a folder: the input as the one compound an
// index lists and as the settings (Doxyfile.xml), then as the index itself.
#include "fuzz_input.h"
#include "readers/callgraph_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text = fuzz_input::text_of(data, size);
  std::filesystem::path xml = fuzz_input::folder();
  fuzz_input::write(xml / "index.xml",
                    "<?xml version='1.0'?><doxygenindex><compound refid=\"compound\" kind=\"file\"><name>x.cpp</name>"
                    "</compound></doxygenindex>");
  fuzz_input::write(xml / "compound.xml", text);
  fuzz_input::write(xml / "Doxyfile.xml", text);
  (void)callgraph_xml::read_directory(xml.string());
  (void)callgraph_xml::read_settings(xml.string());
  fuzz_input::write(xml / "index.xml", text);
  (void)callgraph_xml::read_directory(xml.string());
  return 0;
}
