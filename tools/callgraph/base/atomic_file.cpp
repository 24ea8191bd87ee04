/*
 * Every write here goes through one routine, which fills a ".partial" neighbour, closes it and
 * renames it over the target, so a reader that opens the path gets the old content or the new. The
 * callers differ in whether they hand over finished text or a maker that feeds a sink, and in
 * whether the data is forced to disk before the rename. Appending is a read of the old content
 * followed by a full write, so its cost grows with the file.
 */
#include "base/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace atomic_file {

namespace fs = std::filesystem;

namespace {

// Into a file beside it, then renamed over it: a full disk or an interrupt never leaves a
// result file empty or half-written.
step::status write_through(const fs::path& path, const std::function<void(const sink&)>& make, bool synced) {
  fs::path partial = path;
  partial += ".partial";
  // The name is fixed, so a partial file left by an interrupted run is truncated and used again.
  int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return step::status::failed("cannot write " + path.string() + ": " + std::strerror(errno));
  int error = 0;
  // The first error sticks: later calls write nothing, though `make` still runs to its end. A
  // short write goes on from `done`.
  auto put = [&](std::string_view text) {
    for (std::size_t done = 0; error == 0 && done < text.size();) {
      ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) error = n < 0 ? errno : EIO;
      else done += static_cast<std::size_t>(n);
    }
  };
  // A megabyte at a time: one system call per line would cost more than making the lines.
  std::string buffer;
  make([&](std::string_view part) {
    // With 1,000,000 bytes held, a part of 100,000 passes 1,048,576: the buffer goes out first,
    // then the part directly, which keeps the order.
    if (buffer.size() + part.size() < (1u << 20)) {
      buffer += part;
      return;
    }
    put(buffer);
    buffer.clear();
    put(part);
  });
  put(buffer);
  // Synced before the rename, so the name does not come to stand for data the disk has yet to
  // take. EINVAL means the descriptor cannot be synced, which is no failed write.
  if (error == 0 && synced && fsync(fd) != 0 && errno != EINVAL) error = errno;
  // Closed even after an error, so the descriptor is not leaked; the earlier error is the one
  // reported.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(partial.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(partial.c_str());
    return step::status::failed("cannot write " + path.string() + ": " + std::strerror(error));
  }
  return step::done();
}

step::status write_through(const fs::path& path, const std::string& text, bool synced) {
  return write_through(path, [&](const sink& out) { out(text); }, synced);
}

}  // namespace

step::status write(const fs::path& path, const std::string& text) { return write_through(path, text, true); }

step::status write_streamed(const fs::path& path, const std::function<void(const sink&)>& make) {
  return write_through(path, make, true);
}

step::status write_unsynced(const fs::path& path, const std::string& text) { return write_through(path, text, false); }

step::status append(const fs::path& path, const std::string& text) {
  std::error_code failed;
  std::string before;
  if (fs::exists(path, failed)) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream whole;
    whole << in.rdbuf();
    // An empty file sets the fail bit on `whole`, not on `in`, so it is not taken for a failed
    // read.
    if (!in) return step::status::failed("cannot read " + path.string() + ": " + std::strerror(errno));
    before = whole.str();
  }
  return write(path, before + text);
}

step::status write_all(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& [name, text] : files)
    if (step::status written = write(folder / name, text); !written) return written;
  return step::done();
}

}  // namespace atomic_file
