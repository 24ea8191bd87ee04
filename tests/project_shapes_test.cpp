// callgraph_report --doxyfile on the shapes real projects come in: a C library documented in its
// header, a Doxyfile given the headers alone, a condition with a comment on its line, a test
// body whose macro writes a lambda, a Doxyfile that names the environment.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace test_support;

bool generator_installed() { return on_path("doxygen") && on_path("dot"); }

// A small project of `files`, each compiled source an entry of its database, with `compiler`.
struct small_project {
  std::string top;
  std::string project;
  small_project(const std::string& name, const std::map<std::string, std::string>& files,
                const std::vector<std::string>& compiled, const std::string& compiler = "gcc")
      : top(temporary_path(name)), project(top + "/project") {
    fs::remove_all(top);
    for (const auto& [path, text] : files) {
      fs::create_directories(fs::path(project + "/" + path).parent_path());
      write_file(project + "/" + path, text);
    }
    fs::create_directories(project + "/build");
    std::string entries;
    for (const std::string& unit : compiled)
      entries += std::string(entries.empty() ? "" : ",\n") + "{\"directory\": \"" + project +
                 "/build\", \"file\": \"" + project + "/" + unit + "\", \"arguments\": [\"" + compiler +
                 "\", \"-I" + project + "/include\", \"-c\", \"" + project + "/" + unit + "\"]}";
    write_file(project + "/build/compile_commands.json", "[" + entries + "]\n");
  }
  ~small_project() { fs::remove_all(top); }

  // The audit from the project's root, its Doxyfile `doxyfile`, into `top/out`.
  captured judged(const std::vector<std::string>& more = {}, const std::vector<std::string>& environment = {}) const {
    std::vector<std::string> command = {"env"};
    command.insert(command.end(), environment.begin(), environment.end());
    command.insert(command.end(), {"sh", "-c", "cd \"$0\" && exec \"$@\"", project, CALLGRAPH_REPORT_PATH,
                                   "--compile-commands", "build/compile_commands.json", "--doxyfile",
                                   "Doxyfile", "--out", top + "/out", "--jobs", "2"});
    command.insert(command.end(), more.begin(), more.end());
    return run_capturing(command);
  }
  std::string out(const std::string& file) const { return file_contents(top + "/out/" + file); }
};

// The terminal's text with its wrapped lines joined again.
std::string unwrapped(const std::string& text) {
  std::string joined;
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::size_t blanks = at + 1;
    while (text[at] == '\n' && blanks < text.size() && text[blanks] == ' ') ++blanks;
    if (text[at] == '\n' && blanks - at > 4) {
      joined += ' ';
      at = blanks - 1;
    } else {
      joined += text[at];
    }
  }
  return joined;
}

// Every link of an HTML page to another page of its folder leads to a page that is there.
void expect_local_links_lead_somewhere(const std::string& page, bool some = true) {
  std::string text = file_contents(page);
  std::size_t checked = 0;
  for (std::size_t at = text.find("href=\""); at != std::string::npos; at = text.find("href=\"", at + 1)) {
    std::size_t begin = at + 6, end = text.find('"', begin);
    std::string target = text.substr(begin, end - begin);
    target = target.substr(0, target.find('#'));
    if (target.find(':') != std::string::npos || !target.ends_with(".html")) continue;
    ++checked;
    EXPECT_TRUE(fs::exists(fs::path(page).parent_path() / target)) << target << " from " << page;
  }
  if (some) {
    EXPECT_GT(checked, 0u) << page;
  }
}

// docs in the header, bodies in a .c file the generator documents nothing of: each node is the
// member the XML names it, though its link leads to the .c file's page, never written.
TEST(ProjectShapes, ALibraryDocumentedInItsHeaderIsJudgedByTheMembersTheNodesName) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  small_project p("shape_header_docs",
                  {{"include/api.h",
                    "/** @file api.h The library. */\n#ifndef API_H\n#define API_H\n/** Opens it. */\n"
                    "void lib_open(void);\n/** Closes it. */\nvoid lib_close(void);\n/** Opens, then closes. */\n"
                    "void lib_run(void);\n#endif\n"},
                   {"src/lib.c",
                    "#include \"api.h\"\nstatic int opened;\nvoid lib_open(void) { opened = 1; }\n"
                    "void lib_close(void) { opened = 0; }\nvoid lib_run(void)\n{\n  lib_open();\n  lib_close();\n}\n"},
                   {"Doxyfile",
                    "INPUT = include src\nEXTRACT_ALL = NO\nHAVE_DOT = YES\nCALL_GRAPH = YES\n"
                    "CALLER_GRAPH = YES\nOPTIMIZE_OUTPUT_FOR_C = YES\nGENERATE_LATEX = NO\n"}},
                  {"src/lib.c"});
  captured run = p.judged({"--correct"});
  ASSERT_EQ(run.result.exit_status, 0) << run.result.standard_error << run.standard_output;
  EXPECT_EQ(run.standard_output.rfind("your call graphs: precision 1.000, recall 1.000; 2 drawn of 2 true calls\n"
                                      "your caller graphs: precision 1.000, recall 1.000; 2 drawn of 2 true calls\n",
                                      0),
            0u)
      << run.standard_output;
  std::vector<std::string> edges = lines_of(p.out("edges.tsv"));
  for (const char* kind : {"call", "caller"})
    for (const char* callee : {"lib_close\tdrawn\tlib.c:8\t", "lib_open\tdrawn\tlib.c:7\t"})
      EXPECT_NE(std::find(edges.begin(), edges.end(), std::string("doxyfile\t") + kind + "\tlib_run\t" + callee),
                edges.end())
          << p.out("edges.tsv");
  EXPECT_EQ(p.out("edges.tsv").find("invented"), std::string::npos);
  // The generator's own page links the .c file's page, which it never wrote; the corrected one
  // links only pages that are there.
  std::string html = p.top + "/out/doxyfile/html/", corrected = p.top + "/out/doxyfile/corrected/";
  ASSERT_FALSE(fs::exists(html + "lib_8c.html"));
  EXPECT_NE(file_contents(html + "api_8h.html").find("lib_8c.html"), std::string::npos);
  expect_local_links_lead_somewhere(corrected + "api_8h.html");
  expect_local_links_lead_somewhere(p.top + "/out/index.html", false);
}

// The library's header, documented; its source defines what the header declares.
const std::map<std::string, std::string> header_and_source = {
    {"include/api.h",
     "/** @file api.h The library. */\n#ifndef API_H\n#define API_H\n/** Opens it. */\nvoid lib_open(void);\n"
     "/** Closes it. */\nvoid lib_close(void);\n/** Opens, then closes. */\nvoid lib_run(void);\n#endif\n"},
    {"src/lib.c",
     "#include \"api.h\"\nstatic int opened;\nvoid lib_open(void) { opened = 1; }\n"
     "void lib_close(void) { opened = 0; }\nvoid lib_run(void)\n{\n  lib_open();\n  lib_close();\n}\n"}};

// A Doxyfile that gives the generator the public header alone, its graphs off: said first, as
// declarations only, and --advise measures giving it the source, which Doxyfile.advised carries.
TEST(ProjectShapes, AHeaderAloneIsSaidToBeDeclarationsAndTheSourcesAreAdvised) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  std::map<std::string, std::string> files = header_and_source;
  files["Doxyfile"] = "INPUT = include\nHAVE_DOT = NO\nOPTIMIZE_OUTPUT_FOR_C = YES\nGENERATE_LATEX = NO\n";
  small_project p("shape_header_alone", files, {"src/lib.c"});
  captured run = p.judged({"--advise"});
  ASSERT_EQ(run.result.exit_status, 1) << run.result.standard_error << run.standard_output;
  std::vector<std::string> lines = lines_of(run.standard_output);
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[0] + " " + lines[1].substr(4),
            "Nothing of your graphs could be judged: your Doxyfile gives the generator declarations only; "
            "call graphs need the files that define them.")
      << run.standard_output;
  EXPECT_NE(unwrapped(run.standard_output)
                .find("it documents 3 functions of which its input holds only the declaration, such as lib_run "
                      "(include/api.h:9), defined in src/lib.c: INPUT += the 1 compiled source that defines them "
                      "(--advise measures it)."),
            std::string::npos)
      << run.standard_output;
  // Its own file draws no graph: said before the figures of those drawn with the graphs on.
  EXPECT_NE(run.standard_output.find("\nYour Doxyfile draws no call or caller graph. The figures are of the graphs "
                                     "it draws with HAVE_DOT ="),
            std::string::npos)
      << run.standard_output;
  EXPECT_NE(run.standard_output.find("\nyour call graphs with HAVE_DOT = YES, CALL_GRAPH = YES: precision -"),
            std::string::npos);
  // The change named as the tables name its run, its line whole; one change is no combination.
  EXPECT_NE(run.standard_output.find("\n  helps    doxyfile+INPUT: score 1.000 (+1.000), precision 1.000, recall "
                                     "1.000\n             INPUT += src/lib.c\n"),
            std::string::npos)
      << run.standard_output;
  EXPECT_EQ(run.standard_output.find("together"), std::string::npos);
  EXPECT_EQ(run.standard_output.find("..."), std::string::npos);
  EXPECT_NE(p.out("summary.tsv").find("\ndoxyfile+INPUT\tcall\t3\t1\t2\t0\t0\t0\t0\t0\t1.000\t1.000\n"),
            std::string::npos)
      << p.out("summary.tsv");

  // The advised file, run by the generator where the user runs it, draws the call graphs.
  std::string advised = p.out("Doxyfile.advised");
  EXPECT_NE(advised.find("\nINPUT += src/lib.c\n"), std::string::npos) << advised;
  EXPECT_NE(advised.find("\nHAVE_DOT = YES\n"), std::string::npos) << advised;
  write_file(p.project + "/Doxyfile", advised + "OUTPUT_DIRECTORY = " + p.top + "/docs\n");
  outcome generated = run_program({"sh", "-c", "cd '" + p.project + "' && doxygen Doxyfile"}, open("/dev/null", O_WRONLY));
  ASSERT_EQ(generated.exit_status, 0) << generated.standard_error;
  std::size_t call_graphs = 0;
  for (const auto& entry : fs::directory_iterator(p.top + "/docs/html"))
    call_graphs += entry.path().filename().string().ends_with("_cgraph.map");
  EXPECT_EQ(call_graphs, 1u);
}

// A Doxyfile that takes its INPUT from the environment: an unset variable is named.
TEST(ProjectShapes, AnUnsetVariableTheInputNamesIsSaid) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  std::map<std::string, std::string> files = header_and_source;
  files["Doxyfile"] = "INPUT = $(LIB_SOURCES)/include $(LIB_SOURCES)/src\nCALL_GRAPH = YES\nCALLER_GRAPH = YES\n"
                      "GENERATE_LATEX = NO\n";
  small_project p("shape_environment", files, {"src/lib.c"});
  captured unset = p.judged({}, {"-u", "LIB_SOURCES"});
  EXPECT_EQ(unset.result.exit_status, 2);
  EXPECT_EQ(unset.result.standard_error,
            "callgraph_report: Doxyfile: INPUT names nothing there is; it names $(LIB_SOURCES), which is not set in "
            "the environment, and the generator reads it as empty\n");
  captured set = p.judged({}, {"LIB_SOURCES=" + p.project});
  EXPECT_EQ(set.result.exit_status, 0) << set.result.standard_error << set.standard_output;
  EXPECT_EQ(set.standard_output.rfind("your call graphs: precision 1.000, recall 1.000; 2 drawn of 2 true calls", 0), 0u)
      << set.standard_output;
}

// An #ifdef on a macro the build defines, a comment after its condition: the function in it is
// left out by the generator's preprocessor, and --advise defines the macro for it.
TEST(ProjectShapes, AConditionWithACommentIsReadAsItsCondition) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  small_project p("shape_condition",
                  {{"src/opt.cpp",
                    "int helper() { return 1; }\n#ifdef WITH_X  // optional\nint extra() { return helper() + 1; }\n"
                    "#endif  /* WITH_X */\nint entry() { return helper(); }\n"},
                   {"Doxyfile", "INPUT = src\nEXTRACT_ALL = YES\nCALL_GRAPH = YES\nGENERATE_LATEX = NO\n"}},
                  {"src/opt.cpp"}, "g++");
  std::string database = file_contents(p.project + "/build/compile_commands.json");
  write_file(p.project + "/build/compile_commands.json",
             database.replace(database.find("\"-I"), 0, "\"-DWITH_X\", "));
  captured run = p.judged({"--advise"});
  ASSERT_EQ(run.result.exit_status, 0) << run.result.standard_error << run.standard_output;
  EXPECT_NE(p.out("edges.tsv").find("\ndoxyfile\tcall\textra\thelper\tno-graph\topt.cpp:3\tcode the generator's "
                                    "preprocessor leaves out (an #if on a macro the build defines)\n"),
            std::string::npos)
      << p.out("edges.tsv");
  EXPECT_NE(run.standard_output.find(" doxyfile+PREDEFINED=build: "), std::string::npos) << run.standard_output;
  EXPECT_NE(run.standard_output.find("\n             PREDEFINED += WITH_X=1\n"), std::string::npos);
  EXPECT_EQ(run.standard_output.find("EXTRACT_STATIC"), std::string::npos);
}

// A test body whose macro writes a lambda (a generator of values, as test frameworks write
// them): the calls GCC makes in the lambda are the body's, as the generator draws them.
TEST(ProjectShapes, TheCallsOfALambdaABodysMacroWritesAreTheBodys) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  const std::string body = "  int i = GENERATE(range(1, 7));\n  (void)i;\n}\n";
  small_project p("shape_lambda",
                  {{"src/frame.h",
                    "#pragma once\n#define FRAME_CAT2(a, b) a##b\n#define FRAME_CAT(a, b) FRAME_CAT2(a, b)\n"
                    "struct registrar { registrar(void (*f)()); };\n"
                    "#define FRAME_TEST2(fn) static void fn(); static registrar FRAME_CAT(r_, fn)(fn); static void fn()\n"
                    "#define TEST_CASE(name) FRAME_TEST2(FRAME_CAT(test_, __COUNTER__))\n"
                    "int generate(int (*make)());\n#define GENERATE(...) generate([] { return values(__VA_ARGS__); })\n"
                    "int values(int n);\nint range(int first, int last);\n"},
                   {"src/frame.cpp",
                    "#include \"frame.h\"\nregistrar::registrar(void (*f)()) { f(); }\n"
                    "int generate(int (*make)()) { return make(); }\nint values(int n) { return n; }\n"
                    "int range(int first, int last) { return last - first; }\n"},
                   {"src/a_test.cpp", "#include \"frame.h\"\nTEST_CASE(\"ranges\") {\n" + body},
                   {"src/b_test.cpp", "#include \"frame.h\"\nTEST_CASE(\"more ranges\") {\n" + body},
                   {"Doxyfile",
                    "INPUT = src\nEXTRACT_ALL = YES\nEXTRACT_STATIC = YES\nCALL_GRAPH = YES\nGENERATE_LATEX = NO\n"}},
                  {"src/frame.cpp", "src/a_test.cpp", "src/b_test.cpp"}, "g++");
  captured run = p.judged();
  ASSERT_EQ(run.result.exit_status, 0) << run.result.standard_error << run.standard_output;
  std::string edges = p.out("edges.tsv");
  for (const char* test : {"test_0 at a_test.cpp:2 \"ranges\"", "test_0 at b_test.cpp:2 \"more ranges\""}) {
    EXPECT_NE(edges.find(std::string("\ndoxyfile\tcall\t") + test + "\trange\tdrawn\t"), std::string::npos) << edges;
    EXPECT_NE(edges.find(std::string("\ndoxyfile\tcall\t") + test + "\tvalues\tmissed\t"), std::string::npos) << edges;
  }
  EXPECT_EQ(edges.find("\tinvented\t"), std::string::npos) << edges;
}

// physfs, a C library whose own Doxyfile gives the generator its public header alone, with the
// graphs off: configured as its users do, judged from its root, advised, and the advice drawn.
TEST(ProjectShapes, PhysfsIsSaidToGiveDeclarationsAndItsAdviceDrawsCallGraphs) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  std::string snapshot = std::string(ZIB_REAL_PROJECTS) + "/physfs.tar.gz";
  if (!fs::exists(snapshot)) GTEST_SKIP() << snapshot << " is not there (ZIB_REAL_PROJECTS)";
  std::string top = temporary_path("physfs");
  fs::remove_all(top);
  fs::create_directories(top);
  std::string root = top + "/physfs";
  int quiet = open("/dev/null", O_WRONLY);
  ASSERT_EQ(run_program({"tar", "-xzf", snapshot, "-C", top}, quiet).exit_status, 0);
  ASSERT_EQ(run_program({"cmake", "-S", root, "-B", root + "/b", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"}, quiet).exit_status,
            0);
  captured run = run_capturing({"sh", "-c", "cd \"$0\" && exec \"$@\"", root, CALLGRAPH_REPORT_PATH,
                                "--compile-commands", "b/compile_commands.json", "--doxyfile", "docs/Doxyfile", "--out",
                                top + "/out", "--advise"});
  ASSERT_EQ(run.result.exit_status, 1) << run.result.standard_error << run.standard_output;
  std::string said = unwrapped(run.standard_output);
  EXPECT_EQ(said.rfind("Nothing of your graphs could be judged: your Doxyfile gives the generator declarations only; "
                       "call graphs need the files that define them.\n",
                       0),
            0u)
      << said;
  EXPECT_NE(said.find("INPUT += the 3 compiled sources that define them (--advise measures it)."), std::string::npos);
  EXPECT_NE(said.find("\n  helps    doxyfile+INPUT: score "), std::string::npos) << said;
  std::string advised = file_contents(top + "/out/Doxyfile.advised");
  for (const char* line : {"\nINPUT += src/physfs.c\n", "\nEXTRACT_ALL = YES\n", "\nCALL_GRAPH = YES\n"})
    EXPECT_NE(advised.find(line), std::string::npos) << line;
  write_file(root + "/Doxyfile.advised", advised + "OUTPUT_DIRECTORY = " + top + "/docs\nGENERATE_LATEX = NO\n");
  ASSERT_EQ(run_program({"sh", "-c", "cd '" + root + "' && doxygen Doxyfile.advised"}, quiet).exit_status, 0);
  std::size_t call_graphs = 0;
  for (const auto& entry : fs::directory_iterator(top + "/docs/html"))
    call_graphs += entry.path().filename().string().ends_with("_cgraph.map");
  EXPECT_GT(call_graphs, 20u);
  close(quiet);
  fs::remove_all(top);
}

}  // namespace
