// The brackets of a C++ name as a compiler or a call-graph tool prints it ("ns::Box<int>::set(int)",
// "operator<<"), where `<` is a bracket and an operator's own name holds signs that are none.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace name_brackets {

// Where an operator's own name starts at `at`, its length: "operator<<" 10, "operator()" 10,
// "operator bool" 13 (a conversion's name ends at a scope or its parameters); 0 where none does.
std::size_t operator_length(std::string_view name, std::size_t at);

// The bracket that closes the one at `open`, each of ( < [ one level; npos where none does.
std::size_t closing_bracket(std::string_view name, std::size_t open);

// The one walk over a name that every reading of one shares: `each(begin, end)` for each span of
// `name` outside every bracket that `opening` lists (of "<([{"), a character at a time, except that
// an operator's own name and "(anonymous namespace)" are one span each and never brackets. The walk
// ends where `each` returns false. Returns how many of those brackets are still open where it ends.
int outside_brackets(std::string_view name, std::string_view opening,
                     const std::function<bool(std::size_t begin, std::size_t end)>& each);

// How many of ( < [ are still open at the end of `name`: a name cut short at a blank.
inline int open_brackets(std::string_view name) {
  return outside_brackets(name, "<([", [](std::size_t, std::size_t) { return true; });
}

}  // namespace name_brackets
