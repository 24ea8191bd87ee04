// The unit written otherwise, where the fault still shows so, for the cuts to take more of it:
// its macros expanded, its templates' functions instantiated explicitly.
#pragma once

#include "model/truth.h"
#include "reduce/example.h"

namespace reduction {

// True where the unit was replaced by its expansion; not where `no_larger` and it grew.
bool expand_macros(const context& x, example_work& c, bool no_larger);

// True where explicit instantiations of the caller and the callee were added.
bool instantiate(const context& x, example_work& c, const truth::program& t);

}  // namespace reduction
