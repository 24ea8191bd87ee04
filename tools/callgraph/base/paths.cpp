/*
 * Names files in one normal form and finds what lies beside the running program. The comparing
 * functions work on the text of paths alone, so symbolic links are not followed there and the
 * files need not exist. The last three functions do ask the file system, and tell of failure by an
 * empty result or an error code.
 */
#include "base/paths.h"

namespace paths {

namespace fs = std::filesystem;

std::string absolute_in(const std::string& path, const std::string& directory) {
  fs::path p(path);
  if (p.is_relative()) p = fs::path(directory) / p;
  return p.lexically_normal().string();
}

bool under(const fs::path& path, const fs::path& root) {
  // Equal paths give ".", one outside gives a first part "..", and an absolute path against a
  // relative one gives nothing; all three are refused.
  fs::path relative = path.lexically_relative(root);
  return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

namespace {

fs::path normal_root(const std::string& source_root) {
  fs::path root = fs::path(source_root).lexically_normal();
  // "/a/src/" has an empty last part, so its parent, "/a/src", names the same folder without the
  // slash.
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

bool stays_inside(const std::string& relative) {
  std::filesystem::path p(relative);
  if (relative.empty() || p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  for (const std::filesystem::path& part : p)
    if (part == "..") return false;
  return true;
}

fs::path program_folder() {
  std::error_code failed;
  fs::path program = fs::read_symlink("/proc/self/exe", failed);
  return failed ? fs::path() : program.parent_path();
}

std::string own_library(const std::string& installed, const std::string& built) {
  std::error_code failed;
  fs::path folder = program_folder(), library;
  // A program in /opt/t/bin looks under /opt/t.
  if (!folder.empty()) library = folder.parent_path() / installed;
  if (library.empty() || !fs::is_regular_file(library, failed)) library = built;
  if (library.empty() || !fs::is_regular_file(library, failed)) return "";
  return library.string();
}

bool same_file_or_copy(const std::filesystem::path& from, const std::filesystem::path& to,
                       std::error_code& failed) {
  // A hard link cannot be made over an existing file, so the old one goes first.
  std::filesystem::remove(to, failed);
  std::filesystem::create_hard_link(from, to, failed);
  if (!failed) return true;
  return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, failed);
}

}  // namespace paths
