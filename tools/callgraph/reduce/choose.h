// Which edge of a cause is cut, and its first cuts before C-Vise.
#pragma once

#include <cstddef>
#include <vector>

#include "reduce/example.h"

namespace reduction {

// The first edge of `group` whose fault shows in its unit, laid out and cut as far as the cuts
// before C-Vise go; why not, where none does.
[[nodiscard]] step::status choose(const context& x, const std::vector<chosen_edge>& group, std::size_t number, example_work& c);

}  // namespace reduction
