/*
 * Draws one status line on standard error, each text painted over the last. The constructor tests
 * for a terminal once, and every drawing call obeys that answer.
 */
#include "audit/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace audit {

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

progress::progress() : shown_(isatty(STDERR_FILENO) == 1), start_(clock_type::now()) {}

void progress::say(const std::string& what, std::size_t done, std::size_t all) {
  if (shown_) say(what + " " + std::to_string(done) + " of " + std::to_string(all));
}

void progress::say(const std::string& text) {
  if (!shown_) return;
  char elapsed[32];
  std::snprintf(elapsed, sizeof elapsed, ", %.0f s elapsed", seconds_since(start_));
  std::string line = "callgraph_report: " + text + elapsed;
  // A line longer than the terminal would wrap, and the next could not be drawn over it.
  winsize size{};
  // At 80 columns, a longer line keeps 76 bytes plus three dots, 79 in all.
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 4 && line.size() >= size.ws_col)
    line = line.substr(0, size.ws_col - 4) + "...";
  // The erase code keeps a shorter text from leaving the tail of a longer one.
  std::fprintf(stderr, "\r\033[K%s", line.c_str());
  std::fflush(stderr);
}

void progress::clear() {
  if (shown_) std::fprintf(stderr, "\r\033[K");
}

}  // namespace audit
