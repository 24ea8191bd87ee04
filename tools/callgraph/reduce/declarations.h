// The first cut of a large unit: to the declarations that the caller and the callee name.
#pragma once

#include <cstddef>

#include "reduce/example.h"

namespace reduction {

// The unit cut so, kept where the fault still shows, `first` then its check; the lines of code it
// left, 0 where it was not kept.
std::size_t cut_declarations(const context& x, example_work& c, check_result& first);

}  // namespace reduction
