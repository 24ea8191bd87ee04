// The out folder's policy: the tool writes and deletes only in a folder that is empty or marked
// as its own, no configuration takes the name of one of its own files, and the results of a run
// are written whole at its end, never where it was asked to stop.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/atomic_file.h"
#include "base/step.h"
#include "model/report.h"
#include "readers/configuration.h"

namespace audit {

// The out folder, made or checked to be this tool's; the results an earlier run left there are
// removed, and `earlier_results_removed` says whether there were any.
step::status prepare_out(const std::filesystem::path& out, bool& earlier_results_removed);

// Keeps of `all` those named in `only` (all where it is empty); why not, where a name is not one
// of theirs or a configuration takes the name of one of the tool's own files.
step::status select(std::vector<configuration::configuration>& all, const std::vector<std::string>& only);

// Writes each (name, text) of a run's results into `out`, unless the run was asked to stop.
step::status write_results(const std::filesystem::path& out,
                              const std::vector<std::pair<std::string, std::string>>& files);

// The same, each text made as it is written, a part at a time: a large project's tables are tens
// of megabytes each.
using made_file = std::pair<std::string, std::function<void(const atomic_file::sink&)>>;
step::status write_results(const std::filesystem::path& out, const std::vector<made_file>& files);

// The tables of the truth and of every edge, and of zib's verdicts where `verdicts`, so written;
// then the stage they were, with the run's own peak: they are the largest texts a run makes.
step::status write_tables(report::report& r, const std::filesystem::path& out, bool verdicts);

}  // namespace audit
