#include "readers/gcc_ipa_dump.h"

#include <map>

#include <gtest/gtest.h>

#include "model/truth.h"
#include "test_support.h"

namespace {

// Only a function taking another function's address counts: not a read of a variable, not a
// variable that holds a function's address.
TEST(GccIpaDump, ReadsTheAddressesOneFunctionTakesOfAnother) {
  std::vector<gcc_ipa_dump::reference> references = gcc_ipa_dump::address_references(
      test_support::file_contents(ZIB_CALLGRAPH_FIXTURE "/truth/sample.cpp.000i.cgraph"));
  EXPECT_EQ(references, (std::vector<gcc_ipa_dump::reference>{
                            {"_ZN2ns3runEv", "_ZN12_GLOBAL__N_16helperEv"}}));
}

// GCC's own record of a virtual call: the slot of the static type's table (as the class layout
// lists it, an abstract class's destructors and a pure member empty, a second base's table left
// out), each function's indirect calls in its body's order, and the member each one names.
TEST(GccIpaDump, AVirtualCallNamesTheMemberOfItsSlot) {
  const std::string layout =
      "Vtable for ns::A\nns::A::_ZTVN2ns1AE: 6 entries\n0     (int (*)(...))0\n8     (int (*)(...))(& _ZTIN2ns1AE)\n"
      "16    0\n24    0\n32    (int (*)(...))__cxa_pure_virtual\n40    (int (*)(...))ns::A::g\n\n"
      "Class ns::A\n   size=8 align=8\n\n"
      "Vtable for ns::B\nns::B::_ZTVN2ns1BE: 3 entries\n0     (int (*)(...))0\n8     (int (*)(...))(& _ZTIN2ns1BE)\n"
      "16    (int (*)(...))ns::B::h\n\n"
      "Vtable for ns::C\nns::C::_ZTVN2ns1CE: 10 entries\n0     (int (*)(...))0\n8     (int (*)(...))(& _ZTIN2ns1CE)\n"
      "16    (int (*)(...))ns::C::~C\n24    (int (*)(...))ns::C::~C\n32    (int (*)(...))ns::C::f\n"
      "40    (int (*)(...))ns::A::g\n48    (int (*)(...))ns::C::h\n56    (int (*)(...))-8\n"
      "64    (int (*)(...))(& _ZTIN2ns1CE)\n72    (int (*)(...))ns::C::_ZThn8_NK2ns1C1hEv\n\n";
  std::map<std::string, std::vector<std::string>> tables = gcc_ipa_dump::virtual_members(layout);
  EXPECT_EQ(tables["ns::A"], (std::vector<std::string>{"", "", "", "ns::A::g"}));
  EXPECT_EQ(tables["ns::B"], (std::vector<std::string>{"ns::B::h"}));
  EXPECT_EQ(tables["ns::C"], (std::vector<std::string>{"ns::C::~C", "ns::C::~C", "ns::C::f", "ns::A::g", "ns::C::h"}));

  // Listed last made first, each function once however often the dump lists it again.
  const std::string dump =
      "_Z3useRKN2ns1AERKNS_1BEPFivE/6 (int use(const ns::A&, const ns::B&, int (*)())) @0x7faa7c783aa0\n"
      "  Type: function definition analyzed\n  Calls: \n"
      "   Polymorphic indirect call of type const struct B token:0(can throw external) num speculative call targets: 0\n"
      "    Outer type (dynamic):struct B (or a derived type) (maybe in construction) offset 0\n"
      "   Indirect call(can throw external) num speculative call targets: 0\n"
      "   Polymorphic indirect call of type const struct A token:3(can throw external) num speculative call targets: 0\n"
      "   Polymorphic indirect call of type const struct A token:2(can throw external) num speculative call targets: 0\n"
      "main/20 (int main()) @0x7faa7c783bb0\n  Type: function definition analyzed\n  Calls: _Z3use/6\n"
      "_Z3useRKN2ns1AERKNS_1BEPFivE/6 (int use(const ns::A&, const ns::B&, int (*)())) @0x7faa7c783aa0\n"
      "   Indirect call(can throw external) num speculative call targets: 0\n";
  std::map<std::string, std::vector<gcc_ipa_dump::indirect_call>> calls = gcc_ipa_dump::indirect_calls(dump);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls["_Z3useRKN2ns1AERKNS_1BEPFivE"],
            (std::vector<gcc_ipa_dump::indirect_call>{{"A", 2}, {"A", 3}, {}, {"B", 0}}));

  // The pure member names none; the types are found by their last name.
  std::vector<truth::virtual_call> named = truth::virtual_calls_of(calls, tables);
  EXPECT_EQ(named, (std::vector<truth::virtual_call>{{"_Z3useRKN2ns1AERKNS_1BEPFivE", 1, "ns::A::g"},
                                                     {"_Z3useRKN2ns1AERKNS_1BEPFivE", 3, "ns::B::h"}}));
}

}  // namespace
