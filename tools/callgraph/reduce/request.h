// What a reduction is asked for: the command line's part of it, as the modes read it.
#pragma once

#include <string>

namespace reduction {

// What a reduction is asked for, from the command line.
struct request {
  std::string from;           // the audit's out folder
  std::string configuration;  // whose edges to reduce; empty: the first in it
  std::string cause;          // a cause's key, or text its cause holds; empty: every cause
  int limit = 5;              // at most so many examples
  int time_limit = 600;       // the most one example may take, in seconds
  int jobs = 1;               // processes at once
};

}  // namespace reduction
