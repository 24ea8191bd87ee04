// What a long run shows while it works: one line on standard error, redrawn in place, where that
// is a terminal; nothing where it is a pipe or a file.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace audit {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start);

class progress {
 public:
  progress();
  void say(const std::string& what, std::size_t done, std::size_t all);
  // A line of its own: "callgraph_report: TEXT, 12 s elapsed", cut to the terminal's width.
  void say(const std::string& text);
  void clear();

 private:
  bool shown_;
  clock_type::time_point start_;
};

}  // namespace audit
