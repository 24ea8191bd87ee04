// The calls zib's routines make, one entry per edge of its call structure. The table the
// call-graph report checks the generator against; a test derives the same edges from zib's own
// tracebacks, so it cannot drift from the program.
#pragma once

#include <array>
#include <string_view>

namespace call_structure {

struct call {
  std::string_view caller;
  std::string_view callee;
};

inline constexpr std::array<std::string_view, 6> routines = {
    "ZIB", "UPPER_ROUTINE", "LEVEL2INUPPER", "LOWER_ROUTINE", "LEVEL2INLOWER", "ANOTHERLEVEL2"};

// The source unit that holds a routine: ZIB and its internal routines, or module LOWER.
constexpr std::string_view unit_of(std::string_view routine) {
  return routine == "ZIB" || routine == "UPPER_ROUTINE" || routine == "LEVEL2INUPPER" ? "upper"
                                                                                      : "lower";
}

inline constexpr std::array<call, 6> calls = {{
    {"ZIB", "UPPER_ROUTINE"},
    {"UPPER_ROUTINE", "LOWER_ROUTINE"},
    {"UPPER_ROUTINE", "LEVEL2INUPPER"},
    {"LOWER_ROUTINE", "LEVEL2INLOWER"},
    {"LOWER_ROUTINE", "ANOTHERLEVEL2"},
    {"ANOTHERLEVEL2", "LEVEL2INLOWER"},
}};

}  // namespace call_structure
