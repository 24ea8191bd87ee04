// The command line of callgraph_report, read into one struct; a bad one gets one line of why.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/step.h"

namespace options {

// One project of the tools audit: its databases, root and programs, after its --name.
struct project {
  std::string name;
  std::vector<std::string> compile_commands;
  std::string source_root;
  std::string program;           // run by the dynamic tools
  std::string profiled_program;  // the same built with -pg, for gprof
};

struct options {
  std::vector<std::string> compile_commands;  // one or more compile databases
  std::string suite;                          // or a folder of cases, <category>/<case>/
  std::string source_root;                    // empty: the deepest folder holding every file
  std::string out = "callgraph";
  std::string out_given;                      // --out as given; empty where it was not
  std::string configurations;                 // empty: the configurations the tool ships
  std::vector<std::string> generators;        // empty: doxygen on the path
  std::vector<std::string> only;              // empty: every configuration
  int jobs = 0;                               // 0: one per processor
  bool help = false;
  bool version = false;
  // The user's own configuration instead of the shipped ones, and whether to try the changes
  // its faults point at; relative paths in it are taken from `doxyfile_root` (empty: here).
  std::string doxyfile;
  std::string doxyfile_root;
  // Where each unit's truth is kept between runs; empty: OUT/cache.
  std::string cache;
  // The words each of the truth's compiles is started with (a compile farm's `distcc`), split
  // at blanks; empty: compiled here.
  std::vector<std::string> truth_launcher;
  bool advise = false;
  // A gate for CI: with --doxyfile, the figure (0 to 1) the user's precision and recall must
  // reach; below 0: no gate.
  double fail_under = -1;
  // Write each run's documentation again with its graphs drawn from the compiler's call graph.
  bool correct = false;
  // A reduction of the faults an audit found: its out folder, the configuration and causes to
  // reduce, how many examples and how long each may take.
  bool reduce = false;
  std::string from;
  std::string configuration;
  std::string cause;
  int limit = 5;
  int time_limit = 600;
  std::string reduce_check;  // the check a reduction's test script runs, by its file
  // The other tools instead of the generator: one or more projects, the suite, and where the
  // generator's own results on each were written (SUBJECT=DIR).
  bool tools = false;
  std::vector<project> projects;
  std::vector<std::pair<std::string, std::string>> generator_out;
};

struct parsed {
  options values;
  step::status status;  // why the command line is no good, where it is not
};

parsed parse(const std::vector<std::string>& arguments);

// The help text, its list of the other tools drawn from their registry.
std::string usage();

}  // namespace options
