// A unit's macros written out where they are used, one at a time: a cut that takes a chain of
// macros down to the one the fault needs, where expanding all of them would undo the fault.
#pragma once

#include <string>
#include <vector>

namespace macros {

// The macros `text` defines exactly once, in the text's order.
std::vector<std::string> defined_once(const std::string& text);

// `text` with each use of the macro `name` written out as its definition writes it, one level
// (what the definition uses stays a use): in the other macros' definitions only, or `in_code`
// as well. Its #define goes once no use is left. Empty where none was written out, or where a
// use cannot be: in another directive (an #ifdef, an #undef), or where what a # or ## makes of an
// argument would change.
std::string written_out(const std::string& text, const std::string& name, bool in_code);

}  // namespace macros
