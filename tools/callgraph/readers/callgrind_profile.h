// Reader of callgrind's profile (callgrind.out.PID, its documented text format, names
// compressed or not, positions absolute or relative): every call the run made, with its site,
// and every source line that ran.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/named_graph.h"

namespace callgrind_profile {

struct profile {
  std::vector<named_graph::edge> calls;  // callers and callees named as demangled, with their files
  std::set<std::pair<std::string, int>> executed;  // (file, line) of every line that ran
};

profile read(const std::string& text);

}  // namespace callgrind_profile
