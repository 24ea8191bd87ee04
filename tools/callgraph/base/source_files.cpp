/*
 * Tests a path's last extension against two fixed lists and builds the pattern string from the
 * same lists, so a change to them reaches both.
 */
#include "base/source_files.h"

#include <array>
#include <string_view>

namespace source_files {

namespace {

// The size must match the entries: one too large leaves an empty entry, which would match files
// without an extension.
constexpr std::array<std::string_view, 6> sources = {".c", ".cc", ".cpp", ".cxx", ".c++", ".C"};
constexpr std::array<std::string_view, 8> headers = {".h", ".hh", ".hpp", ".hxx", ".h++", ".H", ".inc", ".ipp"};

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& list, const std::filesystem::path& p) {
  // Includes the dot and keeps its case, so ".C" and ".c" are separate entries.
  std::string extension = p.extension().string();
  for (std::string_view e : list)
    if (extension == e) return true;
  return false;
}

}  // namespace

bool is_source(const std::filesystem::path& p) { return one_of(sources, p); }

bool is_header(const std::filesystem::path& p) { return one_of(headers, p); }

std::string patterns() {
  std::string out;
  for (std::string_view e : sources) out += (out.empty() ? "*" : ",*") + std::string(e);
  for (std::string_view e : headers) out += ",*" + std::string(e);
  return out;
}

}  // namespace source_files
