// Every run of the generator in one audit, so that a configuration with the settings of an
// earlier one is not run twice; the first batch runs beside the truth's compilers, each run's
// output read while the compilers still work.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audit/generator_output.h"
#include "audit/progress.h"
#include "audit/truth_reading.h"
#include "readers/compile_database.h"
#include "readers/generator_log.h"
#include "runs/doxygen_run.h"
#include "runs/processes.h"
#include "runs/truth_cache.h"
#include "runs/truth_compile.h"

namespace audit {

class runs {
 public:
  runs(std::string doxygen, int jobs, progress& shown) : doxygen_(std::move(doxygen)), jobs_(jobs), shown_(shown) {}

  struct wanted {
    std::string name;
    std::filesystem::path directory;
    configuration::setting_map settings;
    std::string text = "";               // a user's configuration under `settings`
    std::string working_directory = "";  // where the generator runs; empty: `directory`
    std::string xml_output = "xml";      // where it writes its XML, under `directory`
    bool keep_output = false;            // its output as read is kept in done::output
  };
  struct done {
    std::filesystem::path directory;
    report::row row;
    double seconds = 0;  // the generator's run, on the wall clock
    std::shared_ptr<const generator_output> output = nullptr;  // where the run asked to keep it
  };

  // The truth's compilers and the runs of those of `batch` not run before, all at once.
  struct truth_and_runs {
    truth_compile::compiled truth;
    std::vector<processes::finished> runs;  // to hand to take()
    double truth_seconds = 0;                // until the last compiler ended
    long truth_memory = 0;
    step::status truth_read;                 // some unit compiled and was read; or not
    double reading_seconds = 0;              // what reading the truth added at the end
  };
  // The truth is read into `by` (see read_truth) as its units compile, then made by `prepare`
  // into what judges the runs (the functions they are judged on), on the thread that read it.
  // Where `prepare` is given and that is done before a run draws, the run is judged while it
  // draws (judge_early), by `by` as it is then: `by` must not change after `prepare`.
  truth_and_runs run_beside_truth(const std::vector<compile_database::entry>& entries,
                            const std::filesystem::path& truth_directory, const std::filesystem::path& root,
                            const std::vector<wanted>& batch, judging& by, std::vector<std::string>& not_compiled,
                            const std::function<void(judging&)>& prepare = {});

  // Reads and judges by `by` the runs of `batch` that run_beside_truth ran; each one's result.
  std::vector<done> take(const std::vector<wanted>& batch, const std::vector<processes::finished>& finished,
                         const judging& by, bool has_structure);

  // Runs those of `batch` not run before, all at once, and judges them by `by`.
  std::vector<done> run(const std::vector<wanted>& batch, const judging& by, bool has_structure);

  std::size_t count() const { return done_.size(); }

  // Where each unit's truth is kept between runs; none unless given.
  void keep_truth_in(truth_cache::cache* cache) { cache_ = cache; }
  std::size_t units_from_cache = 0;  // of the last truth, those the cache had

  double generator_seconds = 0;
  long generator_memory = 0;
  stage_clock clock;

 private:
  // The units the cache has, read from it into `reader` (marked in `kept`, each unit's key in
  // `keys`); the others' commands told to list the files they read. How many it had.
  std::size_t read_from_cache(const std::vector<compile_database::entry>& entries, const std::filesystem::path& root,
                              truth_compile::plan& plan, std::vector<truth_compile::unit>& units,
                              truth_reader& reader, std::vector<std::string>& keys, std::vector<bool>& kept);
  const done* find(const wanted& w) const;
  // What each running generator of the pending runs has drawn, from its log: "; full: 120 of 300
  // graphs drawn".
  std::string drawing_line(const processes::batch_state& state, const std::vector<processes::command>& commands);
  std::vector<doxygen_run::request> fresh(const std::vector<wanted>& batch, std::vector<const wanted*>& which) const;

  std::string doxygen_;
  int jobs_;
  progress& shown_;
  truth_cache::cache* cache_ = nullptr;
  std::vector<doxygen_run::request> pending_;
  std::vector<const wanted*> pending_wanted_;
  // Those of the pending runs whose generators draw, read while they draw.
  void read_the_drawing(const processes::batch_state& state);
  std::vector<std::future<ended_output>> read_early_;     // per pending run, where it was
  // Once set, whether the truth is read and prepared; what judges the runs read while they draw.
  std::shared_future<bool> truth_ready_;
  const judging* early_by_ = nullptr;
  std::vector<std::future<early_output>> read_drawing_;     // per pending run, where it draws
  // Per run read while it draws: set once its generator has ended, when the truth is no longer
  // waited for to judge it early.
  std::vector<std::shared_ptr<std::atomic<bool>>> drawing_ended_;
  std::vector<std::optional<generator_log::drawing>> drawings_;  // per pending run, once it ran
  struct key {
    configuration::setting_map settings;
    std::string text;
    bool operator==(const key&) const = default;
  };
  std::vector<std::pair<key, done>> done_;
};

// " (N of them read from the cache, not compiled again)" where the last truth of `all` came from
// it in part; else empty.
std::string from_cache(const runs& all);

}  // namespace audit
