// Windows side of the platform layer: the console's own handles, file types and control events.
#include "platform.h"
#include "platform_win32.h"

#include <windows.h>

#include <cstring>

namespace platform {

namespace {

// Set by install_event_handling and read on the thread that delivers a console event.
void (*console_event_handler)(console_event) = nullptr;

HANDLE handle_of(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

constexpr std::uint32_t control_c_exit = 0xC000013A;  // STATUS_CONTROL_C_EXIT

}  // namespace

standard_output connect_standard_output() {
  HANDLE target = GetStdHandle(STD_OUTPUT_HANDLE);
  // With no usable standard handle, the console's output is opened by name instead. If that fails
  // too, the invalid handle is passed on and the first write reports it.
  if (target == INVALID_HANDLE_VALUE)
    target = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  return {reinterpret_cast<std::intptr_t>(target), GetFileType(target) == FILE_TYPE_DISK};
}

// Each pass moves past what WriteFile took, so a partial write goes on with the rest. A length of
// 0 succeeds without any system call, and `error` is set only on failure.
bool write_block(std::intptr_t handle, const char* bytes, std::size_t length, error_code& error) {
  while (length > 0) {
    DWORD written = 0;
    if (!WriteFile(handle_of(handle), bytes, static_cast<DWORD>(length), &written, nullptr)) {
      error = GetLastError();
      return false;
    }
    if (written == 0) {  // accepted nothing and reported nothing: out of room
      error = ERROR_DISK_FULL;
      return false;
    }
    bytes += written;
    length -= written;
  }
  return true;
}

// SetEndOfFile cuts at the handle's file pointer, which the preceding write has left just after
// its last byte.
bool truncate_at_current_position(std::intptr_t handle, error_code& error) {
  if (SetEndOfFile(handle_of(handle))) return true;
  error = GetLastError();
  return false;
}

const char* error_text(error_code error) {
  static char text[512];
  // No insert arguments are passed, so placeholders in the system's text must be left as they are.
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, error, 0, text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) --length;
  // The system's text ends in a line break, which would split the report line. The returned length
  // excludes the terminator, so this index stays inside the buffer.
  text[length] = '\0';
  // A code the system has no text for still gets a message, such as "error 12345".
  if (length == 0) wsprintfA(text, "error %lu", static_cast<unsigned long>(error));
  return text;
}

void write_error_line(std::string_view line) {
  char buffer[512];
  HANDLE error_handle = GetStdHandle(STD_ERROR_HANDLE);
  error_code ignored;
  std::intptr_t handle = reinterpret_cast<std::intptr_t>(error_handle);
  // Up to 510 characters fit with their CR LF and go out in one write; a longer line takes
  // separate writes for text and line end.
  if (line.size() + 2 <= sizeof buffer) {
    std::memcpy(buffer, line.data(), line.size());
    std::memcpy(buffer + line.size(), "\r\n", 2);
    write_block(handle, buffer, line.size() + 2, ignored);
  } else {
    write_block(handle, line.data(), line.size(), ignored);
    write_block(handle, "\r\n", 2, ignored);
  }
}

// Runs on a thread of the system's while the main thread goes on.
int __stdcall console_control_handler(unsigned long event) {
  switch (event) {
    case CTRL_C_EVENT:
      console_event_handler(console_event::control_c);
      break;
    case CTRL_BREAK_EVENT:
      console_event_handler(console_event::control_break);
      break;
    case CTRL_CLOSE_EVENT:
      console_event_handler(console_event::window_close);
      break;
  }
  // Events without a case, such as logoff, go on to the next registered handler. The handled ones
  // get here only if the installed handler returns.
  return FALSE;
}

void install_event_handling(void (*handler)(console_event)) {
  // Stored before registration, since an event may arrive on another thread as soon as the routine
  // is registered.
  console_event_handler = handler;
  SetConsoleCtrlHandler(console_control_handler, TRUE);
}

void end_after_console_event(console_event event) {
  // ExitProcess does not return, so no case runs into the next.
  switch (event) {
    case console_event::control_c:
      ExitProcess(control_c_exit);  // not 0: an interrupted run is no success
    case console_event::control_break:
      ExitProcess(1);
    case console_event::window_close:
      break;
  }
  ExitProcess(2);
}

void exit_process(std::uint32_t status) {
  // The parent sees all 32 bits here, so 0xC0000026 arrives whole.
  ExitProcess(status);
}

}  // namespace platform
