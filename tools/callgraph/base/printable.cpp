/*
 * Passes bytes 0x20 to 0x7e through and turns the rest into four characters, a newline into \x0a.
 */
#include "base/printable.h"

#include <cstdio>

namespace printable {

std::string of(const std::string& text) {
  std::string shown;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f) {
      shown += static_cast<char>(c);
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", c);
      shown += code;
    }
  }
  return shown;
}

}  // namespace printable
