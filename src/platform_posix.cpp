// POSIX side of the platform layer: standard output is descriptor 1, console events are signals.
#include "platform.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int standard_output_fd = STDOUT_FILENO;
constexpr int standard_error_fd = STDERR_FILENO;

void (*console_event_handler)(console_event) = nullptr;

// Runs in signal context: only async-signal-safe calls from here down.
void on_signal(int signal_number) {
  console_event event = console_event::window_close;
  if (signal_number == SIGINT) event = console_event::control_c;
  else if (signal_number == SIGQUIT) event = console_event::control_break;
  console_event_handler(event);
}

}  // namespace

standard_output connect_standard_output() {
  struct stat status;
  bool regular = fstat(standard_output_fd, &status) == 0 && S_ISREG(status.st_mode);
  return {standard_output_fd, regular};
}

bool write_block(std::intptr_t handle, const char* bytes, std::size_t length, error_code& error) {
  int fd = static_cast<int>(handle);
  while (length > 0) {
    ssize_t written = write(fd, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      error = static_cast<error_code>(errno);
      return false;
    }
    if (written == 0) {  // no progress and no error: a device that is out of room
      error = ENOSPC;
      return false;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

bool truncate_at_current_position(std::intptr_t handle, error_code& error) {
  int fd = static_cast<int>(handle);
  off_t position = lseek(fd, 0, SEEK_CUR);
  if (position < 0 || ftruncate(fd, position) != 0) {
    error = static_cast<error_code>(errno);
    return false;
  }
  return true;
}

const char* error_text(error_code error) {
  return strerror(static_cast<int>(error));
}

void write_error_line(std::string_view line) {
  // One write for the line and its end where it fits, so lines from a dying process stay whole.
  char buffer[512];
  const char* bytes = buffer;
  std::size_t length = line.size() + 1;
  if (length <= sizeof buffer) {
    std::memcpy(buffer, line.data(), line.size());
    buffer[line.size()] = '\n';
  } else {
    error_code ignored;
    write_block(standard_error_fd, line.data(), line.size(), ignored);
    bytes = "\n";
    length = 1;
  }
  error_code ignored;
  write_block(standard_error_fd, bytes, length, ignored);
}

void install_event_handling(void (*handler)(console_event)) {
  console_event_handler = handler;

  struct sigaction action {};
  action.sa_handler = on_signal;
  action.sa_flags = SA_RESTART;
  // One event at a time: a second one waits until the first has ended the process.
  sigemptyset(&action.sa_mask);
  const int console_signals[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};
  for (int signal_number : console_signals) sigaddset(&action.sa_mask, signal_number);
  for (int signal_number : console_signals) sigaction(signal_number, &action, nullptr);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
}

void end_after_console_event(console_event event) {
  switch (event) {
    case console_event::control_c: {
      // Die by SIGINT itself, so a calling shell or script sees an interrupt, not success.
      struct sigaction fallback {};
      fallback.sa_handler = SIG_DFL;
      sigaction(SIGINT, &fallback, nullptr);
      sigset_t only_sigint;
      sigemptyset(&only_sigint);
      sigaddset(&only_sigint, SIGINT);
      kill(getpid(), SIGINT);
      sigprocmask(SIG_UNBLOCK, &only_sigint, nullptr);
      _exit(128 + SIGINT);
    }
    case console_event::control_break:
      _exit(1);
    case console_event::window_close:
      break;
  }
  _exit(2);
}

void exit_process(std::uint32_t status) {
  _exit(static_cast<int>(status & 0xff));
}

}  // namespace platform
