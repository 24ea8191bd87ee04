// Reader of GCC's preprocessed output when only directives were processed (-save-temps
// -fdirectives-only): which lines of each source still hold code, so that a line the
// preprocessor leaves out (inside #ifdef NEVER_DEFINED) can be told from one it compiled.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace preprocessed_lines {

// Per file, by its path as the line markers give it made absolute against `directory`: element
// n is true where line n holds code after preprocessing (element 0 unused). Only files that
// `wanted` accepts are kept.
using kept_lines = std::map<std::string, std::vector<bool>>;

kept_lines read(const std::string& text, const std::string& directory,
                const std::function<bool(const std::string&)>& wanted);

// What the preprocessor made of `file` itself, from its output with line markers: its code with
// the macros expanded and its #if groups decided, each file it included given back as the line
// of `original` that included it. Empty where a marker comes back to a line that includes nothing.
std::string own_text(const std::string& text, const std::string& file, const std::string& original);

}  // namespace preprocessed_lines
