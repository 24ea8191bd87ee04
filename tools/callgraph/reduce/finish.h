// An example made ready: its Doxyfile cut, laid out for reading, judged once more and written as
// a reproducer; then tried with each generator, and the table of them all.
#pragma once

#include <string>
#include <vector>

#include "reduce/example.h"

namespace reduction {

[[nodiscard]] step::status finish(const context& x, example_work& c);

// Which generators show the fault, said in its README.
void try_generators(const context& x, const std::vector<std::string>& generators, example& ex);

// The table of them all, and each on the terminal; status 1 where one was not cut.
int write_table(const audit_folder& a, const std::vector<example>& examples);

}  // namespace reduction
