// The tool's own place and means: where its data is, the program itself, the generator it runs,
// and its one way of saying it cannot do its job.
#pragma once

#include <filesystem>
#include <string>

#include "model/truth.h"

namespace audit {

// The resident high-water mark of this process so far.
long own_peak_memory_kib();

// What the run let go of handed back to the system: after a stage that read much, so that the
// next does not add its own on top of pages the first no longer uses.
void give_back_memory();

// "callgraph_report: WHY" on standard error; the status of bad input, 2.
int fail(const std::string& why);

// Where the tool's own data is (its configurations, the case suite, the fetch of the newest
// release): beside the installed program, or the sources it was built from.
std::filesystem::path data_folder();

// This program, by its full path, for the scripts it writes that run it again.
std::string own_program();

// A generator as given: a path, or a name looked up on PATH; empty where it is not there.
std::string generator_path(const std::string& given);

// What to say where the generator or graphviz is missing.
extern const char no_generator[];

// zib's six routines are functions of the program: the six-call matrix applies.
bool has_zibs_structure(const truth::program& p);

}  // namespace audit
