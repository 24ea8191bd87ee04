#include "reduce/example.h"

#include <cctype>

#include "base/atomic_file.h"
#include "model/call_judge.h"
#include "readers/file_text.h"
#include "runs/unit_sources.h"

namespace reduction {

namespace fs = std::filesystem;

// A folder's name for a cause: the verdict and the cause's key, "invented-overload".
std::string slug_of(call_judge::edge_verdict verdict, call_judge::edge_cause cause) {
  std::string slug = call_judge::name_of(verdict);
  return cause == call_judge::edge_cause::none ? slug : slug + "-" + call_judge::key_of(cause);
}

std::size_t lines_in(const fs::path& file) { return unit_sources::lines_of_code(file_text(file.string())); }

// The unit's files in `folder`: its one file, or each of its files apart that is left.
std::vector<std::string> files_in(const check_case& s, const fs::path& folder) {
  if (s.tree.empty()) return {s.file};
  std::vector<std::string> names;
  std::error_code failed;
  for (const auto& [name, path] : s.tree)
    if (fs::is_regular_file(folder / name, failed)) names.push_back(name);
  return names;
}

std::size_t lines_in(const check_case& s, const fs::path& folder) {
  std::size_t lines = 0;
  for (const std::string& name : files_in(s, folder)) lines += lines_in(folder / name);
  return lines;
}

// A script written for others to run.
step::status written_program(const fs::path& path, const std::string& text) {
  if (step::status written = atomic_file::write(path, text); !written) return written;
  std::error_code failed;
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, failed);
  return failed ? step::status::failed(path.string() + ": " + failed.message()) : step::done();
}


// `dir` made anew to try one of the unit's files in, its other files apart beside it as they are.
step::status with_the_others(const example_work& c, const fs::path& dir, const std::string& name) {
  std::error_code failed;
  fs::remove_all(dir, failed);
  if (fs::create_directories(dir, failed); failed) return step::status::failed(dir.string() + ": " + failed.message());
  for (const std::string& other : files_in(c.wanted, c.work / "cut"))
    if (other != name && (fs::copy_file(c.work / "cut" / other, dir / other, failed), failed))
      return step::status::failed((dir / other).string() + ": " + failed.message());
  return step::done();
}

step::status write_check(const example_work& c) {
  return atomic_file::write(c.work / "check.json", json_text_of(c.wanted));
}


}  // namespace reduction
