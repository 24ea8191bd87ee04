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

step::status write_through(const fs::path& path, const std::string& text, bool synced) {
  // Into a file beside it, then renamed over it: a full disk or an interrupt never leaves a
  // result file empty or half-written.
  fs::path partial = path;
  partial += ".partial";
  int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return step::status::failed("cannot write " + path.string() + ": " + std::strerror(errno));
  std::size_t done = 0;
  int error = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (error == 0 && synced && fsync(fd) != 0 && errno != EINVAL) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(partial.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(partial.c_str());
    return step::status::failed("cannot write " + path.string() + ": " + std::strerror(error));
  }
  return step::done();
}

}  // namespace

step::status write(const fs::path& path, const std::string& text) { return write_through(path, text, true); }

step::status write_unsynced(const fs::path& path, const std::string& text) { return write_through(path, text, false); }

step::status append(const fs::path& path, const std::string& text) {
  std::error_code failed;
  std::string before;
  if (fs::exists(path, failed)) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream whole;
    whole << in.rdbuf();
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
