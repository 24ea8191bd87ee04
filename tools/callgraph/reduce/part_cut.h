// The cut of what is left, part by part, halves first: the checks side by side on all the jobs.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "reduce/example.h"

namespace reduction {

// `name`'s file of the example cut so for at most `seconds`, the trials in the work folder's
// `folder`; the lines of code left, 0 where nothing went.
std::size_t cut_parts(const context& x, example_work& c, double seconds, const std::string& folder,
                      const std::string& name);

// Files apart, each cut so in turns while any went and `time_left` is above 0; the lines of code
// left, 0 where nothing went.
std::size_t cut_apart(const context& x, example_work& c, const std::function<double()>& time_left,
                      const std::string& folder);

}  // namespace reduction
