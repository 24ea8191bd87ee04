// One example as it is cut: what it says of itself in the table, the folder it is cut in, and
// the check that says whether its fault still shows; with what every stage of the cut shares.
#pragma once

#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "audit/progress.h"
#include "base/step.h"
#include "reduce/audit_folder.h"
#include "reduce/check.h"

namespace reduction {

// One example, cut.
struct example {
  std::string name;
  call_judge::edge_verdict verdict = call_judge::edge_verdict::drawn;
  call_judge::edge_cause cause = call_judge::edge_cause::none;
  dot_graph::graph_kind graph = dot_graph::graph_kind::call;
  std::string caller, callee, origin;
  std::string unit;  // the unit it was cut from, relative to the source root
  std::size_t lines_before = 0, lines_after = 0;
  std::size_t lines_declarations = 0;  // after the cut to the declarations named, where it held
  std::size_t lines_parts = 0;         // after its parts were tried away, where any went
  std::size_t lines_cvise = 0;         // after C-Vise, where its parts were tried away again and any went
  bool expanded = false;               // its macros expanded before a cut of its parts
  double seconds = 0;
  bool complete = false;
  std::string not_cut;  // why there is no example
  std::vector<std::string> reproduced_by;
  std::filesystem::path directory;
  bool instantiated = false;  // its caller and callee instantiated explicitly, where templates'
  // How its files are laid out, the first where the fault shows: the unit made one file; that
  // with the header where the generator has the caller a file of its own beside it; or the files
  // apart, as the project has them.
  enum class layout { one_file, callers_file_apart, apart } laid_out = layout::one_file;
  // Where the unit is made of other sources (a unity build's), the unit that includes the one
  // the example is cut from, compiled alone; else empty.
  std::string within;
  // Where the example is cut from such a unit with its other sources left out, the one kept.
  std::string kept_source;
};

// One example's work: the folder it is cut in and the check that says whether the fault shows.
struct example_work {
  example ex;
  std::filesystem::path work;
  std::string name;  // the unit's file name, in work/cut and then work/example
  check_case wanted;
  const chosen_edge* chosen = nullptr;  // the edge it shows
  std::string scratch;  // C-Vise's temporary folder
  double cvise_seconds = 0;
  std::set<std::string> instantiations;  // added to the unit, tried away only once nothing else goes
};

// What every stage of a reduction reads: the request, the audit, its truth again, the generator
// that cuts, and the line that shows how far it is.
struct context {
  const request& asked;
  const audit_folder& a;
  const definitions& d;
  const std::string& doxygen;
  audit::progress& shown;
};

// A folder's name for a verdict and cause: "invented-overload".
std::string slug_of(call_judge::edge_verdict verdict, call_judge::edge_cause cause);

std::size_t lines_in(const std::filesystem::path& file);
// The unit's files in `folder`: its one file, or each of its files apart that is left.
std::vector<std::string> files_in(const check_case& s, const std::filesystem::path& folder);
std::size_t lines_in(const check_case& s, const std::filesystem::path& folder);

// A script written for others to run.
[[nodiscard]] step::status written_program(const std::filesystem::path& path, const std::string& text);

// `dir` made anew to try one of the unit's files in, its other files apart beside it as they are.
[[nodiscard]] step::status with_the_others(const example_work& c, const std::filesystem::path& dir,
                                          const std::string& name);

// The check where the test script reads it.
[[nodiscard]] step::status write_check(const example_work& c);

// How clang-format lays out an example, and an expanded unit, for reading.
inline constexpr char readable_style[] = "--style={BasedOnStyle: Google, ColumnLimit: 100}";

}  // namespace reduction
