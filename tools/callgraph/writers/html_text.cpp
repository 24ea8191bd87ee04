/*
 * Both functions work byte by byte: UTF-8 text passes through `escaped` unchanged, while
 * `path_part` percent-encodes each of its bytes above 127.
 */
#include "writers/html_text.h"

namespace html_text {

std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string path_part(const std::string& name) {
  std::string out;
  const char* hex = "0123456789ABCDEF";
  // Unsigned, so that `c >> 4` stays within 0 to 15; '+' is 0x2B and gives "%2B".
  for (unsigned char c : name) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_' || c == '.' || c == '/';
    if (plain) out += static_cast<char>(c);
    else out += std::string("%") + hex[c >> 4] + hex[c & 15];
  }
  return out;
}

}  // namespace html_text
