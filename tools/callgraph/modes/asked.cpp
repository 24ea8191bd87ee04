/*
 * Fills in the paths and the process count that the options leave open.
 */
#include "modes/asked.h"

#include "audit/tool.h"
#include "runs/processes.h"

namespace modes {

namespace fs = std::filesystem;

fs::path out_path(const options::options& o) {
  std::error_code failed;
  fs::path out = fs::absolute(o.out, failed).lexically_normal();
  // A trailing slash leaves no filename, so "/a/out/" becomes "/a/out" and both spellings give one
  // path.
  return out.has_filename() ? out : out.parent_path();
}

fs::path cache_path(const options::options& o) {
  std::error_code failed;
  // A relative cache is taken from the current directory, not the out folder.
  return o.cache.empty() ? out_path(o) / "cache" : fs::absolute(o.cache, failed).lexically_normal();
}

std::string configurations_path(const options::options& o) {
  return o.configurations.empty() ? (audit::data_folder() / "configurations.txt").string() : o.configurations;
}

int jobs_for(const options::options& o) { return o.jobs > 0 ? o.jobs : processes::processors(); }

}  // namespace modes
