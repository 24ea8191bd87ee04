/*
 * Clears a path at once by renaming it, and leaves the slow deletion to a background thread. The
 * threads are kept in one list behind a mutex, which is joined on request and again when the list
 * is destroyed at exit.
 */
#include "base/removal.h"

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace removal {

namespace fs = std::filesystem;

namespace {

struct removals {
  std::mutex lock;
  std::vector<std::thread> running;
  // A thread still joinable when destroyed would end the program through std::terminate.
  ~removals() { join(); }
  void join() {
    std::vector<std::thread> ending;
    {
      std::lock_guard<std::mutex> held(lock);
      // Taken out under the lock but joined outside it, so other removals can begin meanwhile.
      ending.swap(running);
    }
    for (std::thread& t : ending) t.join();
  }
};

removals& all() {
  static removals r;
  return r;
}

}  // namespace

void remove_later(const fs::path& path) {
  static std::atomic<unsigned> moved{0};
  std::error_code failed;
  std::string prefix = path.filename().string() + ".removing-";
  fs::path aside = path;
  aside += ".removing-" + std::to_string(::getpid()) + "-" + std::to_string(moved++);
  bool there = fs::exists(path, failed);
  if (there) {
    fs::rename(path, aside, failed);
    if (failed) {
      fs::remove_all(path, failed);
      return;
    }
  }
  // What an earlier run moved aside and could not remove (it was stopped) goes with it.
  std::vector<fs::path> gone;
  if (there) gone.push_back(aside);
  // Leftovers bearing this process's number are passed over, since a thread begun earlier may
  // still be deleting them.
  for (fs::directory_iterator it(path.parent_path().empty() ? "." : path.parent_path(), failed), end;
       !failed && it != end; it.increment(failed))
    if (it->path().filename().string().rfind(prefix, 0) == 0 && it->path() != aside &&
        it->path().filename().string().find("-" + std::to_string(::getpid()) + "-") == std::string::npos)
      gone.push_back(it->path());
  if (gone.empty()) return;
  removals& r = all();
  std::lock_guard<std::mutex> held(r.lock);
  r.running.emplace_back([gone] {
    std::error_code ignored;
    for (const fs::path& p : gone) fs::remove_all(p, ignored);
  });
}

void wait() { all().join(); }

}  // namespace removal
