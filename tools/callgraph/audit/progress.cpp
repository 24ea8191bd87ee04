#include "audit/progress.h"

#include <unistd.h>

#include <cstdio>

namespace audit {

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}


progress::progress() : shown_(isatty(STDERR_FILENO) == 1), start_(clock_type::now()) {}

void progress::say(const std::string& what, std::size_t done, std::size_t all) {
  if (!shown_) return;
  std::fprintf(stderr, "\r\033[Kcallgraph_report: %s %zu of %zu, %.0f s elapsed", what.c_str(),
               done, all, seconds_since(start_));
  std::fflush(stderr);
}

void progress::clear() {
  if (shown_) std::fprintf(stderr, "\r\033[K");
}

}  // namespace audit
