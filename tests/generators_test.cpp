// More than one generator: the newest release's fetch script reading the machine's apt sources,
// the generators named by their versions, and two runs compared.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "model/versions.h"
#include "options.h"
#include "readers/file_text.h"
#include "test_support.h"
#include "writers/versions_writer.h"
#include "printers.h"

namespace {

namespace fs = std::filesystem;
using namespace test_support;

// ZIB_SOURCE_DIR must be a string literal: it is joined to the rest of the path by standing beside
// it, with no operator.
const std::string script = ZIB_SOURCE_DIR "/tools/callgraph/newest_generator.sh";
// The closing slash is needed because a case's folder name is appended as it stands: one-line
// gives tests/fixtures/apt/one-line.
const std::string apt_fixtures = ZIB_SOURCE_DIR "/tests/fixtures/apt/";

// Each case compares the script's whole standard output, newline included: one line with the
// mirror's address, its components and the keyring, separated by spaces. Anything extra printed
// for a source that should be passed over therefore fails the case.
TEST(Generators, TheMirrorIsReadFromTheMachinesAptSourcesInEitherForm) {
  struct source_case {
    const char* folder;
    const char* printed;
  };
  for (const source_case& c : std::vector<source_case>{
           // The security suite, deb-src and another vendor's archive are passed over.
           {"one-line", "http://mirror.example.org/debian/ main contrib /etc/apt/keyrings/debian.gpg\n"},
           // No Signed-By: the archive keyring.
           {"deb822",
            "http://mirror.example.org/debian main non-free-firmware "
            "/usr/share/keyrings/debian-archive-keyring.gpg\n"},
       }) {
    // The script is handed to sh as an argument, so its file need not be executable.
    captured run = run_capturing({"sh", script, "--source", apt_fixtures + c.folder});
    EXPECT_EQ(run.result.exit_status, 0) << c.folder << run.result.standard_error;
    EXPECT_EQ(run.standard_output, c.printed) << c.folder;
  }
  // Where no mirror is found the script must fail with status 1, print nothing that could be taken
  // for a mirror, and give its reason in exactly one line, counted by its newline.
  captured none = run_capturing({"sh", script, "--source", apt_fixtures + "none"});
  EXPECT_EQ(none.result.exit_status, 1);
  EXPECT_EQ(none.standard_output, "");
  EXPECT_EQ(std::count(none.result.standard_error.begin(), none.result.standard_error.end(), '\n'), 1)
      << none.result.standard_error;
}

TEST(Generators, EachIsGivenAndNamedByTheVersionItReports) {
  // The option is given twice and both values must be kept in the order given, a bare name and a
  // path alike. Without it the list is empty, and as the last word with no value after it the
  // parse fails.
  options::parsed p = options::parse({"--compile-commands", "db.json", "--generator", "doxygen",
                                      "--generator", "/opt/doxygen-1.17.0/bin/doxygen"});
  ASSERT_TRUE(p.status.ok()) << p.status.why();
  EXPECT_EQ(p.values.generators,
            (std::vector<std::string>{"doxygen", "/opt/doxygen-1.17.0/bin/doxygen"}));
  EXPECT_TRUE(options::parse({"--compile-commands", "db.json"}).values.generators.empty());
  EXPECT_FALSE(options::parse({"--compile-commands", "db.json", "--generator"}).status.ok());
  // The version is taken out of what the generator prints, without its name or the bracketed text
  // after it. Text with no version in it comes back whole, so such a generator still has a name.
  EXPECT_EQ(versions::version_in("doxygen 1.9.4"), "1.9.4");
  EXPECT_EQ(versions::version_in("doxygen 1.17.0 (a1b2c3)"), "1.17.0");
  EXPECT_EQ(versions::version_in("doxygen of unknown version"), "doxygen of unknown version");
}

// Two runs of one configuration: a call drawn by both, one drawn by the first and missed by the
// second, an invention of the second's only; a configuration only the first ran is not compared.
TEST(Generators, TwoRunsComparedEdgeByEdge) {
  using call_judge::edge_verdict;
  using dot_graph::graph_kind;
  // Builds a row with the fields this comparison is about; the others keep their defaults.
  auto row = [](const std::string& name, bool ran, std::vector<call_judge::edge> edges) {
    report::row r;
    r.configuration = name;
    r.ran = ran;
    r.calls.edges = std::move(edges);
    return r;
  };
  versions::run older{"1.9.4", {}, {row("full", true, {{graph_kind::call, "a", "b", edge_verdict::drawn, "", call_judge::edge_cause::none},
                                                        {graph_kind::call, "a", "c", edge_verdict::drawn, "", call_judge::edge_cause::none}}),
                                    row("least", true, {{graph_kind::call, "a", "b", edge_verdict::drawn, "", call_judge::edge_cause::none}})}};
  // Against the older run, a to b is unchanged, a to c goes from drawn to missed, and a to a is
  // new and invented. The least row did not run here, so its empty edge list must not make the
  // older run's a to b look like a difference.
  versions::run newer{"1.17.0", {}, {row("full", true, {{graph_kind::call, "a", "b", edge_verdict::drawn, "", call_judge::edge_cause::none},
                                                         {graph_kind::call, "a", "c", edge_verdict::missed, "x.cpp:3", call_judge::edge_cause::none},
                                                         {graph_kind::call, "a", "a", edge_verdict::invented, "",
                                                          call_judge::edge_cause::self_call}}),
                                     row("least", false, {})}};
  // Two groups are expected from the three edges of full: the unchanged a to b gives none, and
  // each of the two differences gets a group of its own. A third group would mean that least had
  // been compared.
  std::vector<versions::group> groups = versions::compare({older, newer});
  // These are ASSERTs because groups[0], groups[1] and each group's edges[0] are read below.
  ASSERT_EQ(groups.size(), 2u);
  for (const versions::group& g : groups) ASSERT_EQ(g.edges.size(), 1u);
  std::vector<std::string> described = {groups[0].described, groups[1].described};
  // The order of the groups is not part of what is tested, so the descriptions are sorted before
  // they are compared.
  std::sort(described.begin(), described.end());
  EXPECT_EQ(described, (std::vector<std::string>{"drawn in 1.9.4, missed in 1.17.0",
                                                 "not drawn in 1.9.4, invented in 1.17.0"}));
  // Finding the text at position 0 is a test for how the description begins; it picks out the
  // invented edge's group whatever its place in the list.
  for (const versions::group& g : groups)
    if (g.described.rfind("not drawn", 0) == 0) {
      EXPECT_EQ(g.cause, "a function drawn calling itself");
      EXPECT_EQ(g.edges[0].caller + "->" + g.edges[0].callee, "a->a");
    }

  // The suite's cases summed per configuration, and the header of versions.tsv.
  summary::row one{"full", "call", true, 2, 1, 3, 1, 0, 0, 1, 0, "", ""};
  // Added to the row above, the counts give 3 + 1 = 4 drawn, 1 + 0 = 1 missed, 0 + 2 = 2 with no
  // graph and 1 + 0 = 1 invented.
  summary::row two{"full", "call", true, 3, 2, 1, 0, 2, 0, 0, 0, "", ""};
  std::vector<summary::row> sum = versions::summed({{one}, {two}});
  ASSERT_EQ(sum.size(), 1u);
  EXPECT_EQ(sum[0].drawn, 4u);
  // Precision is 4 drawn of 4 + 1 drawn or invented, recall 4 of 4 + 1 drawn or missed. The two
  // calls with no graph stay out of recall, which would otherwise be 4 of 7, or 0.571.
  EXPECT_EQ(sum[0].precision, "0.800");
  EXPECT_EQ(sum[0].recall, "0.800");
  // The summed row is put into the older run, whose version then fills the generator column of the
  // line looked for below.
  older.rows = sum;
  std::string tsv = versions_writer::write_tsv({older});
  EXPECT_EQ(tsv.substr(0, tsv.find('\n')),
            "generator\tconfiguration\tgraph\tdrawn\tmissed\tno_graph\treference\tinvented\tnot_judged\t"
            "precision\trecall");
  EXPECT_NE(tsv.find("1.9.4\tfull\tcall\t4\t1\t2\t0\t1\t0\t0.800\t0.800\n"), std::string::npos) << tsv;
}

TEST(Generators, TheNewestReleaseBesideTheDistributions) {
  const std::string newest = ZIB_NEWEST_GENERATOR;
  if (!fs::exists(newest))
    GTEST_SKIP() << "the newest release is not fetched into " << newest << ": cmake --build " << ZIB_BUILD_DIR
                 << " --target callgraph_newest_generator fetches it (.ci/run does, for build/ alone)";
  if (!on_path("doxygen") || !on_path("dot")) GTEST_SKIP() << "doxygen or graphviz is not installed";
  std::string out = temporary_path("generators");
  captured version = run_capturing({newest, "--version"});
  // The first line of what the generator prints for its version, without the newline. It is used
  // below as the report's name for this generator, both in versions.tsv and in a folder's name.
  std::string named = version.standard_output.substr(0, version.standard_output.find('\n'));
  ASSERT_FALSE(named.empty());
  std::vector<std::string> command = {CALLGRAPH_REPORT_PATH, "--compile-commands", ZIB_COMPILE_COMMANDS,
                                      "--source-root", ZIB_SOURCE_DIR "/src", "--only", "full",
                                      "--generator", "doxygen", "--generator", newest, "--out", out};
  captured run = run_capturing(command);
  ASSERT_EQ(run.result.exit_status, 0) << run.result.standard_error;
  std::string tsv = file_text(out + "/versions.tsv");
  EXPECT_NE(tsv.find("\tfull\tcall\t"), std::string::npos);
  // The newline before the name ties the match to the start of a line, so the name has to be the
  // whole first column.
  EXPECT_NE(tsv.find("\n" + named + "\tfull\tcall\t"), std::string::npos) << tsv;
  // The second generator's results have a folder of their own, named by its version, while a
  // summary also stands at the top of the output folder.
  EXPECT_TRUE(fs::is_regular_file(out + "/doxygen-" + named + "/summary.tsv"));
  EXPECT_TRUE(fs::is_regular_file(out + "/summary.tsv"));
  EXPECT_NE(file_text(out + "/index.html").find("Generators compared"), std::string::npos);
  EXPECT_NE(run.standard_output.find("the generators compared"), std::string::npos);
  fs::remove_all(out);
}

}  // namespace
