/*
 * Reduces a configuration greedily, one setting at a time: a caller runs what without_next gives
 * and reports the outcome to tried, which drops that setting for good or keeps it, so each later
 * try builds on the earlier outcomes.
 */
#include "model/doxyfile_cut.h"

#include <set>

namespace doxyfile_cut {

namespace {

// The graphs themselves are asked for whatever a generator's defaults are.
const std::set<std::string> graphs = {"HAVE_DOT", "CALL_GRAPH", "CALLER_GRAPH", "DOT_CLEANUP"};

}  // namespace

configuration::setting_map example_settings(const configuration::setting_map& settings,
                                            const std::vector<std::string>& changed) {
  static const std::set<std::string> plumbing = {"INPUT",          "RECURSIVE",    "FILE_PATTERNS",
                                                 "EXCLUDE",        "OUTPUT_DIRECTORY", "QUIET",
                                                 "GENERATE_XML",   "GENERATE_HTML", "GENERATE_LATEX",
                                                 "WARNINGS",       "WARN_IF_UNDOCUMENTED"};
  std::set<std::string> away(changed.begin(), changed.end());
  configuration::setting_map kept;
  for (const auto& [name, value] : settings)
    if (!plumbing.count(name) && (away.count(name) || graphs.count(name))) kept[name] = value;
  // Set even where the settings lack it or say YES, so that dot's input files are still there
  // after a run.
  kept["DOT_CLEANUP"] = "NO";
  return kept;
}

cut::cut(const configuration::setting_map& settings, const std::vector<std::string>& changed)
    : settings_(settings) {
  // Only names are taken from the example's settings: settings_ keeps the whole configuration, so
  // the plumbing and the graph settings are in every try and are never dropped.
  for (const auto& [name, value] : example_settings(settings, changed))
    if (!graphs.count(name)) left_.push_back(name);
}

configuration::setting_map cut::without_next() const {
  configuration::setting_map without = settings_;
  if (trying()) without.erase(left_[next_]);
  return without;
}

void cut::tried(bool fault_shows) {
  if (!trying()) return;
  if (fault_shows) settings_.erase(left_[next_]);
  ++next_;
}

}  // namespace doxyfile_cut
