// The truth of each unit kept between runs, so that a project audited again (or advised after
// an audit) compiles only what changed: an entry is found by the unit's command and compiler,
// and holds while every file the compile read is as it was then (its size and time, else its
// contents). The cache holds files it is handed and knows nothing of what is in them.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/step.h"

namespace truth_cache {

class cache {
 public:
  cache() = default;  // no cache: nothing is found or kept
  explicit cache(std::filesystem::path folder);

  // The folder is the tool's own, made where it was not there.
  step::status open();

  bool used() const { return !folder_.empty(); }

  // The entry of `key` where every file it read is as it was; empty where there is none.
  std::filesystem::path find(const std::string& key);

  // Keeps `files` (each a name in the entry and the file to copy) as the entry of `key`, which
  // read `inputs` (absolute paths); whole or not at all.
  step::status keep(const std::string& key, const std::vector<std::string>& inputs,
                   const std::vector<std::pair<std::string, std::filesystem::path>>& files);

  // Each unit's peak memory when it was last compiled, by its source file: what the next run
  // expects it to take. keep_peaks() adds to them.
  std::map<std::string, long> peaks() const;
  step::status keep_peaks(const std::map<std::string, long>& measured) const;

 private:
  struct stamp {
    std::uintmax_t size = 0;
    long long time = 0;  // the file's last change, in nanoseconds
    std::string hash;    // of its contents
    bool operator==(const stamp&) const = default;
  };
  stamp stamp_of(const std::string& path, bool with_hash);

  std::filesystem::path folder_;
  std::mutex lock_;
  std::map<std::string, stamp> stamps_;  // each file once a run
};

// A key of `parts`, 32 hexadecimal digits.
std::string key_of(const std::vector<std::string>& parts);

// The files a make rule names after its target (GCC's -MD output), made absolute against
// `directory`.
std::vector<std::string> dependencies(const std::string& rule, const std::string& directory);

}  // namespace truth_cache
