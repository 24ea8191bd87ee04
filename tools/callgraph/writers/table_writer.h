// The report for the terminal, 100 columns wide: for zib's structure a row per configuration, a
// column per call, and whether the program's closing message holds, with a legend and notes;
// then the summary of every edge the configurations drew. The details are in the files.
#pragma once

#include <string>

#include "model/report.h"
#include "model/truth.h"
#include "model/summary.h"

namespace table_writer {

std::string write(const report::report& r);

// Breaks a note at blanks into lines of at most 100 columns, the later ones indented four more
// than the first; ends in a line break.
std::string wrapped(const std::string& note);
// The same with `head` kept as it is written, the words of `rest` after it.
std::string wrapped(const std::string& head, const std::string& rest);

// Where the audit's check of its own verdicts failed, first of all: which invariant, in which
// run, and how many edges it kept out of the figures; empty where every check held.
std::string write_faults(const report::report& r);

// The summary: a row per configuration and kind of graph, with a legend.
std::string write_summary(const report::report& r, const std::vector<summary::row>& rows);

// Per configuration, how many errors and warnings the generator logged, and its first ones.
std::string write_generator_logs(const report::report& r);

// Per configuration, the edges not judged by their cause and where the end that could not be
// judged is (a file, or a folder of several); empty where every edge was judged.
std::string write_not_judged(const report::report& r);

// Where most of a row's edges not judged are in folders of files no unit compiles: which, and
// the remedy, in a sentence; else empty.
std::string uncompiled_advice(const report::row& row, const truth::program& truth);

// What each stage of the run cost: wall time and peak memory.
std::string write_costs(const std::vector<report::stage_cost>& costs);

// What follows the summary in every mode: the generator's logs, the edges not judged, the options
// left out of the truth, what was not judged at all, and the costs; each part after a blank line.
std::string write_details(const report::report& r);

}  // namespace table_writer
