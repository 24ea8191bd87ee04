// The whole of a file the tool reads (a log, a page, a graph source), as text. Empty where the
// file cannot be read: each reader says what is missing in its own terms.
#pragma once

#include <string>

std::string file_text(const std::string& path);
