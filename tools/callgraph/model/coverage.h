// How much of a run's graphs its verdicts speak of. Where the generator documents few of the
// functions it is given, or reads files no compiled unit reads, most edges are of those and say
// nothing of the graphs themselves: the likeliest reason is then a setting, not the generator,
// and it is said before any figure.
#pragma once

#include <map>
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
};

finding of(const report::row& row, const truth::program& truth, const evidence& e);

}  // namespace coverage
