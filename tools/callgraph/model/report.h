// The report's rows: one per configuration, its run and the verdicts on it, and what the truth
// was made of. Every writer (the terminal, TSV, HTML, the structure pictures) draws on these.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/call_judge.h"
#include "model/truth.h"
#include "model/verdict.h"

namespace report {

struct row {
  std::string configuration;  // its name, and its folder under the out folder
  std::string description;    // what it is, e.g. "full, then -EXTRACT_ALL"
  bool ran = false;
  std::string not_run;        // why its graphs do not count, when !ran
  int generator_errors = 0;   // error lines in its doxygen.log
  int generator_warnings = 0;  // warning lines in it
  std::vector<std::string> generator_said;  // its first error lines, or warnings where none
  std::vector<std::string> changed_settings;  // those the generator ran with away from its default
  std::vector<std::string> macros;            // the macros it documents
  // Where its HTML is, from its folder: "html", the HTML_OUTPUT of a user's configuration, or
  // "../full/corrected" for the run corrected.
  std::string html_folder = "html";
  // Names the generator wrote for two or more of the files it read, with those files: their
  // functions cannot be told apart, and are not judged.
  struct shared_name {
    std::string name;
    std::vector<std::string> files;  // absolute
  };
  std::vector<shared_name> names_shared;
  // What reading its output had to say: the lines a filter changed.
  std::vector<std::string> reading_notes;
  // The name the generator wrote for each file it read, by the file's absolute path.
  std::map<std::string, std::string> names_written;
  // Pictures of the graphs it gets most wrong, each a file under the out folder.
  struct picture {
    std::string file, function, cause;
    std::string page;  // the generator's own page of the function, under the out folder; empty: none
    dot_graph::graph_kind kind;
    std::size_t wrong = 0;  // its edges missed, referenced or invented
  };
  std::vector<picture> pictures;
  std::size_t graphs_wrong = 0;  // how many of its graphs are wrong, pictured or not
  verdict::configuration_verdict verdict;  // zib's six calls, where the program has them
  call_judge::judgement calls;             // every edge it drew, against the truth
};

// What one stage of the run cost.
struct stage_cost {
  std::string stage;
  double seconds = 0;
  long peak_memory_kib = 0;  // the largest resident set of the processes that did the work
};

struct report {
  std::string generator;    // the generator and its version, e.g. "doxygen 1.9.4"
  std::string source_root;  // as given, absolute
  std::vector<row> rows;
  std::vector<std::string> notes;  // said once under the matrix, such as how `least` was found
  bool has_structure = false;      // zib's six routines are there: the six-call matrix applies
  truth::program truth;
  std::size_t units_compiled = 0;            // units of the database the truth is made of
  std::vector<std::string> not_compiled;     // "FILE: the compiler's first error lines"
  std::vector<std::string> skipped_entries;  // entries of the database whose file is gone
  std::vector<std::string> not_in_database;  // sources under the root no entry compiles
  // Options of the entries that GCC does not know (a clang entry's), left out of the truth.
  std::vector<std::string> options_left_out;
  std::vector<stage_cost> costs;
  // Said on the page before the summary: a user's configuration judged, and the advice.
  std::string preface_html;
  // What was asked and could not be judged; empty when the result is complete.
  std::vector<std::string> incomplete;
};

}  // namespace report
