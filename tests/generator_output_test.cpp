#include "audit/generator_output.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "test_support.h"
#include "writers/tsv_writer.h"

namespace {

namespace fs = std::filesystem;

std::size_t calls_of(const audit::generator_output& read) {
  std::size_t calls = 0;
  for (const dot_graph::graph& g : read.graphs.graphs) calls += g.calls.size();
  return calls;
}

// A run's folder, as the generator leaves it before its log's last words: zib's XML and graphs.
fs::path fixture_run(const std::string& name) {
  fs::path run = test_support::temporary_path(name);
  fs::remove_all(run);
  fs::create_directories(run);
  fs::copy(ZIB_CALLGRAPH_FIXTURE "/xml", run / "xml", fs::copy_options::recursive);
  fs::copy(ZIB_CALLGRAPH_FIXTURE "/html", run / "html", fs::copy_options::recursive);
  return run;
}

// A run read while its generator draws comes out as the run read once it has ended: the log it
// writes last read then, and a graph's source that changed after the early read read again.
TEST(GeneratorOutput, ARunReadWhileItDrawsReadsAsOnceItHasEnded) {
  fs::path run = fixture_run("read-while-drawing");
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

// Every edge of a judged row, as edges.tsv lists them.
std::string edges_of(const report::row& row) {
  report::report r;
  r.rows.push_back(row);
  return tsv_writer::write_edges(r);
}

// A run judged while its generator draws holds where it ends as it was judged, and gives the
// row judged once it has ended; where a page loses a member, the log says a graph was left out,
// a graph's source changes or the run fails, it does not hold and the run is read again.
TEST(GeneratorOutput, ARunJudgedWhileItDrawsHoldsOnlyWhereItEndsAsItWasJudged) {
  fs::path run = fixture_run("judged-while-drawing");
  fs::path page = run / "html" / "upper_8cpp.html";  // ZIB's
  std::ofstream(page) << "<div id=\"a87beed4873da7f4e171f2ab5597c9207\"></div>\n";
  std::ofstream(run / "doxygen.log") << "Running dot...\n";
  const doxygen_run::outcome ended{true, "", 0};
  audit::judging by;
  by.context.source_root = run.string();
  audit::stage_clock clock;

  auto judged_early = [&] {
    audit::early_output early = audit::read_while_drawing("run", run, {});
    EXPECT_TRUE(early.read.row.ran) << early.read.row.not_run;
    audit::judge_early(early, by, true);
    EXPECT_TRUE(early.judged);
    return early;
  };
  audit::early_output early = judged_early();
  // The pages patched with the pictures' maps, and the log's last words, after the judgement.
  std::ofstream(page, std::ios::app) << "<map name=\"a87beed4873da7f4e171f2ab5597c9207_cgraph\"></map>\n";
  std::ofstream(run / "doxygen.log", std::ios::app) << "upper.cpp:3: warning: the last words\n";
  std::optional<audit::early_judgement> held = audit::confirmed(std::move(early), run, ended);
  ASSERT_TRUE(held);
  report::row after = audit::judge_output(audit::read_output("run", run, {}, ended), by, false, clock);
  EXPECT_FALSE(after.calls.edges.empty());
  EXPECT_EQ(edges_of(held->row), edges_of(after));
  EXPECT_EQ(held->row.calls.pages, after.calls.pages);
  EXPECT_EQ(held->row.generator_warnings, 1u);
  ASSERT_TRUE(held->kept);
  EXPECT_EQ(held->kept->log, audit::read_output("run", run, {}, ended).log);

  struct change {
    const char* what;
    std::function<void()> make;
    doxygen_run::outcome run = {true, "", 0};
  } changes[] = {
      {"a page loses a member", [&] { std::ofstream(page) << "<div></div>\n"; }},
      {"the log leaves a graph out",
       [&] {
         std::ofstream(run / "doxygen.log", std::ios::app)
             << "warning: Call graph for 'ZIB' not generated, too many nodes (4), threshold is 3.\n";
       }},
      {"a graph's source changes",
       [&] {
         std::ofstream(run / "html" / "upper_8cpp_a87beed4873da7f4e171f2ab5597c9207_cgraph.dot", std::ios::app)
             << "\n";
       }},
      {"the run fails", [] {}, {false, "exited with status 1", 0}},
  };
  for (const change& c : changes) {
    std::ofstream(page) << "<div id=\"a87beed4873da7f4e171f2ab5597c9207\"></div>\n";
    std::ofstream(run / "doxygen.log") << "Running dot...\n";
    early = judged_early();
    c.make();
    EXPECT_FALSE(audit::confirmed(std::move(early), run, c.run)) << c.what;
  }
  fs::remove_all(run);
}

}  // namespace
