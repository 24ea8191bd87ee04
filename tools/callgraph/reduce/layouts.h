// The caller's unit laid out in an example's work folder: made one file, with the caller's header
// apart, or its files apart as the project has them.
#pragma once

#include "reduce/example.h"

namespace reduction {

// How much of a unit made of other sources (a unity build's) is cut: the one that defines the
// edge's end, compiled alone with the unit's options; the unit with its other sources left out
// (its own lines, and what it includes before, kept); or all of it, as of any unit.
enum class part_of_unit { source_alone, source_in_unit, whole };

// The unit in the work folder, laid out as asked, with the entry's options, and the check written
// beside it; why not, where it cannot be.
[[nodiscard]] step::status prepare(const context& x, const chosen_edge& p, example::layout layout,
                                   part_of_unit part, example_work& c);

}  // namespace reduction
