#include "base/paths.h"

namespace paths {

namespace fs = std::filesystem;

bool under(const fs::path& path, const fs::path& root) {
  fs::path relative = path.lexically_relative(root);
  return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

namespace {

fs::path normal_root(const std::string& source_root) {
  fs::path root = fs::path(source_root).lexically_normal();
  return root.has_filename() ? root : root.parent_path();
}

}  // namespace

std::string shown_path(const std::string& absolute_path, const std::string& source_root) {
  fs::path root = normal_root(source_root);
  fs::path relative = fs::path(absolute_path).lexically_relative(root.parent_path());
  if (relative.empty() || *relative.begin() == "..") return absolute_path;
  return relative.generic_string();
}

std::string root_relative(const std::string& shown, const std::string& source_root) {
  fs::path root = normal_root(source_root);
  fs::path p(shown);
  if (p.is_absolute() || p.empty() || *p.begin() != root.filename()) return shown;
  fs::path rest = p.lexically_relative(root.filename());
  return rest.empty() || rest == "." ? shown : rest.generic_string();
}

}  // namespace paths
