// The command line of callgraph_report, read into one struct; a bad one gets one line of why.
#pragma once

#include <string>
#include <vector>

namespace options {

struct options {
  std::vector<std::string> compile_commands;  // one or more compile databases
  std::string suite;                          // or a folder of cases, <category>/<case>/
  std::string source_root;                    // empty: the deepest folder holding every file
  std::string out = "callgraph";
  std::string configurations;                 // empty: the configurations the tool ships
  std::vector<std::string> only;              // empty: every configuration
  int jobs = 0;                               // 0: one per processor
  bool help = false;
};

struct parsed {
  options values;
  std::string error;  // empty where the command line is good
};

parsed parse(const std::vector<std::string>& arguments);

extern const char usage[];

}  // namespace options
