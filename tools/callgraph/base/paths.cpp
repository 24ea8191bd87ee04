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
  fs::path relative = fs::path(absolute_path).lexically_relative(normal_root(source_root));
  if (relative.empty() || *relative.begin() == ".." || relative == ".") return absolute_path;
  return relative.generic_string();
}

fs::path absolute_of(const std::string& shown, const std::string& source_root) {
  fs::path p(shown);
  return p.is_absolute() ? p : (normal_root(source_root) / p).lexically_normal();
}

}  // namespace paths
