#include "audit/truth_reading.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "audit/tool.h"
#include "base/atomic_file.h"
#include "base/paths.h"
#include "model/unit_store.h"
#include "readers/file_text.h"
#include "readers/gcc_callgraph.h"
#include "readers/gcc_ipa_dump.h"
#include "readers/preprocessed_lines.h"
#include "runs/processes.h"

namespace audit {

namespace fs = std::filesystem;

using paths::under;

struct truth_reader::state {
  fs::path root;
  std::optional<truth::unit_store> store;  // let go of once the truth is built
  std::vector<step::status> status;  // of each unit's call-graph file, where it cannot be read
  std::size_t added = 0;
  std::mutex lock;
  std::condition_variable wake;
  struct job {
    std::size_t index;
    truth_compile::unit unit;
    truth_cache::cache* cache = nullptr;
    std::string key, dependencies;
    std::string summary;  // where the unit came from the cache
  };
  std::deque<job> queue;
  bool closed = false;
  std::vector<std::thread> threads;

  explicit state(const fs::path& r) : root(r), store(std::in_place, r.string()) {}

  // A unit read, into the store; what it read is given back to the system before the next
  // unit's files take their room: only freed, it would stay with the heap that gave it.
  void keep_read(std::size_t i, truth::unit_files files) {
    store->add(i, files);
    {
      std::lock_guard<std::mutex> held(lock);
      ++added;
    }
    files = {};
    give_back_memory();
  }

  // A unit from the cache: its call-graph file, and the rest as read before.
  void read_kept(std::size_t i, const truth_compile::unit& u, const std::string& summary) {
    truth::unit_files f;
    f.directory = u.directory;
    if (!truth::read_summary(file_text(summary), f)) {
      status[i] = step::status::failed(summary + ": not what the cache keeps");
      return;
    }
    if (step::status parsed = gcc_callgraph::read(file_text(u.callgraph), f.callgraph); !parsed) {
      status[i] = parsed;
      return;
    }
    keep_read(i, std::move(f));
  }

  // What a unit's compile left, read, then kept in the cache where one is asked for.
  void read_and_keep(const job& j) {
    if (!j.unit.compiled) return;
    truth::unit_files f;
    if (!read_one(j.index, j.unit, f)) return;
    if (j.cache) keep_in_cache(j, f);
    keep_read(j.index, std::move(f));
  }

  void keep_in_cache(const job& j, const truth::unit_files& f) {
    fs::path summary = fs::path(j.unit.callgraph).parent_path() / "unit.summary";
    if (!atomic_file::write(summary, truth::summary_of(f))) return;
    std::vector<std::string> inputs = truth_cache::dependencies(file_text(j.dependencies), j.unit.directory);
    fs::path callgraph(j.unit.callgraph);
    if (!inputs.empty())
      // A unit the cache cannot keep is compiled again next time: no reason to stop this run.
      static_cast<void>(j.cache->keep(j.key, inputs,
                    {{callgraph.filename().string(), callgraph},
                     {"compiler.log", callgraph.parent_path() / "compiler.log"},
                     {"unit.summary", summary}}));
    std::error_code failed;
    fs::remove(summary, failed);
    fs::remove(j.dependencies, failed);
  }

  bool read_one(std::size_t i, const truth_compile::unit& u, truth::unit_files& f) {
    f.directory = u.directory;
    // The three files at once: the last unit to end is the largest, and the truth waits on it.
    // The dumps a line at a time: a large unit's is tens of megabytes.
    // A dump that will not open would read as no address taken and no virtual call: the unit is
    // not judged, rather than judged wrong.
    std::string unreadable;
    std::future<void> dump = std::async(std::launch::async, [&] {
      std::ifstream in(u.dump);
      if (u.dump.empty() || !in) {
        unreadable = u.dump.empty() ? "the compiler wrote no call-graph dump" : u.dump + ": cannot be read";
        return;
      }
      gcc_ipa_dump::contents read = gcc_ipa_dump::read(in);
      f.references = std::move(read.references);
      f.artificial = std::move(read.artificial);
      if (!u.class_dump.empty()) {
        std::ifstream classes(u.class_dump);
        if (!classes) {
          unreadable = u.class_dump + ": cannot be read";
          return;
        }
        f.virtual_calls = truth::virtual_calls_of(read.indirect, gcc_ipa_dump::virtual_members(classes));
      }
    });
    std::future<void> preprocessed = std::async(std::launch::async, [&] {
      if (!u.preprocessed.empty())
        f.kept = preprocessed_lines::read(file_text(u.preprocessed), u.directory,
                                          [&](const std::string& file) { return under(file, root); });
    });
    step::status read_callgraph = gcc_callgraph::read(file_text(u.callgraph), f.callgraph);
    dump.get();
    preprocessed.get();
    if (read_callgraph && !unreadable.empty()) read_callgraph = step::status::failed(unreadable);
    if (!read_callgraph) status[i] = read_callgraph;
    if (!read_callgraph) return false;
    // Read, the dump and the preprocessed source are of no more use, and large: gone before
    // they take the disk's time or room.
    std::error_code failed;
    fs::remove(u.dump, failed);
    if (!u.class_dump.empty()) fs::remove(u.class_dump, failed);
    if (!u.preprocessed.empty()) fs::remove(u.preprocessed, failed);
    return true;
  }

  // What reading a unit holds at once is a few times the size of its call-graph file and its
  // preprocessed source (the dumps are read a line at a time): units are read side by side up to
  // so many bytes of those, the largest alone.
  static constexpr std::uintmax_t bytes_read_at_once = 32u << 20;
  std::uintmax_t bytes_reading = 0;
  std::condition_variable room;

  static std::uintmax_t weight_of(const job& j) {
    std::uintmax_t bytes = 0;
    std::error_code failed;
    for (const std::string& file : {j.unit.callgraph, j.unit.preprocessed})
      if (!file.empty())
        if (std::uintmax_t size = fs::file_size(file, failed); !failed) bytes += size;
    return bytes;
  }

  void work() {
    for (;;) {
      std::unique_lock<std::mutex> held(lock);
      wake.wait(held, [&] { return closed || !queue.empty(); });
      if (queue.empty()) return;
      job j = std::move(queue.front());
      queue.pop_front();
      held.unlock();
      std::uintmax_t weight = weight_of(j);
      held.lock();
      room.wait(held, [&] { return bytes_reading == 0 || bytes_reading + weight <= bytes_read_at_once; });
      bytes_reading += weight;
      held.unlock();
      if (j.summary.empty()) read_and_keep(j);
      else read_kept(j.index, j.unit, j.summary);
      held.lock();
      bytes_reading -= weight;
      held.unlock();
      room.notify_all();
    }
  }

  void close() {
    {
      std::lock_guard<std::mutex> held(lock);
      closed = true;
    }
    wake.notify_all();
    for (std::thread& t : threads) t.join();
    threads.clear();
  }
};

truth_reader::truth_reader(const fs::path& root, std::size_t units) : state_(new state(root)) {
  state_->status.resize(units);
  // A large project's call-graph files and dumps are hundreds of megabytes: one reader a
  // processor.
  std::size_t count = std::min<std::size_t>(units, static_cast<std::size_t>(processes::processors()));
  for (std::size_t t = 0; t < count; ++t) state_->threads.emplace_back([this] { state_->work(); });
}

truth_reader::~truth_reader() { state_->close(); }

void truth_reader::add(std::size_t index, const truth_compile::unit& u, truth_cache::cache* cache,
                       const std::string& key, const std::string& dependencies) {
  {
    std::lock_guard<std::mutex> held(state_->lock);
    state_->queue.push_back({index, u, cache, key, dependencies, ""});
  }
  state_->wake.notify_one();
}

void truth_reader::add_kept(std::size_t index, const truth_compile::unit& u, const std::string& summary) {
  {
    std::lock_guard<std::mutex> held(state_->lock);
    state_->queue.push_back({index, u, nullptr, "", "", summary});
  }
  state_->wake.notify_one();
}

step::status truth_reader::finish(const std::vector<truth_compile::unit>& units, judging& by,
                                  std::vector<std::string>& not_compiled) {
  state_->close();
  const fs::path& root = state_->root;
  by.context.source_root = root.string();
  for (std::size_t i = 0; i < units.size(); ++i) {
    const truth_compile::unit& u = units[i];
    std::string shown_file = paths::shown_path(u.file, root.string());
    if (!u.compiled) {
      not_compiled.push_back(shown_file + ": " + u.errors);
      std::string first = u.errors.substr(0, u.errors.find('\n'));
      by.context.files_not_judged[shown_file] = {call_judge::edge_cause::did_not_compile,
                                                 "did not compile (" + first + ")"};
    } else if (!state_->status[i]) {
      not_compiled.push_back(shown_file + ": its call-graph file cannot be read: " + state_->status[i].why());
      by.context.files_not_judged[shown_file] = {call_judge::edge_cause::call_graph_unreadable,
                                                 "its call-graph file cannot be read"};
    }
  }
  if (state_->added == 0) return step::status::failed("no unit compiled and was read");
  by.truth = truth::build(std::move(*state_->store));
  state_->store.reset();
  give_back_memory();
  // The sources the truth names, for the lines the generator may have read as calls.
  std::set<std::string> files;
  for (const truth::function& f : by.truth.functions) files.insert(f.file);
  std::error_code failed;
  for (const std::string& file : files)
    if (fs::path p = paths::absolute_of(file, root.string()); fs::is_regular_file(p, failed)) {
      std::vector<std::string>& lines = by.context.sources[file];
      std::istringstream in(file_text(p.string()));
      for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
  return step::done();
}

step::status read_truth(const std::vector<truth_compile::unit>& units, const fs::path& root,
                        judging& by, std::vector<std::string>& not_compiled) {
  truth_reader reader(root, units.size());
  for (std::size_t i = 0; i < units.size(); ++i) reader.add(i, units[i]);
  return reader.finish(units, by, not_compiled);
}

}  // namespace audit
