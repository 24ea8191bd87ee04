// What a platform's traceback collector hands the portable traceback writer: one entry per
// routine on the stack, innermost first, with inlined routines as entries of their own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace traceback_frames {

struct frame {
  std::uintptr_t pc;
  char image[64];
  char routine[128];
  char source[128];
  int line;  // 0: unknown
};

constexpr int most_frames = 64;
constexpr char unknown[] = "Unknown";

// Fills `frames` from the caller of the function `skip` frames above this call outward, and
// returns how many it filled. Each platform's traceback file supplies it.
int collect(int skip, frame* frames, int most);

// Copies as much of `from` as fits; "Unknown" for null.
void set_text(char* to, std::size_t size, const char* from);
template <std::size_t size>
void set_text(char (&to)[size], const char* from) {
  set_text(to, size, from);
}

// The routine's name as written at its definition: demangled, without its namespace and its
// parameter list ("LOWER::LOWER_ROUTINE()" -> "LOWER_ROUTINE").
void set_routine_name(frame& f, const char* symbol);

// Starts an entry for `pc` with every column "Unknown"; null when `frames` is full.
frame* new_frame(frame* frames, int& count, int most, std::uintptr_t pc);

const char* base_name(const char* path);

}  // namespace traceback_frames
