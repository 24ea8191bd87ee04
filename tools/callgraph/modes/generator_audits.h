// One audit of a project or of the case suite under one generator, and what it keeps for the
// comparison of generators.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "model/suite.h"
#include "model/versions.h"
#include "modes/modes.h"
#include "options.h"

namespace generator_audits {

// What one generator's audit leaves for the comparison of generators: its rows, and the suite's
// cases and ready examples.
struct audit_record {
  versions::run run;
  bool has_structure = false;
  std::vector<suite::case_result> cases;  // the suite's
  std::vector<std::string> configurations;
  std::map<std::pair<std::size_t, std::size_t>, std::filesystem::path> examples;  // (case, configuration)
};

// The project of the options judged under `doxygen` into `out`; the exit status.
int project(const options::options& o, const std::string& doxygen, const std::filesystem::path& out, audit_record& keep,
            modes::session& s);

// The case suite of the options judged under `doxygen` into `out`; the exit status.
int suite(const options::options& o, const std::string& doxygen, const std::filesystem::path& out, audit_record& keep,
          modes::session& s);

}  // namespace generator_audits
