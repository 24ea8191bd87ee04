#include "model/truth.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "model/call_structure.h"
#include "writers/tsv_writer.h"
#include "model/verdict.h"

#include "test_support.h"

namespace {

using test_support::file_contents;

truth::unit_files unit(const std::string& name, bool with_dump = false) {
  truth::unit_files u;
  std::string error;
  EXPECT_TRUE(gcc_callgraph::read(
      file_contents(std::string(ZIB_CALLGRAPH_FIXTURE "/truth/") + name + ".ci"), u.callgraph,
      error))
      << error;
  if (with_dump)
    u.references = gcc_ipa_dump::address_references(
        file_contents(std::string(ZIB_CALLGRAPH_FIXTURE "/truth/") + name + ".cpp.000i.cgraph"));
  return u;
}

TEST(Truth, NamesFunctionsAsTheGeneratorDoes) {
  struct name_case {
    const char* symbol;
    const char* signature;
    const char* file;
    const char* name;
  } cases[] = {
      {"_ZN2ns3runEv", "void ns::run()", "/top/src/sample.cpp", "ns::run"},
      {"_ZN12_GLOBAL__N_16helperEv", "void {anonymous}::helper()", "/top/src/sample.cpp",
       "anonymous_namespace{sample.cpp}::helper"},
      {"_ZN2ns4copyILm4EEEvRAT__c", "", "/top/src/sample.h", "ns::copy"},
      {"main", "int main()", "/top/src/main.cpp", "main"},
  };
  for (const name_case& c : cases)
    EXPECT_EQ(truth::generator_name(c.symbol, c.signature, c.file), c.name) << c.symbol;
}

// Calls within src/ are direct; those into the C and C++ libraries leave src/; a call to a
// function two platforms' units define is a call of each.
TEST(Truth, PutsTheUnitsTogetherIntoTheProgramsCallGraph) {
  truth::program p = truth::build(
      {unit("sample", true), unit("other_posix"), unit("other_win32")}, "/top");
  std::vector<std::string> names;
  for (const truth::function& f : p.functions) names.push_back(f.name + " " + f.file + ":" + std::to_string(f.line));
  EXPECT_EQ(names, (std::vector<std::string>{"anonymous_namespace{sample.cpp}::helper src/sample.cpp:5",
                                             "ns::copy src/sample.h:3", "ns::run src/sample.cpp:10",
                                             "ns::other src/other_posix.cpp:3",
                                             "ns::other src/other_win32.cpp:3"}));

  std::vector<std::string> calls;
  for (const truth::call& c : p.calls) {
    const char* kind = c.kind == truth::call_kind::direct    ? "direct"
                       : c.kind == truth::call_kind::outside ? "outside"
                                                             : "indirect";
    calls.push_back(std::string(kind) + " " + p.functions[c.caller].name + " -> " + c.callee_name +
                    " " + c.file + ":" + std::to_string(c.line) +
                    (c.kind == truth::call_kind::direct ? " " + p.functions[c.callee].file : ""));
  }
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "outside anonymous_namespace{sample.cpp}::helper -> strlen "
                       "src/sample.cpp:6",
                       "direct anonymous_namespace{sample.cpp}::helper -> ns::copy "
                       "src/sample.cpp:7 src/sample.h",
                       "direct ns::run -> anonymous_namespace{sample.cpp}::helper "
                       "src/sample.cpp:11 src/sample.cpp",
                       "indirect ns::run -> (through a pointer) src/sample.cpp:12",
                       "direct ns::run -> ns::other src/sample.cpp:13 src/other_posix.cpp",
                       "direct ns::run -> ns::other src/sample.cpp:13 src/other_win32.cpp",
                       "outside ns::run -> std::basic_string_view<char, std::char_traits<char> "
                       ">::basic_string_view src/sample.cpp:14",
                   }));

  ASSERT_EQ(p.references.size(), 1u);
  EXPECT_EQ(p.functions[p.references[0].from].name, "ns::run");
  EXPECT_EQ(p.functions[p.references[0].to].name, "anonymous_namespace{sample.cpp}::helper");
}

}  // namespace

namespace {

// The compiler's own call graph of zib, made by the build.
truth::program zibs_truth() {
  truth::program p;
  std::vector<std::string> not_compiled;
  std::string error;
  EXPECT_TRUE(truth::read_directory(ZIB_CALLGRAPH_TRUTH_DIR, ZIB_SOURCE_DIR, p, not_compiled, error))
      << error;
  return p;
}

TEST(Truth, TheCompilerSeesTheStructuresSixCallsWhereTheyAreMade) {
  truth::program p = zibs_truth();
  ASSERT_FALSE(p.functions.empty());
  std::vector<std::string> rows = test_support::lines_of(tsv_writer::write_truth(p));
  std::set<std::string> row_set(rows.begin(), rows.end());

  // Each call statement of the structure, found in the source in the order it is written.
  auto lines_of_statement = [](const std::string& file, const std::string& statement) {
    std::vector<std::size_t> found;
    std::vector<std::string> lines =
        test_support::lines_of(file_contents(std::string(ZIB_SOURCE_DIR "/") + file));
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == statement) found.push_back(i + 1);
    return found;
  };
  std::vector<std::size_t> upper = lines_of_statement("src/upper.cpp", "  UPPER_ROUTINE();"),
                           lower = lines_of_statement("src/upper.cpp", "  LOWER::LOWER_ROUTINE();"),
                           level2 = lines_of_statement("src/upper.cpp", "  LEVEL2INUPPER();"),
                           in_lower = lines_of_statement("src/lower.cpp", "  LEVEL2INLOWER();"),
                           another = lines_of_statement("src/lower.cpp", "  ANOTHERLEVEL2();");
  ASSERT_EQ(upper.size(), 1u);
  ASSERT_EQ(lower.size(), 1u);
  ASSERT_EQ(level2.size(), 1u);
  ASSERT_EQ(in_lower.size(), 2u);
  ASSERT_EQ(another.size(), 1u);
  const std::string upper_routine = "anonymous_namespace{upper.cpp}::UPPER_ROUTINE";
  for (const std::string& row :
       {"ZIB\t" + upper_routine + "\tsrc/upper.cpp\t" + std::to_string(upper[0]),
        upper_routine + "\tLOWER::LOWER_ROUTINE\tsrc/upper.cpp\t" + std::to_string(lower[0]),
        upper_routine + "\tanonymous_namespace{upper.cpp}::LEVEL2INUPPER\tsrc/upper.cpp\t" +
            std::to_string(level2[0]),
        "LOWER::LOWER_ROUTINE\tLOWER::LEVEL2INLOWER\tsrc/lower.cpp\t" + std::to_string(in_lower[0]),
        "LOWER::LOWER_ROUTINE\tLOWER::ANOTHERLEVEL2\tsrc/lower.cpp\t" + std::to_string(another[0]),
        "LOWER::ANOTHERLEVEL2\tLOWER::LEVEL2INLOWER\tsrc/lower.cpp\t" + std::to_string(in_lower[1])})
    EXPECT_TRUE(row_set.count(row)) << row;
}

// The table the call-graph report judges the generator by is the compiler's: no call between
// the structure's routines is missing from it, and none is there that the code does not make.
TEST(Truth, TheStructureTableIsTheCallsTheCompilerSees) {
  truth::program p = zibs_truth();
  ASSERT_FALSE(p.functions.empty());
  auto routine = [](const std::string& name) { return verdict::routine_of(name); };
  auto is_routine = [](const std::string& name) {
    return std::find(call_structure::routines.begin(), call_structure::routines.end(), name) !=
           call_structure::routines.end();
  };
  std::set<std::pair<std::string, std::string>> compiler, table;
  for (const truth::call& c : p.calls) {
    if (c.kind != truth::call_kind::direct) continue;
    std::string caller = routine(p.functions[c.caller].name), callee = routine(c.callee_name);
    if (is_routine(caller) && is_routine(callee)) compiler.insert({caller, callee});
  }
  for (const call_structure::call& c : call_structure::calls)
    table.insert({std::string(c.caller), std::string(c.callee)});
  EXPECT_EQ(compiler, table);
}

}  // namespace
