// The user's configuration judged and the advice measured, for the terminal, advice.tsv, the page
// and Doxyfile.advised: each made from the same measured rows.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/advice.h"
#include "model/coverage.h"
#include "model/report.h"

namespace advice_writer {

inline constexpr char advice_header[] =
    "configuration\tchanges\tgraph\tprecision\trecall\tinvented\tmissed\tseconds\n";

// The user's call and caller graphs in two lines each at most 100 wide: precision, recall and
// the three largest causes with a count and an example each.
std::string write_headline(const report::row& row, const std::vector<summary::row>& rows);

// advice.tsv: the user's configuration, then each change best first, a row per kind of graph.
std::string write_tsv(const advice::measured& own, const std::vector<advice::measured>& tried);

// The same as a short table, best first, with each change's measured gain.
std::string write_table(const advice::measured& own, const std::vector<advice::measured>& tried);

// The headline and the advice for the page, before its details; first, where little of the
// graphs could be judged, how much and why.
std::string write_html(const report::row& row, const std::vector<summary::row>& rows,
                       const std::vector<std::string>& changed, const advice::measured* own,
                       const std::vector<advice::measured>& tried,
                       const coverage::finding& judged_part = {});

// The user's file as it is, with one commented block after it: the settings the graphs judged
// need (`needed`: each line and why), then the changes that helped.
std::string advised_doxyfile(const std::string& original,
                             const std::vector<std::pair<std::string, std::string>>& needed,
                             const advice::measured& own, const std::vector<advice::measured>& helped);

}  // namespace advice_writer
