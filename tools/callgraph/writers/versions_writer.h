// The comparison of generators written out: versions.tsv, the terminal's side-by-side summary
// and changed edges, and the section index.html gets for them.
#pragma once

#include <string>
#include <vector>

#include "model/versions.h"

namespace versions_writer {

// Header: generator, configuration, graph, drawn, missed, no_graph, reference, invented,
// not_judged, precision, recall; a row per generator, configuration and kind of graph.
std::string write_tsv(const std::vector<versions::run>& runs);

std::string write_table(const std::vector<versions::run>& runs,
                        const std::vector<versions::group>& changes);

// An HTML section: zib's six calls per version where `structure`, the summary side by side and
// the changed edges by group.
std::string write_html(const std::vector<versions::run>& runs,
                       const std::vector<versions::group>& changes, bool structure);

}  // namespace versions_writer
