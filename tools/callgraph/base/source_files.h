// Which files are C and C++ sources and headers, by their extensions: one list, for every stage
// that picks files (the truth's units, the generator's patterns, the other tools' input).
#pragma once

#include <filesystem>
#include <string>

namespace source_files {

// A unit's file: .c, .cc, .cpp, .cxx, .c++, .C.
bool is_source(const std::filesystem::path& p);

// A file units include: .h, .hh, .hpp, .hxx, .h++, .H, .inc, .ipp.
bool is_header(const std::filesystem::path& p);

// Both, as the generator's FILE_PATTERNS: "*.c,*.cc,...".
std::string patterns();

}  // namespace source_files
