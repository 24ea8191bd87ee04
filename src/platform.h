// The few operating-system services zib needs, behind one small interface so that each platform
// supplies them in a source file of its own (platform_posix.cpp, ...) and no other unit includes
// a system header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// The operating system's own number for a failed call (errno, or a Windows error code).
using error_code = std::uint32_t;

struct standard_output {
  std::intptr_t handle;  // a file descriptor or an OS handle, never looked up again
  bool is_disk_file;     // a regular file: the caller cuts it after its first record
};

// Takes the process's standard-output handle and asks what it is. Never fails: a closed or
// unusable standard output shows up as an error of the first write.
standard_output connect_standard_output();

// Hands one block to the target in one write, finishing a write that took only part of it,
// retrying one that a signal interrupted and waiting where a non-blocking target is full. False,
// with the system's error in `error`, when the system refused it.
bool write_block(std::intptr_t handle, const char* bytes, std::size_t length, error_code& error);

// Cuts the file at its current position, so nothing older stays after what was written.
bool truncate_at_current_position(std::intptr_t handle, error_code& error);

// The system's own text for an error, in a buffer that lives until the next call.
const char* error_text(error_code error);

// Writes one line, adding this platform's line end. Async-signal-safe; a failure is ignored, as
// there is nowhere left to report it.
void write_error_line(std::string_view line);

enum class console_event { control_c, control_break, window_close };

// Arranges for `handler` to run on each console event (async-signal context on POSIX) that the
// parent did not have ignored, and for a write to a closed pipe or past a file-size limit to
// fail like any other write instead of killing the process.
void install_event_handling(void (*handler)(console_event));

// Ends the process at once, from any context, the way this platform marks a run cut short by
// the event. Async-signal-safe.
[[noreturn]] void end_after_console_event(console_event event);

// Ends the process with this status (a POSIX parent sees its low eight bits).
[[noreturn]] void exit_process(std::uint32_t status);

}  // namespace platform
