// Reader of GCC's call-graph dump (-fdump-ipa-cgraph): which functions take the address of which
// (a callback handed to a library, a handler stored away), the references a call graph of the
// source text may take for calls.
#pragma once

#include <string>
#include <vector>

namespace gcc_ipa_dump {

struct reference {
  std::string from;  // the function whose body takes the address, by its symbol
  std::string to;    // the function whose address it takes
  bool operator==(const reference&) const = default;
};

// Every address reference from a function to a function, once each, in the dump's order.
std::vector<reference> address_references(const std::string& dump);

// The functions the compiler made itself (marked artificial): implicit constructors,
// destructors and assignments, the initialisation of globals. By symbol, sorted, once each.
std::vector<std::string> artificial_functions(const std::string& dump);

}  // namespace gcc_ipa_dump
