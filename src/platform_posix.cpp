// POSIX side of the platform layer: standard output is descriptor 1, console events are signals.
#include "platform.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace platform {

namespace {

constexpr int standard_output_fd = STDOUT_FILENO;
constexpr int standard_error_fd = STDERR_FILENO;

void (*console_event_handler)(console_event) = nullptr;

constexpr int console_signals[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};

// While its handler is being installed, a console signal's inherited disposition is not yet
// known: one that arrives then waits, and is dropped if the parent had it ignored.
enum signal_state : int { installing, handled };
volatile sig_atomic_t state_of[NSIG];
volatile sig_atomic_t arrived_while_installing[NSIG];

console_event event_of(int signal_number) {
  if (signal_number == SIGINT) return console_event::control_c;
  if (signal_number == SIGQUIT) return console_event::control_break;
  return console_event::window_close;
}

// Runs in signal context: only async-signal-safe calls from here down.
void on_signal(int signal_number) {
  if (state_of[signal_number] == installing) {
    arrived_while_installing[signal_number] = 1;
    return;
  }
  console_event_handler(event_of(signal_number));
}

// Waits until a descriptor whose owner made it non-blocking can take more. A console event
// still ends the run while it waits.
void wait_until_writable(int fd) {
  pollfd ready{fd, POLLOUT, 0};
  while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
  }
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
      // The parent shares the descriptor's flags, so they stay as they are; a full pipe or
      // terminal is only a slow reader.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        wait_until_writable(fd);
        continue;
      }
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

  // A write or truncation past a limit of the parent's raises SIGXFSZ, one to a closed pipe
  // SIGPIPE. Blocked, they leave the call failing with its error, which is reported; blocking
  // both is one call where ignoring them would take two.
  sigset_t write_signals;
  sigemptyset(&write_signals);
  sigaddset(&write_signals, SIGPIPE);
  sigaddset(&write_signals, SIGXFSZ);
  sigprocmask(SIG_BLOCK, &write_signals, nullptr);

  struct sigaction action {};
  action.sa_handler = on_signal;
  action.sa_flags = SA_RESTART;
  // One event at a time: a second one waits until the first has ended the process.
  sigemptyset(&action.sa_mask);
  for (int signal_number : console_signals) sigaddset(&action.sa_mask, signal_number);
  for (int signal_number : console_signals) {
    // A signal the parent ignored stays ignored (nohup, a background job of a script): the
    // call that installs the handler gives back the inherited disposition, to put back.
    struct sigaction inherited {};
    sigaction(signal_number, &action, &inherited);
    if (inherited.sa_handler == SIG_IGN) {
      sigaction(signal_number, &inherited, nullptr);
      continue;
    }
    state_of[signal_number] = handled;
    if (arrived_while_installing[signal_number]) on_signal(signal_number);
  }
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
