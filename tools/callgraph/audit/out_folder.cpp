/*
 * Guards a run's out folder from the choice of configurations to the last table written.
 * Configurations are checked by name alone, without touching the disk. The folder is then claimed
 * with a marker file and cleared of earlier results, and the writers fill it through atomic_file.
 * They don't look for the marker themselves, so prepare_out has to have succeeded before them.
 * Failures come back as a step::status that says why.
 */
#include "audit/out_folder.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "audit/progress.h"
#include "audit/tool.h"
#include "base/atomic_file.h"
#include "base/printable.h"
#include "runs/processes.h"
#include "writers/tsv_writer.h"

namespace audit {

namespace fs = std::filesystem;

// The file that marks an out folder as this tool's.
constexpr char marker[] = ".callgraph_report";

// The files a finished run leaves in the out folder.
constexpr const char* result_files[] = {
    "summary.tsv", "index.html", "edges.tsv", "truth.tsv", "truth_apart.tsv", "verdicts.tsv",
    "suite.tsv", "tools.tsv", "tools_edges.tsv", "advice.tsv", "Doxyfile.advised",
    "Doxyfile.resolved", "versions.tsv"};


// Both checks come before the erase, so `all` is unchanged whenever this fails. The survivors keep
// their order, and a name given twice in `only` does no harm.
step::status select(std::vector<configuration::configuration>& all,
                   const std::vector<std::string>& only) {
  // A configuration's name is its folder's in the out folder: never one of the tool's own.
  static const std::set<std::string> own = {"truth", "search", "cases", "reproducers", "macros", "cache",
                                            "clang-database", "cut", "reduce", marker};
  // This covers every configuration, even those `only` would drop, so a clashing name fails the
  // run whatever was selected.
  for (const configuration::configuration& c : all) {
    // rfind with position 0 matches only at the start: "doxygen-x" is refused, "my-doxygen-x" is
    // not.
    bool taken = own.count(c.name) || c.name.rfind("doxygen-", 0) == 0 || c.name.ends_with(".partial") ||
                 std::find_if(std::begin(result_files), std::end(result_files),
                              [&](const char* f) { return c.name == f; }) != std::end(result_files);
    if (taken)
      return step::status::failed("configuration " + c.name + ": the name of one of the tool's own files or folders in "
             "the out folder; give it another");
  }
  if (only.empty()) return step::done();
  for (const std::string& name : only)
    if (std::none_of(all.begin(), all.end(),
                     [&](const configuration::configuration& c) { return c.name == name; })) {
      std::string names;
      for (const configuration::configuration& c : all) names += (names.empty() ? "" : ", ") + c.name;
      return step::status::failed("--only: no configuration is named " + printable::of(name) + " (there are: " + names + ")");
    }
  // Each configuration's settings are resolved along its chain: the ones it starts from need
  // not run.
  std::erase_if(all, [&](const configuration::configuration& c) {
    return std::find(only.begin(), only.end(), c.name) == only.end();
  });
  return step::done();
}

// Only the names in result_files are removed; configurations' folders stay. The flag is reset
// first, so it is false on every failure and for a folder that holds just the marker.
step::status prepare_out(const fs::path& out, bool& earlier_results_removed) {
  std::error_code failed;
  earlier_results_removed = false;
  if (fs::exists(out, failed) && !fs::is_directory(out, failed))
    return step::status::failed(out.string() + " is not a folder");
  // An empty folder passes without the marker, any other needs it. Otherwise the removal below
  // could delete a user's own index.html.
  if (fs::is_directory(out, failed) && !fs::is_empty(out, failed) && !fs::exists(out / marker, failed))
    return step::status::failed(out.string() + " holds files this tool did not write: give an empty or a new folder");
  fs::create_directories(out, failed);
  // The error code is tested, not the return value, which is false also when the folder already
  // exists.
  if (failed) return step::status::failed("cannot make " + out.string() + ": " + failed.message());
  // Marked before anything else is written, so a run that stops halfway leaves a folder the next
  // one accepts.
  if (step::status marked = atomic_file::write(out / marker, "callgraph_report writes here\n"); !marked)
    return marked;
  // The results of an earlier run go before this one writes anything: until it writes its own
  // at the end, nothing here looks finished.
  for (const char* name : result_files)
    if (fs::remove(out / name, failed)) earlier_results_removed = true;
  return step::done();
}

step::status write_results(const fs::path& out, const std::vector<std::pair<std::string, std::string>>& files) {
  processes::stop_if_asked();
  return atomic_file::write_all(out, files);
}

// The stop is checked once, before the first file. A failure ends the loop, and files written
// before it stay.
step::status write_results(const fs::path& out, const std::vector<made_file>& files) {
  processes::stop_if_asked();
  for (const auto& [name, make] : files) {
    if (step::status written = atomic_file::write_streamed(out / name, make); !written) return written;
    give_back_memory();
  }
  return step::done();
}

// The lambdas hold `r` by reference and run inside write_results, before the cost is added to it.
step::status write_tables(report::report& r, const fs::path& out, bool verdicts) {
  clock_type::time_point start = clock_type::now();
  std::vector<made_file> tables = {
      {"truth.tsv", [&](const atomic_file::sink& to) { tsv_writer::write_truth(r.truth, to); }},
      {"truth_apart.tsv", [&](const atomic_file::sink& to) { tsv_writer::write_truth_apart(r.truth, to); }},
      {"edges.tsv", [&](const atomic_file::sink& to) { tsv_writer::write_edges(r, to); }}};
  // Unlike the other tables, this one is built as one whole text and handed over in a single call.
  if (verdicts) tables.emplace_back("verdicts.tsv", [&](const atomic_file::sink& to) { to(tsv_writer::write(r)); });
  if (step::status written = write_results(out, tables); !written) return written;
  // Reached only when every table was written, so a failed write records no cost.
  r.costs.push_back({"writing the tables", seconds_since(start), own_peak_memory_kib()});
  return step::done();
}

}  // namespace audit
