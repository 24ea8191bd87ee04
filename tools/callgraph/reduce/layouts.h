// The caller's unit laid out in an example's work folder: made one file, with the caller's header
// apart, or its files apart as the project has them.
#pragma once

#include "reduce/example.h"

namespace reduction {

// The unit in the work folder, laid out as asked, with the entry's options, and the check written
// beside it; why not, where it cannot be. `alone`: of a unit made of other sources, the one that
// defines the edge's end, compiled alone with the unit's options.
[[nodiscard]] step::status prepare(const context& x, const chosen_edge& p, example::layout layout, bool alone,
                                   example_work& c);

}  // namespace reduction
