#include "audit/generator_output.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

std::size_t calls_of(const audit::generator_output& read) {
  std::size_t calls = 0;
  for (const dot_graph::graph& g : read.graphs.graphs) calls += g.calls.size();
  return calls;
}

// A run read while its generator draws comes out as the run read once it has ended: the log it
// writes last read then, and a graph's source that changed after the early read read again.
TEST(GeneratorOutput, ARunReadWhileItDrawsReadsAsOnceItHasEnded) {
  fs::path run = test_support::temporary_path("read-while-drawing");
  fs::remove_all(run);
  fs::create_directories(run);
  fs::copy(ZIB_CALLGRAPH_FIXTURE "/xml", run / "xml", fs::copy_options::recursive);
  fs::copy(ZIB_CALLGRAPH_FIXTURE "/html", run / "html", fs::copy_options::recursive);
  std::ofstream(run / "doxygen.log") << "Running dot...\n";
  const doxygen_run::outcome ended{true, "", 0};

  audit::early_output early = audit::read_while_drawing("run", run, {});
  ASSERT_TRUE(early.read.row.ran) << early.read.row.not_run;
  std::ofstream(run / "doxygen.log", std::ios::app) << "upper.cpp:3: warning: the last words\n";
  audit::generator_output completed = audit::completed(early, "run", run, {}, ended);
  audit::generator_output after = audit::read_output("run", run, {}, ended);
  EXPECT_EQ(completed.row.generator_warnings, 1u);
  EXPECT_EQ(completed.log, after.log);
  EXPECT_EQ(calls_of(completed), calls_of(after));
  EXPECT_EQ(completed.documented.size(), after.documented.size());

  // ZIB's call graph gains a call after the early read.
  early = audit::read_while_drawing("run", run, {});
  std::size_t before = calls_of(early.read);
  fs::path graph = run / "html" / "upper_8cpp_a87beed4873da7f4e171f2ab5597c9207_cgraph.dot";
  std::ofstream(graph) << "digraph \"ZIB\"\n{\n"
                          "  Node1 [label=\"ZIB\"];\n  Node1 -> Node2;\n  Node1 -> Node3;\n"
                          "  Node2 [label=\"write_list_directed\",URL=\"$trace__output_8cpp.html#a6f87b33beaa843f52736a0e3932f937e\"];\n"
                          "  Node3 [label=\"UPPER_ROUTINE\",URL=\"$upper_8cpp.html#a61e95cb5fe1ba1a7d8c2b8e1e1e0d3a1\"];\n}\n";
  completed = audit::completed(early, "run", run, {}, ended);
  after = audit::read_output("run", run, {}, ended);
  EXPECT_EQ(calls_of(after), before + 1);
  EXPECT_EQ(calls_of(completed), calls_of(after));

  // A run that failed in the end is read as it failed.
  early = audit::read_while_drawing("run", run, {});
  completed = audit::completed(early, "run", run, {}, doxygen_run::outcome{false, "exited with status 1", 0});
  EXPECT_FALSE(completed.row.ran);
  EXPECT_EQ(completed.row.not_run, "exited with status 1");
}

}  // namespace
