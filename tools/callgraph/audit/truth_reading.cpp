#include "audit/truth_reading.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "base/atomic_file.h"
#include "base/paths.h"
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
  struct read_unit {
    truth::unit_files files;
    step::status status;  // where its call-graph file cannot be read
  };
  std::vector<read_unit> read;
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

  // A unit from the cache: its call-graph file, and the rest as read before.
  void read_kept(std::size_t i, const truth_compile::unit& u, const std::string& summary) {
    truth::unit_files& f = read[i].files;
    f.directory = u.directory;
    if (!truth::read_summary(file_text(summary), f)) {
      read[i].status = step::status::failed(summary + ": not what the cache keeps");
      return;
    }
    if (step::status parsed = gcc_callgraph::read(file_text(u.callgraph), f.callgraph); !parsed)
      read[i].status = parsed;
  }

  // What a unit's compile left, read, then kept in the cache where one is asked for.
  void read_and_keep(const job& j) {
    read_one(j.index, j.unit);
    if (!j.cache || !j.unit.compiled || !read[j.index].status) return;
    fs::path summary = fs::path(j.unit.callgraph).parent_path() / "unit.summary";
    if (!atomic_file::write(summary, truth::summary_of(read[j.index].files))) return;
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

  void read_one(std::size_t i, const truth_compile::unit& u) {
    if (!u.compiled) return;
    truth::unit_files& f = read[i].files;
    f.directory = u.directory;
    // The three files at once: the last unit to end is the largest, and the truth waits on it.
    std::future<void> dump = std::async(std::launch::async, [&] {
      std::string text = file_text(u.dump);
      f.references = gcc_ipa_dump::address_references(text);
      f.artificial = gcc_ipa_dump::artificial_functions(text);
      if (!u.class_dump.empty())
        f.virtual_calls = truth::virtual_calls_of(gcc_ipa_dump::indirect_calls(text),
                                                  gcc_ipa_dump::virtual_members(file_text(u.class_dump)));
    });
    std::future<void> preprocessed = std::async(std::launch::async, [&] {
      if (!u.preprocessed.empty())
        f.kept = preprocessed_lines::read(file_text(u.preprocessed), u.directory,
                                          [&](const std::string& file) { return under(file, root); });
    });
    step::status read_callgraph = gcc_callgraph::read(file_text(u.callgraph), f.callgraph);
    if (!read_callgraph) read[i].status = read_callgraph;
    dump.get();
    preprocessed.get();
    if (!read_callgraph) return;
    // Read, the dump and the preprocessed source are of no more use, and large: gone before
    // they take the disk's time or room.
    std::error_code failed;
    fs::remove(u.dump, failed);
    if (!u.class_dump.empty()) fs::remove(u.class_dump, failed);
    if (!u.preprocessed.empty()) fs::remove(u.preprocessed, failed);
  }

  void work() {
    for (;;) {
      std::unique_lock<std::mutex> held(lock);
      wake.wait(held, [&] { return closed || !queue.empty(); });
      if (queue.empty()) return;
      job j = std::move(queue.front());
      queue.pop_front();
      held.unlock();
      if (j.summary.empty()) read_and_keep(j);
      else read_kept(j.index, j.unit, j.summary);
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

truth_reader::truth_reader(const fs::path& root, std::size_t units) : state_(new state) {
  state_->root = root;
  state_->read.resize(units);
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

bool truth_reader::finish(const std::vector<truth_compile::unit>& units, judging& by,
                          std::vector<std::string>& not_compiled) {
  state_->close();
  const fs::path& root = state_->root;
  by.context.source_root = root.string();
  std::vector<truth::unit_files> unit_files;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const truth_compile::unit& u = units[i];
    std::string shown_file = paths::shown_path(u.file, root.string());
    if (!u.compiled) {
      not_compiled.push_back(shown_file + ": " + u.errors);
      std::string first = u.errors.substr(0, u.errors.find('\n'));
      by.context.files_not_judged[shown_file] = {call_judge::edge_cause::did_not_compile,
                                                 "did not compile (" + first + ")"};
    } else if (!state_->read[i].status) {
      not_compiled.push_back(shown_file + ": its call-graph file cannot be read: " + state_->read[i].status.why());
      by.context.files_not_judged[shown_file] = {call_judge::edge_cause::call_graph_unreadable,
                                                 "its call-graph file cannot be read"};
    } else {
      unit_files.push_back(std::move(state_->read[i].files));
    }
  }
  if (unit_files.empty()) return false;
  by.truth = truth::build(unit_files, root.string());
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
  return true;
}

bool read_truth(const std::vector<truth_compile::unit>& units, const fs::path& root,
                judging& by, std::vector<std::string>& not_compiled) {
  truth_reader reader(root, units.size());
  for (std::size_t i = 0; i < units.size(); ++i) reader.add(i, units[i]);
  return reader.finish(units, by, not_compiled);
}

}  // namespace audit
