// The call table the call-graph report judges the generator by is the program's own structure:
// the same edges come out of zib's tracebacks, one failure at each of its ten records.
#include "model/call_structure.h"

#include <algorithm>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using namespace test_support;
using edge = std::pair<std::string, std::string>;

bool is_routine(const std::string& name) {
  return std::find(call_structure::routines.begin(), call_structure::routines.end(), name) !=
         call_structure::routines.end();
}

TEST(CallStructure, TheTableIsTheCallsSeenInZibsTracebacks) {
  if (!strace_usable()) GTEST_SKIP() << "strace is not installed or may not trace here";
  std::set<edge> seen, routines_seen;
  for (std::size_t k = 1; k <= expected_records().size(); ++k) {
    outcome result = fail_at_record(ZIB_PATH, k);
    ASSERT_EQ(result.exit_status, 38);
    std::vector<traceback_row> rows = traceback_rows(result.standard_error);
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
      const std::string& callee = rows[i].routine;
      const std::string& caller = rows[i + 1].routine;
      if (is_routine(caller) && is_routine(callee)) seen.insert({caller, callee});
      if (is_routine(callee)) routines_seen.insert({callee, ""});
    }
  }
  std::set<edge> table;
  for (const call_structure::call& c : call_structure::calls)
    table.insert({std::string(c.caller), std::string(c.callee)});
  EXPECT_EQ(seen, table);
  std::set<edge> every_routine;
  for (std::string_view r : call_structure::routines) every_routine.insert({std::string(r), ""});
  EXPECT_EQ(routines_seen, every_routine);
}

}  // namespace
