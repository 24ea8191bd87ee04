// The compiler's call graph of a project read as its units compile: each unit's files read on a
// thread of their own while the others still compile, kept in the truth cache where one is asked
// for, and put together with the sources they name into what every run is judged by.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/step.h"
#include "model/call_judge.h"
#include "model/truth.h"
#include "runs/truth_cache.h"
#include "runs/truth_compile.h"

namespace audit {

// What every run's edges are judged by: the compiler's call graph and the sources.
struct judging {
  truth::program truth;
  call_judge::context context;
};

// The compiled units read into `by`: each that compiled into the truth, each that did not into
// `not_compiled` ("FILE: the first error lines") and the files the judge leaves alone. Also reads
// the sources the truth names. Failed where no unit compiled.
step::status read_truth(const std::vector<truth_compile::unit>& units, const std::filesystem::path& root,
                        judging& by, std::vector<std::string>& not_compiled);

// The same, a unit at a time as its compiler ends; finish() waits for them and puts the truth
// together.
class truth_reader {
 public:
  truth_reader(const std::filesystem::path& root, std::size_t units);
  ~truth_reader();
  // A unit its compiler left; kept in `cache` as the entry of `key` where one is given, with
  // the files its compile read, as its dependency file `dependencies` names them.
  void add(std::size_t index, const truth_compile::unit& u, truth_cache::cache* cache = nullptr,
           const std::string& key = "", const std::string& dependencies = "");
  // A unit the cache had: its call-graph file and what the rest was read into, `summary`.
  void add_kept(std::size_t index, const truth_compile::unit& u, const std::string& summary);
  step::status finish(const std::vector<truth_compile::unit>& units, judging& by,
                      std::vector<std::string>& not_compiled);

 private:
  struct state;
  std::unique_ptr<state> state_;
};

}  // namespace audit
