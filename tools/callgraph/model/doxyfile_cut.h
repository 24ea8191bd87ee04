// The settings a fault needs: of those a run has away from the generator's defaults, each left out
// in turn and kept out where the fault still shows without it. The suite's examples and the
// reduction's are cut by this one rule; the suite tries all its cases' next settings at once, the
// reduction one example's at a time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "readers/configuration.h"

namespace doxyfile_cut {

// The settings of `settings` the generator ran away from its defaults (`changed`), and those that
// ask for the graphs, without those the audit sets only to run it (input, output, file patterns):
// what an example's Doxyfile holds.
configuration::setting_map example_settings(const configuration::setting_map& settings,
                                            const std::vector<std::string>& changed);

class cut {
 public:
  cut(const configuration::setting_map& settings, const std::vector<std::string>& changed);

  // Whether a setting is left to try; the settings without it, to try the fault on.
  bool trying() const { return next_ < left_.size(); }
  configuration::setting_map without_next() const;
  // What the try showed: where the fault stayed, the setting stays out.
  void tried(bool fault_shows);

  const configuration::setting_map& settings() const { return settings_; }

 private:
  configuration::setting_map settings_;
  std::vector<std::string> left_;  // the settings to try, in order
  std::size_t next_ = 0;
};

}  // namespace doxyfile_cut
