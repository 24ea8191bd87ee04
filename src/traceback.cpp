/*
 * Prints the call stack as an aligned table on standard error. The platform's collector fills a
 * static array of frames, using the helpers here to shorten and store names. The writer then goes
 * over the array twice, first to find the column widths and then to print the rows.
 */
#include "traceback.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "traceback_frames.h"

namespace traceback_frames {

// `size` must be at least 1: the result is always terminated, and a longer text is cut to size - 1
// characters.
void set_text(char* to, std::size_t size, const char* from) {
  if (!from) from = unknown;
  std::size_t length = std::strlen(from);
  if (length >= size) length = size - 1;
  std::memcpy(to, from, length);
  to[length] = '\0';
}

// Accepts both separators and returns a pointer into `path`, so the result lives only as long as
// its argument.
const char* base_name(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  return name;
}

void set_routine_name(frame& f, const char* symbol) {
  if (!symbol) {
    set_text(f.routine, nullptr);
    return;
  }
  int status = 0;
  char* demangled = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
  char buffer[sizeof f.routine];
  // A symbol that does not demangle, such as a plain C name, is used as it stands.
  set_text(buffer, status == 0 && demangled ? demangled : symbol);
  std::free(demangled);

  std::size_t end = std::strlen(buffer);
  if (end > 0 && buffer[end - 1] == ')') {  // drop the parameter list
    int depth = 0;
    // Walks back to the parenthesis that matches the last one, so nested ones are passed over:
    // "f(void (*)(int))" becomes "f".
    while (end > 0) {
      char c = buffer[--end];
      if (c == ')') ++depth;
      else if (c == '(' && --depth == 0) break;
    }
    buffer[end] = '\0';
  }
  const char* unqualified = buffer;
  for (const char* p = buffer; (p = std::strstr(p, "::")) != nullptr; p += 2) unqualified = p + 2;
  // Keeps what follows the last "::", or the whole name if nothing follows it.
  set_text(f.routine, *unqualified ? unqualified : buffer);
}

frame* new_frame(frame* frames, int& count, int most, std::uintptr_t pc) {
  // A full array is left unchanged, and the caller must check for null.
  if (count == most) return nullptr;
  frame& f = frames[count++];
  f = frame{};
  f.pc = pc;
  set_text(f.image, nullptr);
  set_text(f.routine, nullptr);
  set_text(f.source, nullptr);
  return &f;
}

}  // namespace traceback_frames

namespace {

using traceback_frames::frame;

frame frames[traceback_frames::most_frames];  // failure path only, so static and untouched

int width_of(const char* text, int at_least) {
  int width = static_cast<int>(std::strlen(text));
  return width > at_least ? width : at_least;
}

}  // namespace

[[gnu::noinline]] void write_traceback(int skip) {
  // The extra frame is this function's own. With skip 1 from fail_write, the rows start at
  // fail_write's caller; inlining either function would shift that count.
  int count = traceback_frames::collect(skip + 1, frames, traceback_frames::most_frames);

  // The starting widths are the lengths of the headings "Image", "Routine" and "Line".
  int image_width = 5, routine_width = 7, line_width = 4;
  for (int i = 0; i < count; ++i) {
    image_width = width_of(frames[i].image, image_width);
    routine_width = width_of(frames[i].routine, routine_width);
    if (frames[i].line <= 0) line_width = width_of(traceback_frames::unknown, line_width);
  }

  // The frame's fixed-size fields bound a row to about 350 characters, so none is cut.
  char row[512];
  std::snprintf(row, sizeof row, "%-*s  %-16s  %-*s  %*s  %s", image_width, "Image", "PC",
                routine_width, "Routine", line_width, "Line", "Source");
  platform::write_error_line(row);
  for (int i = 0; i < count; ++i) {
    const frame& f = frames[i];
    char line[16];
    if (f.line > 0) std::snprintf(line, sizeof line, "%d", f.line);
    else traceback_frames::set_text(line, nullptr);
    std::snprintf(row, sizeof row, "%-*s  %016llx  %-*s  %*s  %s", image_width, f.image,
                  static_cast<unsigned long long>(f.pc), routine_width, f.routine, line_width,
                  line, f.source);
    platform::write_error_line(row);
  }
}
