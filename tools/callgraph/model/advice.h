// The changes to a user's configuration that the audit's causes point at, and how each measured:
// the candidates a judged run suggests, the measure by which one helps, and the combination of
// those that did.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/report.h"
#include "model/summary.h"
#include "readers/configuration.h"

namespace advice {

// One change to try on top of the user's configuration.
struct candidate {
  std::string name;                  // "doxyfile+CLANG_ASSISTED_PARSING=YES"
  std::string changes;               // as the tables show it: "CLANG_ASSISTED_PARSING=YES ..."
  std::vector<std::string> lines;    // appended to the configuration, in its syntax
  configuration::setting_map asked;  // what the generator must have taken, to count
  std::string why;                   // the cause that points at it
  // Files it gives the generator besides the user's (INPUT +=), as the configuration names
  // them: its graphs are judged for their functions too.
  std::vector<std::string> inputs = {};
};

// What a judged run and the generator's log say that a change could mend.
struct evidence {
  bool undocumented = false;            // true calls with no graph: an end is not documented
  bool anonymous_undocumented = false;  // one of those ends is in an anonymous namespace
  bool names_taken = false;             // overloads or names taken for one another
  std::vector<std::string> macros;      // "NAME(x)=body": each macro taken for a function, as
                                        // the compiler defines it
  int largest_graph = 0;                // nodes of the largest graph not drawn for its size
  // The folders that hold only files no unit compiles and most of the edges not judged, as the
  // configuration names a path (from the folder the generator runs in).
  std::vector<std::string> folders_not_compiled;
  // "NAME=value": each macro an #if tests that the generator's preprocessor left out and the
  // build defines, as the compiler defines it.
  std::vector<std::string> build_definitions;
  // The compiled sources that define functions the configuration documents from their
  // declarations alone, which it does not give the generator, as it names a path.
  std::vector<std::string> sources_not_given;
  // Those functions are documented on no page: the file that declares them is not documented.
  bool declarations_on_no_page = false;
};

// What `row` shows; the macros' definitions are the caller's to find.
evidence evidence_of(const report::row& row, const std::string& log);

// The candidates `e` points at, each not already so in the user's configuration (`user` gives a
// setting's value there, or its default). `database_folder`: where the compile database is,
// for libclang, where the generator has it (`has_libclang`).
std::vector<candidate> candidates(const evidence& e,
                                  const std::function<std::string(const std::string&)>& user,
                                  bool has_libclang, const std::string& database_folder);

// One configuration's graphs, measured.
struct measured {
  candidate change;                   // empty name: the user's own
  std::vector<summary::row> rows;     // call, then caller
  bool ran = false;
  std::string not_run;
  double seconds = 0;                 // the generator's run
  double score = 0;
  bool helped = false;                // scored above the user's own
};

// The harmonic mean of precision and of the share of true calls drawn, the call and caller
// graphs together: a change helps where it draws more true calls or fewer false ones, and not
// one at the cost of more of the other.
double score(const std::vector<summary::row>& rows);

// The combination of the changes that helped, in their order.
candidate combined(const std::vector<measured>& helped, const std::string& name);

}  // namespace advice
