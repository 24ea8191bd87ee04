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

// Per kind of graph, the settings the audit turned on to draw it that the user's file has off
// ("HAVE_DOT = YES, CALL_GRAPH = YES"); empty where the user's file draws it.
struct turned_on {
  std::string call, caller;
};

// The user's call and caller graphs in two lines each at most 100 wide: precision, recall and
// the three largest causes with a count and an example each. Where the user's file draws a kind
// of graph only with settings `on` turns on, it says so, first where it draws none at all.
std::string write_headline(const report::row& row, const std::vector<summary::row>& rows,
                           const turned_on& on = {});

// advice.tsv: the user's configuration, then each change best first, a row per kind of graph.
std::string write_tsv(const advice::measured& own, const std::vector<advice::measured>& tried);

// The same as a short table, best first, with each change's measured gain.
std::string write_table(const advice::measured& own, const std::vector<advice::measured>& tried);

// The headline and the advice for the page, before its details; first, where little of the
// graphs could be judged, how much and why.
std::string write_html(const report::row& row, const std::vector<summary::row>& rows,
                       const std::vector<std::string>& changed, const advice::measured* own,
                       const std::vector<advice::measured>& tried,
                       const coverage::finding& judged_part = {}, const turned_on& on = {});

// The user's file as it is, with one commented block after it: the settings the graphs judged
// need (`needed`: each line and why), then the changes that helped.
std::string advised_doxyfile(const std::string& original,
                             const std::vector<std::pair<std::string, std::string>>& needed,
                             const advice::measured& own, const std::vector<advice::measured>& helped);

}  // namespace advice_writer
