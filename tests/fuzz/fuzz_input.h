// What every fuzz target shares: the input as text, and as a file in a folder of the target's
// own, for a reader that takes a path as the audit calls it.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz_input {

inline std::string text_of(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// A folder of this process's own, emptied.
inline std::filesystem::path folder() {
  static const std::filesystem::path made = [] {
    std::filesystem::path p = std::filesystem::temp_directory_path() / ("callgraph_fuzz_" + std::to_string(getpid()));
    return p;
  }();
  std::error_code failed;
  std::filesystem::remove_all(made, failed);
  std::filesystem::create_directories(made, failed);
  return made;
}

inline void write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace fuzz_input
