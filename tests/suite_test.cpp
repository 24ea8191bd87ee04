// The case suite and its ready examples: the real generator on a few cases where it is
// installed, and `reproduce`'s three ends driven by a stand-in generator that draws what the
// test wants.
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "model/suite.h"
#include "readers/suite_cases.h"
#include "writers/reproducer.h"
#include "writers/suite_writer.h"
#include "test_support.h"
#include "printers.h"

namespace {

namespace fs = std::filesystem;
using namespace test_support;

// Both programs are asked for because the generator calls dot to make its graphs, and an example's
// own script refuses to start without either of them.
bool generator_installed() { return on_path("doxygen") && on_path("dot"); }

// A copy of two of the suite's cases and one new folder, judged with no other change; the fault
// of a case becomes an example that reproduces, copied alone elsewhere.
TEST(Suite, ANewCaseFolderIsJudgedAndEachFaultIsAReadyExample) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  std::string top = temporary_path("suite");
  // A folder left by a stopped run would add its cases to this one and upset the exact count of
  // rows below.
  fs::remove_all(top);
  // One case with a known fault and one without: the first must end as an example, the second must
  // leave none.
  for (const char* c : {"overloads/const-and-non-const", "plain-calls/in-statement"}) {
    fs::create_directories(top + "/cases/" + c);
    fs::copy(std::string(ZIB_CALLGRAPH_CASES "/") + c, top + "/cases/" + c, fs::copy_options::recursive);
  }
  // Nothing but the two folder names and the source announces this case. They come back as the
  // category and case columns of suite.tsv, so no list has to be edited for a new case.
  fs::create_directories(top + "/cases/new-category/new-case");
  write_file(top + "/cases/new-category/new-case/main.cpp",
             "// Shows: a case added by dropping its folder in.\n"
             "int leaf() { return 0; }\n"
             "int main() { return leaf(); }\n");
  captured r = run_capturing({CALLGRAPH_REPORT_PATH, "--suite", top + "/cases", "--out", top + "/out",
                      "--only", "full"});
  ASSERT_EQ(r.result.exit_status, 0) << r.result.standard_error << r.standard_output;

  std::vector<std::string> rows = lines_of(file_contents(top + "/out/suite.tsv"));
  ASSERT_EQ(rows.size(), 1u + 3 * 2) << "three cases, full alone (not defaults it starts from), two kinds each";
  EXPECT_EQ(rows[0], "category\tcase\tconfiguration\tgraph\tdrawn\tmissed\tno_graph\treference\tinvented");
  // Read against the header, this row says that the call graphs drew one edge, main to leaf, and
  // that the four other counts are zero.
  EXPECT_NE(std::find(rows.begin(), rows.end(), "new-category\tnew-case\tfull\tcall\t1\t0\t0\t0\t0"),
            rows.end());
  EXPECT_NE(r.standard_output.find("\nnew-category "), std::string::npos) << r.standard_output;
  EXPECT_NE(r.standard_output.find("overloads/const-and-non-const [full]: missed 1, no-graph 1, invented 2"),
            std::string::npos)
      << r.standard_output;

  // The example's folder joins category and case with a hyphen, so overloads/const-and-non-const
  // becomes one folder name under that of the configuration.
  std::string example = top + "/out/reproducers/full/overloads-const-and-non-const";
  for (const char* file : {"main.cpp", "Doxyfile", "README.md", "reproduce"})
    EXPECT_TRUE(fs::exists(example + "/" + file)) << file;
  EXPECT_TRUE(fs::exists(example + ".tar.gz"));
  EXPECT_FALSE(fs::exists(top + "/out/reproducers/full/plain-calls-in-statement"));
  EXPECT_EQ(file_contents(example + "/main.cpp"),
            file_contents(ZIB_CALLGRAPH_CASES "/overloads/const-and-non-const/main.cpp"));
  std::string doxyfile = file_contents(example + "/Doxyfile");
  EXPECT_NE(doxyfile.find("EXTRACT_ALL = YES\n"), std::string::npos);
  // With DOT_CLEANUP on, Doxygen deletes its .dot files once the images are made, and the
  // example's script would have no edges left to compare.
  EXPECT_NE(doxyfile.find("DOT_CLEANUP = NO\n"), std::string::npos);
  EXPECT_EQ(doxyfile.find("INPUT"), std::string::npos) << "the example's folder is the input";
  EXPECT_NE(file_contents(example + "/README.md").find("| `store::read() const` | `store::get() const` | main.cpp | 6 |"),
            std::string::npos);

  // Alone in another folder it still shows the fault.
  std::string moved = temporary_path("moved_example");
  fs::remove_all(moved);
  fs::copy(example, moved, fs::copy_options::recursive);
  // The suite's output and the copied cases go before the script runs, so an example that still
  // leaned on a path in either would fail here.
  fs::remove_all(top);
  captured shown = run_capturing({"sh", moved + "/reproduce"});
  EXPECT_EQ(shown.result.exit_status, 0) << shown.standard_output << shown.result.standard_error;
  // The newline that ends the sought text matters: without it, `store::get()` would also be found
  // at the start of `store::get() const`, and the wrong overload could not be told from the right
  // one.
  EXPECT_NE(shown.standard_output.find("drawn in the call graphs, not made: store::read() const -> store::get()\n"),
            std::string::npos)
      << shown.standard_output;
  EXPECT_NE(shown.standard_output.find("missing from the call graphs: store::read() const -> store::get() const"),
            std::string::npos)
      << shown.standard_output;
  fs::remove_all(moved);
}

// A stand-in for the generator: writes the XML of two functions a (line 1) and b (line 2) and,
// as FAKE_DRAW says, the call graph of a and the caller graph of b with the edge a -> b
// ("all"), or no graph ("none").
const char stand_in[] = R"(#!/bin/sh
if [ "$1" = --version ]; then echo 9.9.9; exit 0; fi
mkdir -p out/xml out/html
cat > out/xml/main_8cpp.xml <<'END'
<doxygen>
  <compounddef id="main_8cpp" kind="file">
      <memberdef kind="function" id="main_8cpp_1a00000000000000000000000000000001" prot="public">
        <name>a</name>
        <location file="src/main.cpp" line="1" column="5" bodyfile="src/main.cpp" bodystart="1" bodyend="1"/>
      </memberdef>
      <memberdef kind="function" id="main_8cpp_1a00000000000000000000000000000002" prot="public">
        <name>b</name>
        <location file="src/main.cpp" line="2" column="5" bodyfile="src/main.cpp" bodystart="2" bodyend="2"/>
      </memberdef>
  </compounddef>
</doxygen>
END
if [ "$FAKE_DRAW" = all ]; then
  cat > out/html/main_8cpp_a00000000000000000000000000000001_cgraph.dot <<'END'
digraph "a"
{
  Node1 [label="a",height=0.2,width=0.4,color="black",fillcolor="grey75",style="filled",tooltip=" "];
  Node1 -> Node2 [color="midnightblue",fontsize="10",style="solid"];
  Node2 [label="b",height=0.2,width=0.4,color="black",URL="$main_8cpp.html#a00000000000000000000000000000002",tooltip=" "];
}
END
  cat > out/html/main_8cpp_a00000000000000000000000000000002_icgraph.dot <<'END'
digraph "b"
{
  Node1 [label="b",height=0.2,width=0.4,color="black",fillcolor="grey75",style="filled",tooltip=" "];
  Node1 -> Node2 [dir="back",color="midnightblue",fontsize="10",style="solid"];
  Node2 [label="a",height=0.2,width=0.4,color="black",URL="$main_8cpp.html#a00000000000000000000000000000001",tooltip=" "];
}
END
fi
exit 0
)";

// A case's title is the first line of text of its opening comment, whatever its comment style
// and the generator's markup in it.
TEST(Suite, ACasesTitleIsTheTextOfItsOpeningComment) {
  // The sources cover what has to be passed over to reach the text: the word `Shows:`, comment
  // signs, a leading star, and the generator's commands. A comment holding only `\file` gives no
  // title, so the next one is used, while a comment that comes after code counts for nothing and
  // leaves the title empty.
  struct titled {
    const char* source;
    const char* title;
  } cases[] = {
      {"// Shows: a call in a lambda.\nint f();\n", "a call in a lambda."},
      {"// plain words\n", "plain words"},
      {"/** \\file */\n/** A member called through a base. */\n", "A member called through a base."},
      {"/**\n * \\file\n * \\brief Overloads by const.\n */\n", "Overloads by const."},
      {"/* old style */\n", "old style"},
      {"int main() {}\n// not the opening comment\n", ""},
  };
  for (const titled& c : cases) EXPECT_EQ(suite_cases::title_of(c.source), c.title) << c.source;
}

// Writes an example from a truth and a report row made by hand, then runs its script with the
// generator replaced, so that each exit status can be brought about at will: 0 when the fault
// shows, 1 when the graphs match the calls, 2 when the script cannot run. No installed doxygen or
// graphviz is needed, hence no skip.
TEST(Reproduce, ItsThreeEndsDrivenByAStandInGenerator) {
  std::string top = temporary_path("reproduce");
  fs::remove_all(top);
  fs::create_directories(top + "/case");
  fs::create_directories(top + "/bin");
  write_file(top + "/case/main.cpp", "int b();\nint b() { return 0; }\nint a() { return b(); }\n");
  write_file(top + "/bin/doxygen", stand_in);
  write_file(top + "/bin/dot", "#!/bin/sh\nexit 0\n");
  fs::permissions(top + "/bin/doxygen", fs::perms::owner_all);
  fs::permissions(top + "/bin/dot", fs::perms::owner_all);

  suite_cases::case_folder folder{"sample", "call", top + "/case", {"main.cpp"}, {top + "/case/main.cpp"},
                                  "a calls b"};
  truth::program truth;
  truth.functions = {{"_Z1av", "a", "()", "case/main.cpp", 1, 5}, {"_Z1bv", "b", "()", "case/main.cpp", 2, 5}};
  // The 0 and 1 are indexes into the functions above, so this one call is a calling b. Reordering
  // the functions would turn it round.
  truth.calls = {{truth::call_kind::direct, 0, 1, "b", "case/main.cpp", 1}};
  report::row row;
  row.configuration = "full";
  row.ran = true;
  row.changed_settings = {"EXTRACT_ALL"};
  row.calls.edges = {{dot_graph::graph_kind::call, "a", "b", call_judge::edge_verdict::missed, "case/main.cpp:1", call_judge::edge_cause::none}};
  step::status written =
      reproducer::write(folder, row, truth, {{"EXTRACT_ALL", "YES"}, {"INPUT", "/x"}}, "doxygen 1.9.4", top + "/example");
  ASSERT_TRUE(written) << written.why();
  // The whole file is compared, which shows three things at once: DOT_CLEANUP is added though it
  // was not passed in, EXTRACT_ALL is kept, and INPUT with its path /x is dropped.
  EXPECT_EQ(file_contents(top + "/example/Doxyfile"), "DOT_CLEANUP = NO\nEXTRACT_ALL = YES\n");
  EXPECT_TRUE(fs::exists(top + "/example.tar.gz"));

  std::string path = "PATH=" + top + "/bin:/usr/bin:/bin";
  // With "none" there is XML but no graph, so the single call is reported twice, once for each
  // kind of graph, although the row above records it for the call graph alone. With "all" both
  // graphs hold a -> b and nothing is left to report.
  struct end_case {
    const char* draw;
    int status;
    const char* says;
  } ends[] = {
      {"none", 0, "missing from the call graphs: a() -> b() (called at main.cpp:1)\n"
                  "missing from the caller graphs: a() -> b() (called at main.cpp:1)\n"
                  "The fault shows.\n"},
      {"all", 1, "The graphs match the compiler's calls: the fault is gone in this generator.\n"},
  };
  for (const end_case& e : ends) {
    SCOPED_TRACE(e.draw);
    captured r = run_capturing({"sh", top + "/example/reproduce"}, {path, std::string("FAKE_DRAW=") + e.draw});
    EXPECT_EQ(r.result.exit_status, e.status) << r.result.standard_error;
    EXPECT_EQ(r.standard_output, std::string("doxygen 9.9.9, configuration full\n") + e.says);
  }
  // DOXYGEN names the generator; one that is not there cannot run.
  captured missing = run_capturing({"sh", top + "/example/reproduce"}, {path, "DOXYGEN=/nonexistent/doxygen"});
  EXPECT_EQ(missing.result.exit_status, 2);
  EXPECT_EQ(missing.result.standard_error,
            "reproduce: needs the generator (/nonexistent/doxygen) and graphviz's dot on the path\n");

  // Files in folders of their own (a project's, cut) keep them, and the generator reads them all.
  fs::create_directories(top + "/tree/src");
  fs::create_directories(top + "/tree/include/p");
  fs::copy_file(top + "/case/main.cpp", top + "/tree/src/main.cpp");
  write_file(top + "/tree/include/p/a.h", "int a();\n");
  write_file(top + "/bin/doxygen-tree",
             "#!/bin/sh\n[ \"$1\" = --version ] || { grep -qx 'RECURSIVE = YES' \"$1\" && "
             "[ -f src/include/p/a.h ] && [ -f src/src/main.cpp ]; } || exit 3\n"
             "exec \"$(dirname \"$0\")/doxygen\" \"$@\"\n");
  fs::permissions(top + "/bin/doxygen-tree", fs::perms::owner_all);
  // The first list names every file relative to the folder, header included; the second gives
  // main.cpp alone, by its full path.
  suite_cases::case_folder tree{"sample", "tree", top + "/tree", {"include/p/a.h", "src/main.cpp"},
                                {top + "/tree/src/main.cpp"}, "a calls b"};
  written = reproducer::write(tree, row, truth, {{"EXTRACT_ALL", "YES"}}, "doxygen 1.9.4", top + "/tree-example");
  ASSERT_TRUE(written) << written.why();
  EXPECT_TRUE(fs::exists(top + "/tree-example/include/p/a.h"));
  captured laid_out = run_capturing({"sh", top + "/tree-example/reproduce"},
                                    {path, "FAKE_DRAW=all", "DOXYGEN=" + top + "/bin/doxygen-tree"});
  // Status 1 needs graphs that match, and those are written only once the wrapper has accepted the
  // layout; had it stopped with 3, there would be neither XML nor graphs.
  EXPECT_EQ(laid_out.result.exit_status, 1) << laid_out.standard_output << laid_out.result.standard_error;
  fs::remove_all(top);
}

}  // namespace
