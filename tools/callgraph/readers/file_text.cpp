#include "readers/file_text.h"

#include <fstream>
#include <iterator>

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return "";
  // One buffer of the file's size: a stream's growing copy of a dump of fifty megabytes holds
  // twice that for a while, on every reading thread.
  std::string text;
  if (std::streamoff size = in.tellg(); size > 0) {
    text.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(text.data(), size);
    text.resize(static_cast<std::size_t>(in.gcount()));
  }
  // A file that gives no size (a pipe, /proc) is read to its end all the same.
  in.clear();
  text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return text;
}
