#include "runtime.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "traceback.h"

namespace runtime {

namespace {

// A run-time error: severity class (2 error, 3 severe), number and report prefix. Its code holds
// the class in bits 31-30 and the number in the low sixteen bits.
struct run_time_error {
  unsigned severity_class;
  int number;
  const char* severity_prefix;
};

constexpr run_time_error write_error{3, 38, "forrtl: severe"};

constexpr std::uint32_t code_of(run_time_error error) {
  return (static_cast<std::uint32_t>(error.severity_class) << 30) |
         (static_cast<std::uint32_t>(error.number) & 0xffff);
}

static_assert(code_of(write_error) == 0xC0000026);

// Spelt out in full: the handler that writes them runs in signal context, where nothing may be
// formatted.
constexpr std::string_view console_event_line(platform::console_event event) {
  switch (event) {
    case platform::console_event::control_c:
      return "forrtl: error (200): program aborting due to control-C event";
    case platform::console_event::control_break:
      return "forrtl: error (200): program aborting due to control-BREAK event";
    case platform::console_event::window_close:
      break;
  }
  return "forrtl: error (200): program aborting due to window-CLOSE event";
}

// Async-signal context (on POSIX): writes a constant line and ends the process.
void on_console_event(platform::console_event event) {
  platform::write_error_line(console_event_line(event));
  platform::end_after_console_event(event);
}

}  // namespace

void start() {
  platform::install_event_handling(on_console_event);
}

// Not inlined, so that the traceback can skip exactly this frame and start at the caller.
[[gnu::noinline]] void fail_write(platform::error_code error) {
  char line[512];
  std::snprintf(line, sizeof line, "forrtl: %s", platform::error_text(error));
  platform::write_error_line(line);
  std::snprintf(line, sizeof line, "%s (%i): error during write, unit %d, file %s",
                write_error.severity_prefix, write_error.number, -1, "CONOUT$");
  platform::write_error_line(line);
  write_traceback(1);
  platform::exit_process(code_of(write_error));
}

}  // namespace runtime
