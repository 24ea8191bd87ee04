// Text from outside (a file, the command line) as an error line may show it: each byte that is
// no printable character written as \xNN, so a line of binary cannot reach the terminal raw.
#pragma once

#include <string>

namespace printable {

std::string of(const std::string& text);

}  // namespace printable
