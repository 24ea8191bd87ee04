/*
 * Keeps compiled results in a folder between runs and hands one back only while the files it was
 * made from are unchanged. open() comes first: it makes the folder or checks it, and leaves the
 * marker that later runs look for. keep() writes an `inputs` list beside the copied files, and
 * find() compares that list with the files as they are now. Both get their file stamps from
 * stamp_of(), whose shared map a mutex guards. With an empty folder path nothing is found, kept or
 * reported as failed.
 */
#include "runs/truth_cache.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/atomic_file.h"
#include "base/paths.h"
#include "readers/file_text.h"

namespace truth_cache {

namespace fs = std::filesystem;

namespace {

// The file that marks a folder as this tool's cache.
constexpr char marker[] = ".callgraph_report_cache";

// FNV-1a, twice over with two bases: 128 bits, enough that two texts never meet by chance.
std::string hash_of(const std::string& text) {
  std::uint64_t a = 0xcbf29ce484222325ULL, b = 0x84222325cbf29ce4ULL;
  for (unsigned char c : text) {
    a = (a ^ c) * 0x100000001b3ULL;
    b = (b ^ c) * 0x100000001b3ULL;
    // Without this fold the two halves would differ in nothing but their starting value; it brings
    // the high bits down and so sends the second half its own way.
    b ^= b >> 29;
  }
  char digits[33];
  std::snprintf(digits, sizeof digits, "%016llx%016llx", static_cast<unsigned long long>(a),
                static_cast<unsigned long long>(b));
  return digits;
}

}  // namespace

cache::cache(fs::path folder) : folder_(std::move(folder)) {}

step::status cache::open() {
  if (folder_.empty()) return step::done();
  std::error_code failed;
  if (fs::exists(folder_, failed) && !fs::is_directory(folder_, failed))
    return step::status::failed("--cache " + folder_.string() + " is not a folder");
  // A folder with contents but no marker is refused before anything is written, since keep()
  // deletes and replaces folders inside it.
  if (fs::is_directory(folder_, failed) && !fs::is_empty(folder_, failed) &&
      !fs::exists(folder_ / marker, failed))
    return step::status::failed("--cache " + folder_.string() + " holds files this tool did not write: give an empty or a new folder");
  fs::create_directories(folder_, failed);
  if (failed) return step::status::failed("cannot make " + folder_.string() + ": " + failed.message());
  if (!fs::exists(folder_ / marker, failed)) {
    std::ofstream out(folder_ / marker);
    out << "callgraph_report keeps each unit's truth here\n";
    if (!out.flush()) return step::status::failed("cannot write " + (folder_ / marker).string());
  }
  return step::done();
}

// A stamp remembered without its hash is made again once a caller needs the hash. The file is read
// outside the lock, so two threads may do the same work twice but do not wait for each other's
// reading. A file whose size can't be had gives an empty stamp, which is not remembered.
cache::stamp cache::stamp_of(const std::string& path, bool with_hash) {
  {
    std::lock_guard<std::mutex> held(lock_);
    auto found = stamps_.find(path);
    if (found != stamps_.end() && (!with_hash || !found->second.hash.empty())) return found->second;
  }
  stamp s;
  std::error_code failed;
  s.size = fs::file_size(path, failed);
  if (failed) return {};
  s.time = std::chrono::duration_cast<std::chrono::nanoseconds>(
               fs::last_write_time(path, failed).time_since_epoch())
               .count();
  if (with_hash) s.hash = hash_of(file_text(path));
  std::lock_guard<std::mutex> held(lock_);
  return stamps_[path] = s;
}

fs::path cache::find(const std::string& key) {
  if (folder_.empty()) return {};
  fs::path entry = folder_ / key;
  std::ifstream inputs(entry / "inputs");
  if (!inputs) return {};
  for (std::string line; std::getline(inputs, line);) {
    std::istringstream fields(line);
    std::string path, hash;
    stamp was;
    // An input that could not be read when the entry was kept has no hash on its line, so the last
    // field fails to read and the entry does not hold.
    if (!std::getline(fields, path, '\t') || !(fields >> was.size >> was.time >> hash)) return {};
    stamp now = stamp_of(path, false);
    // The same size and time spare the reading. A file touched but not edited differs in time
    // alone, so its hash decides; a different size settles it at once.
    if (now.size == was.size && now.time == was.time && now.time != 0) continue;
    if (now.size != was.size || stamp_of(path, true).hash != hash) return {};
  }
  return entry;
}

step::status cache::keep(const std::string& key, const std::vector<std::string>& inputs,
                        const std::vector<std::pair<std::string, fs::path>>& files) {
  if (folder_.empty()) return step::done();
  // The process number keeps runs apart and the counter keeps threads apart, so no two writers
  // share a partial folder.
  static std::atomic<int> made{0};
  fs::path partial = folder_ / (key + ".partial-" + std::to_string(getpid()) + "-" + std::to_string(++made));
  std::error_code failed;
  fs::remove_all(partial, failed);
  fs::create_directories(partial, failed);
  if (failed) return step::status::failed("cannot make " + partial.string() + ": " + failed.message());
  for (const auto& [name, from] : files) {
    if (!paths::same_file_or_copy(from, partial / name, failed)) {
      fs::remove_all(partial, failed);
      return step::status::failed("cannot keep " + from.string() + " in " + folder_.string());
    }
  }
  std::string listed;
  for (const std::string& input : inputs) {
    stamp s = stamp_of(input, true);
    listed += input + "\t" + std::to_string(s.size) + " " + std::to_string(s.time) + " " + s.hash + "\n";
  }
  {
    std::ofstream out(partial / "inputs");
    out << listed;
    if (!out.flush()) {
      fs::remove_all(partial, failed);
      return step::status::failed("cannot write " + (partial / "inputs").string());
    }
  }
  // A rename onto a folder that holds files fails, so the old entry goes first. Until the rename,
  // find() sees nothing of the new entry under its key.
  fs::remove_all(folder_ / key, failed);
  fs::rename(partial, folder_ / key, failed);
  if (failed) {
    fs::remove_all(partial, failed);
    return step::status::failed("cannot keep an entry in " + folder_.string());
  }
  return step::done();
}

std::string key_of(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& p : parts) {
    joined += p;
    // The null keeps the borders of the parts in the hash: without it {"ab", "c"} and {"a", "bc"}
    // would share a key.
    joined += '\0';
  }
  return hash_of(joined);
}

std::vector<std::string> dependencies(const std::string& rule, const std::string& directory) {
  std::vector<std::string> files;
  std::size_t colon = rule.find(": ");
  if (colon == std::string::npos) return files;
  std::string word;
  auto end_word = [&] {
    if (word.empty()) return;
    fs::path p(word);
    files.push_back((p.is_absolute() ? p : fs::path(directory) / p).lexically_normal().string());
    word.clear();
  };
  for (std::size_t i = colon + 2; i < rule.size(); ++i) {
    char c = rule[i];
    if (c == '\\' && i + 1 < rule.size() && rule[i + 1] == '\n') {
      ++i;
      end_word();
    } else if (c == '\\' && i + 1 < rule.size() && (rule[i + 1] == ' ' || rule[i + 1] == '#')) {
      word += rule[++i];
    } else if (c == '$' && i + 1 < rule.size() && rule[i + 1] == '$') {
      word += rule[++i];
    } else if (c == ' ' || c == '\t' || c == '\n') {
      end_word();
    } else {
      word += c;
    }
  }
  end_word();
  return files;
}

std::map<std::string, long> cache::peaks() const {
  std::map<std::string, long> found;
  if (folder_.empty()) return found;
  std::ifstream in(folder_ / "peaks.tsv");
  for (std::string line; std::getline(in, line);) {
    std::size_t tab = line.rfind('\t');
    if (tab == std::string::npos || tab + 1 >= line.size()) continue;
    long kib = std::atol(line.c_str() + tab + 1);
    if (kib > 0) found[line.substr(0, tab)] = kib;
  }
  return found;
}

// Units not measured this time keep the number peaks() reads for them. A path with a tab or a
// newline would break the line format, so it is left out.
step::status cache::keep_peaks(const std::map<std::string, long>& measured) const {
  if (folder_.empty() || measured.empty()) return step::done();
  std::map<std::string, long> all = peaks();
  for (const auto& [file, kib] : measured)
    if (kib > 0 && file.find_first_of("\t\n") == std::string::npos) all[file] = kib;
  std::string text;
  for (const auto& [file, kib] : all) text += file + "\t" + std::to_string(kib) + "\n";
  return atomic_file::write(folder_ / "peaks.tsv", text);
}

}  // namespace truth_cache
