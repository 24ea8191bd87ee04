// What the report says beside its figures: the configurations that drew nothing or named files
// alike, and what could not be judged.
#pragma once

#include "model/report.h"

namespace audit {

// A configuration that ran and drew no graph at all, while the truth has functions, into
// `r.notes`: the generator was given nothing it documents. So too the names it gave two or more
// files, and what reading its output found to say.
void note_configurations_without_graphs(report::report& r);

// What could not be judged, into `r.incomplete`: units not compiled, entries gone,
// configurations not run.
void note_what_was_not_judged(report::report& r);

}  // namespace audit
