// Reader of GCC's call-graph dump (-fdump-ipa-cgraph): which functions take the address of which
// (a callback handed to a library, a handler stored away), the references a call graph of the
// source text may take for calls.
#pragma once

#include <istream>
#include <map>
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

// An indirect call a function makes: through a virtual member, with the static type it is called
// on ("Shape", "ns::Box") and the member's slot in that type's table (GCC's token); or through
// any other pointer, with no type and token -1.
struct indirect_call {
  std::string type;
  int token = -1;
  bool operator==(const indirect_call&) const = default;
};

// Each function's indirect calls, by its symbol, in the order its body makes them (the order of
// the call graph's edges to the indirect-call placeholder): from the first listing of the function.
std::map<std::string, std::vector<indirect_call>> indirect_calls(const std::string& dump);

// Each class's virtual members by slot, as GCC's class layout (-fdump-lang-class) lists its
// table: "Shape" -> {"Shape::~Shape", "Shape::~Shape", "Shape::area"}; a pure virtual slot is
// empty, since the layout names no member there.
std::map<std::string, std::vector<std::string>> virtual_members(const std::string& class_dump);
std::map<std::string, std::vector<std::string>> virtual_members(std::istream& class_dump);

// All three of a dump, read in one pass line by line: a unit's dump is tens of megabytes.
struct contents {
  std::vector<reference> references;
  std::vector<std::string> artificial;
  std::map<std::string, std::vector<indirect_call>> indirect;
};
contents read(std::istream& dump);

}  // namespace gcc_ipa_dump
