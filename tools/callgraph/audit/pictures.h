// Pictures of the graphs each run gets wrong, drawn by graphviz beside the run's folder, for the
// page to show.
#pragma once

#include <filesystem>
#include <functional>

#include "base/step.h"
#include "model/report.h"

namespace audit {

// The pictures of the graphs `row` gets most wrong, into OUT/<configuration>/pictures/, listed
// in the row; where graphviz cannot draw them, the row lists none and the page says nothing of
// them.
void draw_pictures(report::row& row, const std::filesystem::path& out, int jobs);

// Every row's pictures drawn while `meanwhile` runs, which must not touch them (the tables: the
// page alone, written after both, shows them); what `meanwhile` says.
step::status draw_pictures_while(report::report& r, const std::filesystem::path& out, int jobs,
                                 const std::function<step::status()>& meanwhile);

}  // namespace audit
