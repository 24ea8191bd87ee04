#include "audit/runs.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "audit/tool.h"
#include "base/paths.h"
#include "base/removal.h"

namespace audit {

namespace fs = std::filesystem;

std::string from_cache(const runs& all) {
  if (all.units_from_cache == 0) return "";
  return " (" + std::to_string(all.units_from_cache) + " of them read from the cache, not compiled again)";
}

// What an entry of the truth cache holds is what the readers of a unit's files made of them:
// a change to how they read it is a new format, and the entries of an older one are not found.
constexpr char kept_truth_format[] = "truth 3";

// Name and directory are not part of the key, so the result may come from a run under another
// name. The pointer is good only until `done_` grows.
const runs::done* runs::find(const wanted& w) const {
  for (const auto& [k, d] : done_)
    if (k == key{w.settings, w.text}) return &d;
  return nullptr;
}

// The generators come first in `commands`, so an index past the pending runs is a compiler and is
// passed over. A log's reader is made when its run is first seen running and kept between calls,
// so that its counts carry on.
std::string runs::drawing_line(const processes::batch_state& state,
                               const std::vector<processes::command>& commands) {
  drawings_.resize(pending_wanted_.size());
  std::string line;
  for (std::size_t k : state.running) {
    if (k >= pending_wanted_.size()) continue;
    if (!drawings_[k]) drawings_[k].emplace(commands[k].output);
    generator_log::drawing& d = *drawings_[k];
    d.read_on();
    line += "; " + pending_wanted_[k]->name + ": " +
            (d.all()       ? std::to_string(d.drawn()) + " of " + std::to_string(d.all()) + " graphs drawn"
             : d.sources() ? std::to_string(d.sources()) + " graphs written"
                           : "reading the sources");
  }
  return line;
}

void runs::read_the_drawing(const processes::batch_state& state) {
  for (std::size_t k : state.running)
    if (k < pending_wanted_.size() && drawings_[k] && drawings_[k]->drawing_begun() && !read_drawing_[k].valid() &&
        !(k < read_early_.size() && read_early_[k].valid())) {
      const wanted& w = *pending_wanted_[k];
      drawing_ended_.resize(read_drawing_.size());
      auto ended = drawing_ended_[k] = std::make_shared<std::atomic<bool>>(false);
      read_drawing_[k] = std::async(std::launch::async, [w, truth = truth_ready_, by = early_by_, ended] {
        early_output early = read_while_drawing(w.name, w.directory, w.settings, w.working_directory, w.xml_output);
        // Judged as soon as the truth is ready, where that is while the generator draws: once it
        // has ended, what it wrote last is read while the truth is still awaited, and judged with
        // the rest.
        if (!by || !truth.valid()) return early;
        while (!*ended && truth.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        }
        if (truth.wait_for(std::chrono::seconds(0)) == std::future_status::ready && truth.get())
          judge_early(early, *by, w.keep_output);
        return early;
      });
    }
}

namespace {

// The run `w` as it ended, from what was read while it drew where that was.
ended_output read_ended(const runs::wanted& w, const doxygen_run::outcome& run, std::future<early_output> early) {
  if (!early.valid()) return {read_output(w.name, w.directory, w.settings, run, w.working_directory, w.xml_output), {}};
  early_output read = early.get();
  if (!read.judged)
    return {completed(std::move(read), w.name, w.directory, w.settings, run, w.working_directory, w.xml_output), {}};
  // Judged early: read again where it did not end as it was judged.
  if (std::optional<early_judgement> judged =
          confirmed(std::move(read), w.directory, run, w.working_directory, w.xml_output))
    return {{}, std::move(judged)};
  return {read_output(w.name, w.directory, w.settings, run, w.working_directory, w.xml_output), {}};
}

}  // namespace

// Leaves out what an earlier batch has run and what stands earlier in this one, so two equal
// wishes in a batch cost one run. `which` gets the wish behind each request, at the same index.
std::vector<doxygen_run::request> runs::fresh(const std::vector<wanted>& batch,
                                              std::vector<const wanted*>& which) const {
  std::vector<doxygen_run::request> requests;
  for (const wanted& w : batch)
    if (!find(w) && std::none_of(which.begin(), which.end(), [&](const wanted* f) {
          return f->settings == w.settings && f->text == w.text;
        })) {
      requests.push_back({w.directory.string(), w.settings, w.text, w.working_directory});
      which.push_back(&w);
    }
  return requests;
}

std::size_t runs::read_from_cache(const std::vector<compile_database::entry>& entries, const fs::path& root,
                                  truth_compile::plan& plan, std::vector<truth_compile::unit>& units,
                                  truth_reader& reader, std::vector<std::string>& keys, std::vector<bool>& kept) {
  std::size_t found = 0;
  std::error_code failed;
  std::map<std::string, std::string> versions;  // each compiler's
  for (std::size_t i = 0; cache_ && cache_->used() && i < units.size(); ++i) {
    processes::command& c = plan.commands[i];
    // A launched compile is keyed by what it compiles, not by where: its launcher left out.
    bool launched = plan.launched[i];
    const std::string& compiler = launched ? c.first.front() : c.arguments.front();
    std::string& version = versions[compiler];
    if (version.empty()) version = processes::output_of({compiler, "--version"});
    std::vector<std::string> parts = {kept_truth_format, root.string(), version, c.directory};
    for (std::size_t a = launched ? plan.launcher_words : 0; a < c.arguments.size(); ++a)
      if (a == 0 || c.arguments[a - 1] != "-dumpdir") parts.push_back(c.arguments[a]);
    parts.insert(parts.end(), c.first.begin(), c.first.end());
    keys[i] = truth_cache::key_of(parts);
    fs::path unit_folder = fs::path(c.output).parent_path();
    if (fs::path entry = cache_->find(keys[i]); !entry.empty()) {
      // The unit's folder as its compile left it: its call-graph file and its log.
      fs::path callgraph = unit_folder / ("unit" + fs::path(entries[i].file).extension().string() + ".ci");
      if (paths::same_file_or_copy(entry / callgraph.filename(), callgraph, failed) &&
          paths::same_file_or_copy(entry / "compiler.log", unit_folder / "compiler.log", failed)) {
        units[i] = plan.result.units[i];
        units[i].compiled = true;
        units[i].callgraph = callgraph.string();
        reader.add_kept(i, units[i], (entry / "unit.summary").string());
        kept[i] = true;
        ++found;
        continue;
      }
    }
    // The files it reads are listed where it is preprocessed.
    std::vector<std::string>& listing = launched ? c.first : c.arguments;
    for (const char* a : {"-MD", "-MF"}) listing.push_back(a);
    listing.push_back((unit_folder / "unit.d").string());
  }
  return found;
}

runs::truth_and_runs runs::run_beside_truth(const std::vector<compile_database::entry>& entries,
                                      const fs::path& truth_directory, const fs::path& root,
                                      const std::vector<wanted>& batch, judging& by,
                                      std::vector<std::string>& not_compiled,
                                      const std::function<void(judging&)>& prepare) {
  truth_and_runs result;
  std::error_code failed;
  removal::remove_later(truth_directory);
  pending_wanted_.clear();
  pending_ = fresh(batch, pending_wanted_);
  // The generator's runs first: they take longest. Their graphviz runs share the processors
  // among them alone, whatever the cache holds (the runs' files are the same bytes for the same
  // input), and each counts as one beside the compilers: a generator draws at its end, when the
  // truth's compilers, which start with it, have mostly ended; held back for its drawing, the
  // compilers would end after it.
  for (doxygen_run::request& r : pending_) r.dot_threads = doxygen_run::dot_threads_for(jobs_, pending_.size());
  std::vector<processes::command> commands = doxygen_run::prepare(pending_, doxygen_);
  for (processes::command& c : commands) c.slots = 1;
  std::size_t generators = commands.size();
  read_early_.clear();
  read_early_.resize(generators);
  read_drawing_.clear();
  drawing_ended_.clear();
  read_drawing_.resize(generators);
  truth_compile::plan plan;
  std::vector<truth_compile::unit> units(entries.size());
  truth_reader reader(root, units.size());
  std::vector<std::string> keys(units.size());
  std::vector<bool> kept(units.size(), false);
  std::size_t compiled = 0;
  std::vector<std::size_t> compiling;  // by command, after the generators: the unit it compiles
  // Once the last compiler has ended, the truth is put together while the generator still runs.
  std::thread builder;
  std::promise<bool> prepared;
  truth_ready_ = prepared.get_future().share();
  // Without `prepare`, `by` may yet change: nothing is judged early by it.
  early_by_ = prepare ? &by : nullptr;
  auto build = [&] {
    result.truth_read = reader.finish(units, by, not_compiled);
    if (result.truth_read && prepare) prepare(by);
    prepared.set_value(static_cast<bool>(result.truth_read));
  };
  // A batch stopped by a signal leaves by an exception: the thread ends before what it uses.
  struct joined {
    std::thread& thread;
    ~joined() {
      if (thread.joinable()) thread.join();
    }
  } builder_joined{builder};
  // The truth's compiles, planned once the generators have started: asking the compiler of its
  // options and looking each unit up in the cache would hold them back a tenth of a second.
  auto compiles = [&](int free) {
    plan = truth_compile::prepare(entries, truth_directory.string(), free);
    // The units the cache has are read from it; the others are compiled, and told to list the
    // files they read.
    compiled = units_from_cache = read_from_cache(entries, root, plan, units, reader, keys, kept);
    // Most compilers end well before the generator, whose run is the audit's length: they yield
    // it the processors. The largest units take about as long as the generator; yielding, they
    // would end after it.
    // No compile starts that would take the machine past its memory: each is expected to take
    // what it took when last compiled.
    std::map<std::string, long> peaks = cache_ ? cache_->peaks() : std::map<std::string, long>{};
    std::vector<processes::command> later;
    for (std::size_t i : plan.order) {
      if (kept[i]) continue;
      later.push_back(plan.commands[i]);
      if (auto peak = peaks.find(entries[i].file); peak != peaks.end()) later.back().memory_kib = peak->second;
      compiling.push_back(i);
      if (plan.sizes[i] * 2 < plan.sizes[plan.order.front()]) later.back().niceness = 10;
    }
    if (compiled == units.size()) builder = std::thread(build);
    return later;
  };
  drawings_.clear();
  std::size_t generators_ended = 0;
  // The truth's units as they are compiled, the largest still running named; each generator's
  // graphs as its log tells them.
  auto watch = [&](const processes::batch_state& state) {
    std::size_t largest = units.size();
    for (std::size_t k : state.running)
      if (k >= generators) {
        std::size_t i = compiling[k - generators];
        if (largest == units.size() || plan.sizes[i] > plan.sizes[largest]) largest = i;
      }
    std::string line = "truth: " + std::to_string(compiled) + " of " + std::to_string(units.size()) + " units compiled";
    if (largest < units.size()) line += ", the largest running " + paths::shown_path(entries[largest].file, root.string());
    line += "; generator runs: " + std::to_string(generators_ended) + " of " + std::to_string(generators) + " ended";
    shown_.say(line + drawing_line(state, commands));
    read_the_drawing(state);
  };
  std::vector<processes::finished> finished = processes::run_all(
      commands, compiles, jobs_, watch,
      [&](std::size_t k, const processes::finished& f) {
        // A generator's output is read while the compilers still run.
        if (k < generators) {
          ++generators_ended;
          if (k < drawing_ended_.size() && drawing_ended_[k]) *drawing_ended_[k] = true;
          const wanted& w = *pending_wanted_[k];
          doxygen_run::outcome run = doxygen_run::outcomes_of({pending_[k]}, {f}).front();
          read_early_[k] = std::async(std::launch::async, [w, run, early = std::move(read_drawing_[k])]() mutable {
            return read_ended(w, run, std::move(early));
          });
          return;
        }
        std::size_t i = compiling[k - generators];
        units[i] = truth_compile::finish_one(plan, i, f);
        if (cache_ && cache_->used())
          reader.add(i, units[i], cache_, keys[i], (fs::path(plan.commands[i].output).parent_path() / "unit.d").string());
        else
          reader.add(i, units[i]);
        if (++compiled == units.size()) builder = std::thread(build);
      });
  result.runs.assign(finished.begin(), finished.begin() + static_cast<long>(generators));
  std::map<std::string, long> measured;
  for (std::size_t k = generators; k < finished.size(); ++k) {
    result.truth_seconds = std::max(result.truth_seconds, finished[k].ended_at);
    result.truth_memory = std::max(result.truth_memory, finished[k].peak_memory_kib);
    measured[entries[compiling[k - generators]].file] = finished[k].peak_memory_kib;
  }
  // A cache that cannot keep them leaves the next run to guess as this one did.
  if (cache_) (void)cache_->keep_peaks(measured);
  clock_type::time_point start = clock_type::now();
  if (builder.joinable()) builder.join();
  else build();
  result.reading_seconds = seconds_since(start);
  truth_ready_ = {};
  early_by_ = nullptr;
  result.truth.units = std::move(units);
  result.truth.left_out = plan.result.left_out;
  return result;
}

std::vector<runs::done> runs::take(const std::vector<wanted>& batch,
                                   const std::vector<processes::finished>& finished,
                                   const judging& by, bool has_structure) {
  std::vector<doxygen_run::outcome> outcomes = doxygen_run::outcomes_of(pending_, finished);
  double seconds = 0;
  for (std::size_t i = 0; i < finished.size(); ++i) {
    seconds = std::max(seconds, finished[i].ended_at);
    generator_memory = std::max(generator_memory, finished[i].peak_memory_kib);
  }
  generator_seconds += seconds;
  for (std::size_t i = 0; i < pending_wanted_.size() && i < outcomes.size(); ++i) {
    const wanted& w = *pending_wanted_[i];
    ended_output ended = i < read_early_.size() && read_early_[i].valid()
                             ? read_early_[i].get()
                             : read_ended(w, outcomes[i], std::move(read_drawing_[i]));
    // Judged early by other than asked now: read and judged again.
    if (ended.judged && (ended.judged->by != &by || ended.judged->has_structure != has_structure))
      ended = {read_output(w.name, w.directory, w.settings, outcomes[i], w.working_directory, w.xml_output), {}};
    std::shared_ptr<const generator_output> kept;
    report::row row;
    if (ended.judged) {
      clock.reading += ended.judged->reading_seconds;
      clock.judging += ended.judged->judging_seconds;
      clock.reading_memory = clock.judging_memory = own_peak_memory_kib();
      kept = std::move(ended.judged->kept);
      row = std::move(ended.judged->row);
    } else {
      if (w.keep_output) kept = std::make_shared<generator_output>(ended.read);
      row = judge_output(std::move(ended.read), by, has_structure, clock);
    }
    done_.push_back({key{w.settings, w.text},
                     {w.directory, std::move(row), i < finished.size() ? finished[i].seconds : 0, std::move(kept)}});
  }
  pending_.clear();
  pending_wanted_.clear();
  read_early_.clear();
  read_drawing_.clear();
  drawing_ended_.clear();
  std::vector<done> results;
  for (const wanted& w : batch) results.push_back(*find(w));
  return results;
}

std::vector<runs::done> runs::run(const std::vector<wanted>& batch, const judging& by, bool has_structure) {
  pending_wanted_.clear();
  pending_ = fresh(batch, pending_wanted_);
  for (doxygen_run::request& r : pending_) r.dot_threads = doxygen_run::dot_threads_for(jobs_, pending_.size());
  std::vector<processes::command> commands = doxygen_run::prepare(pending_, doxygen_);
  drawings_.clear();
  read_drawing_.clear();
  drawing_ended_.clear();
  read_drawing_.resize(commands.size());
  std::vector<processes::finished> finished = processes::run_all(
      commands, jobs_,
      [&](const processes::batch_state& state) {
        shown_.say("configurations run: " + std::to_string(state.done) + " of " + std::to_string(commands.size()) +
                   drawing_line(state, commands));
        read_the_drawing(state);
      },
      {});
  return take(batch, finished, by, has_structure);
}

}  // namespace audit
