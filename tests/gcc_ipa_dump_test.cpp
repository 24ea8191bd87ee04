#include "readers/gcc_ipa_dump.h"

#include <gtest/gtest.h>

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

}  // namespace
