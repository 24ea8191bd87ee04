// How much of a run's graphs its verdicts speak of. Where the generator documents few of the
// functions it is given, or reads files no compiled unit reads, most edges are of those and say
// nothing of the graphs themselves: the likeliest reason is then a setting, not the generator,
// and it is said before any figure.
#pragma once

#include <map>
#include <vector>
#include <string>

#include "model/report.h"
#include "model/truth.h"

namespace coverage {

struct finding {
  bool little = false;   // nothing judged, or most edges of functions not documented or files
                         // no compiled unit reads
  std::string headline;  // how much was judged, in a sentence
  std::string reason;    // the likeliest reason, with an example
};

// What the reason is looked for in besides the verdicts.
struct evidence {
  std::string extract_all;  // the configuration's EXTRACT_ALL
  // The name the generator wrote for each file it read, by the file's shown path.
  std::map<std::string, std::string> names_written;
  // The functions it documents from their declarations alone that the compiler defines in files
  // it is not given, and those of them the database compiles, as the configuration names a path.
  std::vector<call_judge::judgement::declaration> declared_apart;
  std::vector<std::string> sources_not_given;
  // The functions documented on no page the generator wrote; of() finds them in the row.
  std::vector<call_judge::judgement::declaration> on_no_page;
};

finding of(const report::row& row, const truth::program& truth, const evidence& e);

// The folders (shown) whose files hold edges not judged because no unit compiles them, and hold
// no file a unit reads, with how many such edges each holds: most first. Where they hold most of
// the edges not judged, leaving them out of the generator's input (EXCLUDE) is the remedy.
struct folder_count {
  std::string folder;
  std::size_t edges = 0;
};
std::vector<folder_count> folders_not_compiled(const report::row& row, const truth::program& truth);

// How many of the row's edges are not judged.
std::size_t not_judged(const report::row& row);

}  // namespace coverage
