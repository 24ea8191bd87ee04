// How a failed assertion names the model's enums: a cause by its key, a verdict by its name,
// never as raw bytes. Included by every test that compares them, so that every one of the
// test program's instantiations of the printer sees it.
#pragma once

#include <ostream>

#include "model/call_judge.h"

namespace call_judge {
inline void PrintTo(edge_cause c, std::ostream* os) { *os << (c == edge_cause::none ? "none" : key_of(c)); }
inline void PrintTo(edge_verdict v, std::ostream* os) { *os << name_of(v); }
}  // namespace call_judge
