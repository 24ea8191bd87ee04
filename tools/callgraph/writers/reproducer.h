// A ready example of a fault, for the generator's maintainers: a case's sources unchanged, a
// Doxyfile with only the settings that matter, a README that says what the compiler calls and what
// the graphs draw instead, and `reproduce`, a POSIX shell script that runs the generator on a copy
// and compares its graphs with the compiler's calls written into it.
#pragma once

#include <string>
#include <vector>

#include "base/step.h"
#include "model/report.h"
#include "model/truth.h"
#include "readers/configuration.h"
#include "readers/suite_cases.h"

namespace reproducer {

// The script that reproduces `row`'s differences on `folder`'s case.
std::string script(const suite_cases::case_folder& folder, const report::row& row,
                   const truth::program& truth);

// The README of the example.
std::string readme(const suite_cases::case_folder& folder, const report::row& row,
                   const truth::program& truth, const std::string& generator);

// Writes the example into `directory` (emptied first) and `directory`.tar.gz beside it.
step::status write(const suite_cases::case_folder& folder, const report::row& row, const truth::program& truth,
                      const configuration::setting_map& settings, const std::string& generator,
                      const std::string& directory);

// Packs the example in `directory` into `directory`.tar.gz again, after it changed.
step::status pack(const std::string& directory);

}  // namespace reproducer
