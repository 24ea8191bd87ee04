// C-Vise's run over every example at once, the processors shared between them.
#pragma once

#include <vector>

#include "reduce/example.h"

namespace reduction {

// Of an example's time, what the part-by-part cut has after C-Vise: C-Vise's rewrites (a body
// emptied, a parameter gone) leave parts unnamed that had to stay before.
inline constexpr double after_cvise = 0.1;

// Each example cut until C-Vise ends or its time is up; the smallest so far stays.
void cut_with_cvise(const context& x, std::vector<example_work*>& all);

}  // namespace reduction
