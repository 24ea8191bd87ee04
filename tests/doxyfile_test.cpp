// callgraph_report --doxyfile as a user runs it on their own project: their configuration judged
// as it is, nothing written into their tree, and --advise's changes measured and written into a
// Doxyfile the generator runs as it is.
#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace test_support;

bool generator_installed() { return on_path("doxygen") && on_path("dot"); }

// Every file under `root` with its bytes.
std::map<std::string, std::string> tree_of(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    files[entry.path().string()] = entry.is_regular_file() ? file_contents(entry.path().string()) : "/";
  return files;
}

// A project whose functions carry no documentation comment: the user's Doxyfile, with its own
// relative INPUT, OUTPUT_DIRECTORY and warnings file, draws no graph until EXTRACT_ALL.
struct user_project {
  std::string top = temporary_path("doxyfile_mode");
  std::string project = top + "/project";
  user_project() {
    fs::remove_all(top);
    fs::create_directories(project + "/src");
    fs::create_directories(project + "/build");
    write_file(project + "/src/box.h",
               "#pragma once\nstruct Box {\n  int get() const;\n  int get();\n  int value() const;\n};\n"
               "int top();\n");
    write_file(project + "/src/box.cpp",
               "#include \"box.h\"\n"
               "static int helper(int v) { return v + 1; }\n"
               "int Box::get() const { return value(); }\n"
               "int Box::get() { return helper(1); }\n"
               "int Box::value() const { return 3; }\n"
               "int top() {\n  Box b;\n  const Box& c = b;\n  return c.get() + b.get();\n}\n");
    write_file(project + "/build/compile_commands.json",
               "[{\"directory\": \"" + project + "/build\", \"file\": \"" + project +
                   "/src/box.cpp\", \"arguments\": [\"g++\", \"-std=c++17\", \"-I" + project +
                   "/src\", \"-c\", \"" + project + "/src/box.cpp\"]}]\n");
    write_file(project + "/Doxyfile",
               "PROJECT_NAME = box\nINPUT = src\nOUTPUT_DIRECTORY = docs\nHAVE_DOT = YES\n"
               "CALL_GRAPH = YES\nGENERATE_LATEX = NO\nWARN_LOGFILE = warnings.txt\n");
  }
  ~user_project() { fs::remove_all(top); }
};

// callgraph_report run in `folder`, as a user runs it from their project's root.
captured report_in(const std::string& folder, const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {"sh", "-c", "cd \"$0\" && exec \"$@\"", folder,
                                      CALLGRAPH_REPORT_PATH};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return run_capturing(command);
}

TEST(Doxyfile, TheUsersConfigurationJudgedAsItIsAndTheAdviceMeasured) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  user_project p;
  std::map<std::string, std::string> before = tree_of(p.project);
  captured run = report_in(p.project, {"--compile-commands", "build/compile_commands.json",
                                       "--doxyfile", "Doxyfile", "--out", p.top + "/out",
                                       "--advise", "--jobs", "4"});
  // Its own graphs judge nothing: status 1, as the next test shows.
  ASSERT_EQ(run.result.exit_status, 1) << run.result.standard_error << run.standard_output;
  EXPECT_EQ(tree_of(p.project), before) << "nothing is written into the user's tree";

  // The user's graphs come first; then the advice, best first.
  EXPECT_NE(run.standard_output.find("\nyour call graphs: precision -, recall -; 0 drawn of 4 true calls"),
            std::string::npos)
      << run.standard_output;
  EXPECT_NE(run.standard_output.find("\n  helps    doxyfile+EXTRACT_ALL=YES: score "), std::string::npos)
      << run.standard_output;
  EXPECT_NE(run.standard_output.find("  CALLER_GRAPH = YES (yours: NO): the caller graphs are judged\n"),
            std::string::npos);
  for (const std::string& line : lines_of(run.standard_output)) EXPECT_LE(line.size(), 100u) << line;

  std::vector<std::string> summary = lines_of(file_contents(p.top + "/out/summary.tsv"));
  ASSERT_GE(summary.size(), 3u);
  EXPECT_EQ(summary[1].substr(0, 16), "doxyfile\tcall\t5\t");
  std::vector<std::string> advice = lines_of(file_contents(p.top + "/out/advice.tsv"));
  ASSERT_GE(advice.size(), 5u);
  EXPECT_EQ(advice[0], "configuration\tchanges\tgraph\tprecision\trecall\tinvented\tmissed\tseconds");
  EXPECT_EQ(advice[1].substr(0, 15), "doxyfile\t\tcall\t");
  EXPECT_EQ(advice[3].substr(0, 48), "doxyfile+EXTRACT_ALL=YES\tEXTRACT_ALL=YES\tcall\t1.");
  std::string page = file_contents(p.top + "/out/index.html");
  EXPECT_LT(page.find("Your configuration"), page.find("<h2>Summary</h2>"));
  EXPECT_NE(page.find("DOT_CLEANUP = NO (yours: YES)"), std::string::npos);
  // The user asked for no XML: the audit's needs no listing of the sources.
  EXPECT_NE(page.find("XML_PROGRAMLISTING = NO (yours: YES)"), std::string::npos);

  // Doxyfile.advised is the user's file with the changes that helped after it: the generator,
  // run on it where the user runs it, draws graphs the user's own file did not.
  std::string advised = file_contents(p.top + "/out/Doxyfile.advised");
  std::string original = file_contents(p.project + "/Doxyfile");
  EXPECT_EQ(advised.substr(0, original.size()), original);
  EXPECT_NE(advised.find("\nEXTRACT_ALL = YES\n"), std::string::npos) << advised;
  std::string copy = p.top + "/copy";
  fs::copy(p.project, copy, fs::copy_options::recursive);
  write_file(copy + "/Doxyfile", advised);
  outcome generated = run_program({"sh", "-c", "cd '" + copy + "' && doxygen Doxyfile"},
                                  open("/dev/null", O_WRONLY));
  ASSERT_EQ(generated.exit_status, 0) << generated.standard_error;
  bool call_graph = false;
  for (const auto& entry : fs::directory_iterator(copy + "/docs/html"))
    call_graph |= entry.path().filename().string().find("_cgraph.") != std::string::npos;
  EXPECT_TRUE(call_graph);
}

}  // namespace

// A small project with its documentation comments, two of its files of one base name, judged
// under each way a Doxyfile names files and lays out its output: each gives the verdicts of the
// plain one, read where the generator put its output and named as it named the files.
struct documented_project {
  std::string top = temporary_path("doxyfile_shapes");
  std::string project = top + "/project";
  documented_project() {
    fs::remove_all(top);
    for (const char* folder : {"/src/a", "/src/b", "/build"}) fs::create_directories(project + folder);
    write_file(project + "/src/shapes.h",
               "#pragma once\n/// A shape.\nclass Base {\n public:\n  /// Its size.\n  virtual int size();\n"
               "  /// A help.\n  int help();\n};\n/// A square.\nclass Square : public Base {\n public:\n"
               "  /// Its size.\n  int size() override;\n};\n/// Sizes a shape.\nint measure(Base& b);\n");
    write_file(project + "/src/shapes.cpp",
               "#include \"shapes.h\"\nint Base::help() { return 1; }\nint Base::size() { return help(); }\n"
               "int Square::size() { return help() + Base::size(); }\n"
               "int measure(Base& b) { int size = 2; return b.size() + size; }\n");
    for (const char* part : {"a", "b"})
      write_file(project + "/src/" + part + "/util.cpp",
                 std::string("/// A helper of ") + part + ".\nint helper_" + part +
                     "() { return 1; }\n/// Uses it.\nint use_" + part + "() { return helper_" + part +
                     "(); }\n");
    std::string entries;
    for (const char* unit : {"shapes.cpp", "a/util.cpp", "b/util.cpp"})
      entries += std::string(entries.empty() ? "" : ",\n") + "{\"directory\": \"" + project +
                 "/build\", \"file\": \"" + project + "/src/" + unit +
                 "\", \"arguments\": [\"g++\", \"-std=c++17\", \"-c\", \"" + project + "/src/" + unit + "\"]}";
    write_file(project + "/build/compile_commands.json", "[" + entries + "]\n");
  }
  ~documented_project() { fs::remove_all(top); }

  static std::string base() {
    return "PROJECT_NAME = shapes\nINPUT = src\nRECURSIVE = YES\nEXTRACT_ALL = YES\nHAVE_DOT = YES\n"
           "CALL_GRAPH = YES\nCALLER_GRAPH = YES\nGENERATE_LATEX = NO\n";
  }

  // The audit of the project with `doxyfile` as its Doxyfile, from its root.
  captured judged(const std::string& name, const std::string& doxyfile) const {
    write_file(project + "/Doxyfile", doxyfile);
    return report_in(project, {"--compile-commands", "build/compile_commands.json", "--doxyfile",
                               "Doxyfile", "--out", top + "/" + name, "--jobs", "2"});
  }
};

TEST(Doxyfile, EachWayOfNamingFilesAndLayingOutTheOutputGivesTheSameVerdicts) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  documented_project p;
  captured plain = p.judged("plain", documented_project::base());
  ASSERT_EQ(plain.result.exit_status, 0) << plain.result.standard_error << plain.standard_output;
  std::string edges = file_contents(p.top + "/plain/edges.tsv");
  std::string summary = file_contents(p.top + "/plain/summary.tsv");
  ASSERT_NE(edges.find("doxyfile\tcall\tuse_a\thelper_a\tdrawn\ta/util.cpp:4\t"), std::string::npos) << edges;
  ASSERT_NE(edges.find("doxyfile\tcall\tSquare::size\tBase::help\tdrawn\t"), std::string::npos) << edges;

  write_file(p.project + "/common.cfg", documented_project::base());
  struct shape {
    const char* name;
    std::string doxyfile;
    std::string said = "";  // on the terminal, where the shape is one to say
  } shapes[] = {
      {"a listed STRIP_FROM_PATH", documented_project::base() + "STRIP_FROM_PATH = " + p.project + "/src\n"},
      {"a relative STRIP_FROM_PATH", documented_project::base() + "STRIP_FROM_PATH = src\n"},
      {"STRIP_FROM_INC_PATH", documented_project::base() + "STRIP_FROM_INC_PATH = src\n"},
      {"an absolute INPUT", documented_project::base() + "INPUT = " + p.project + "/src\n"},
      {"FULL_PATH_NAMES = NO", documented_project::base() + "FULL_PATH_NAMES = NO\n"},
      {"CREATE_SUBDIRS", documented_project::base() + "CREATE_SUBDIRS = YES\n"},
      {"SHORT_NAMES", documented_project::base() + "SHORT_NAMES = YES\n"},
      {"png", documented_project::base() + "DOT_IMAGE_FORMAT = png\n"},
      {"svg", documented_project::base() + "DOT_IMAGE_FORMAT = svg\nINTERACTIVE_SVG = YES\n"},
      {"DOT_MULTI_TARGETS", documented_project::base() + "DOT_MULTI_TARGETS = YES\n"},
      {"other output folders",
       documented_project::base() + "HTML_OUTPUT = site\nXML_OUTPUT = machine\nGENERATE_XML = YES\n"
                                    "HTML_FILE_EXTENSION = .xhtml\n"},
      {"SEPARATE_MEMBER_PAGES", documented_project::base() + "SEPARATE_MEMBER_PAGES = YES\n"},
      {"INLINE_INHERITED_MEMB", documented_project::base() + "INLINE_INHERITED_MEMB = YES\n"},
      {"GENERATE_HTMLHELP", documented_project::base() + "GENERATE_HTMLHELP = YES\n"},
      {"an @INCLUDE", "@INCLUDE = common.cfg\nPROJECT_NAME = included\n"},
      {"an INPUT_FILTER that keeps the lines", documented_project::base() + "INPUT_FILTER = cat\n"},
      {"an INPUT_FILTER that adds a line",
       documented_project::base() + "INPUT_FILTER = \"sed 1i//filtered\"\nFILTER_SOURCE_FILES = YES\n",
       "doxyfile: the input filter changed the lines of 3 files the generator read, such as"},
  };
  for (const shape& s : shapes) {
    SCOPED_TRACE(s.name);
    captured run = p.judged("shape", s.doxyfile);
    EXPECT_EQ(run.result.exit_status, 0) << run.result.standard_error << run.standard_output;
    EXPECT_EQ(file_contents(p.top + "/shape/edges.tsv"), edges);
    EXPECT_EQ(file_contents(p.top + "/shape/summary.tsv"), summary);
    if (!s.said.empty()) {
      EXPECT_NE(run.standard_output.find(s.said), std::string::npos) << run.standard_output;
    }
  }
}

// Two files the generator names alike: said, with which, and the rest judged as before.
TEST(Doxyfile, TwoFilesUnderOneNameAreSaidAndTheRestJudged) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  documented_project p;
  captured run = p.judged("shared", documented_project::base() + "STRIP_FROM_PATH = src/a src/b\n");
  EXPECT_EQ(run.result.exit_status, 0) << run.result.standard_error << run.standard_output;
  std::string edges = file_contents(p.top + "/shared/edges.tsv");
  EXPECT_NE(run.standard_output.find("doxyfile: the generator names a/util.cpp, b/util.cpp alike, "
                                     "\"util.cpp\": their functions"),
            std::string::npos)
      << run.standard_output;
  EXPECT_NE(edges.find("doxyfile\tcall\tuse_a\thelper_a\tno-graph\ta/util.cpp:4\tin a file whose name "
                       "the generator gives another file too\n"),
            std::string::npos)
      << edges;
  EXPECT_NE(edges.find("doxyfile\tcall\tSquare::size\tBase::help\tdrawn\t"), std::string::npos) << edges;
  EXPECT_EQ(edges.find("use_a\thelper_a\tdrawn"), std::string::npos) << edges;
}

// A Doxyfile that documents nothing the database calls: said first, with the likeliest reason,
// and status 1.
TEST(Doxyfile, ARunThatJudgesNothingSaysWhyFirstAndIsStatusOne) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  user_project p;
  captured run = report_in(p.project, {"--compile-commands", "build/compile_commands.json",
                                       "--doxyfile", "Doxyfile", "--out", p.top + "/out"});
  EXPECT_EQ(run.result.exit_status, 1) << run.result.standard_error << run.standard_output;
  EXPECT_EQ(run.standard_output.rfind("Nothing of your graphs could be judged: ", 0), 0u) << run.standard_output;
  EXPECT_NE(run.standard_output.find("The likeliest reason: the generator draws no call graph of 3 of "
                                     "the 3 functions of its input"),
            std::string::npos)
      << run.standard_output;
  EXPECT_NE(run.standard_output.find("EXTRACT_ALL = YES"), std::string::npos);
  std::string page = file_contents(p.top + "/out/index.html");
  EXPECT_LT(page.find("Nothing of your graphs could be judged"), page.find("<h2>Summary</h2>"));
}

// The generator's defaults are read from its own template: where this reader cannot read that,
// it cannot read the user's settings as the generator does either, and the audit stops there.
TEST(Doxyfile, AGeneratorTemplateThatCannotBeReadStopsTheAudit) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  user_project p;
  captured found = run_capturing({"sh", "-c", "command -v doxygen"});
  std::string doxygen = found.standard_output.substr(0, found.standard_output.find('\n'));
  fs::create_directories(p.top + "/bin");
  write_file(p.top + "/bin/doxygen", "#!/bin/sh\n[ \"$*\" = \"-s -g -\" ] && { echo 'a line of no setting'; exit 0; }\n"
                                     "exec " + doxygen + " \"$@\"\n");
  fs::permissions(p.top + "/bin/doxygen", fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  captured run = run_capturing({"sh", "-c", "cd \"$0\" && exec \"$@\"", p.project, CALLGRAPH_REPORT_PATH,
                                "--compile-commands", "build/compile_commands.json", "--doxyfile", "Doxyfile",
                                "--out", p.top + "/out"},
                               {"PATH=" + p.top + "/bin:" + (path ? path : "")});
  EXPECT_EQ(run.result.exit_status, 2) << run.standard_output;
  EXPECT_EQ(run.result.standard_error,
            "callgraph_report: the generator's own template, as it prints it, line 1: no NAME = VALUE\n");
}

// summary.json says what summary.tsv says, for machines; --fail-under ends with status 3 where
// a figure of the user's graphs is below it, and says which first, and by how much.
TEST(Doxyfile, TheSummaryForMachinesAgreesWithTheTableAndTheGateSaysWhatFellShort) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  user_project p;
  write_file(p.project + "/Doxyfile", file_contents(p.project + "/Doxyfile") + "EXTRACT_ALL = YES\nCALLER_GRAPH = YES\n");
  auto judged = [&](const std::vector<std::string>& more) {
    std::vector<std::string> arguments = {"--compile-commands", "build/compile_commands.json", "--doxyfile",
                                          "Doxyfile", "--out", p.top + "/gate", "--jobs", "2"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return report_in(p.project, arguments);
  };
  captured passed = judged({});
  ASSERT_EQ(passed.result.exit_status, 0) << passed.result.standard_error << passed.standard_output;
  nlohmann::json summary = nlohmann::json::parse(file_contents(p.top + "/gate/summary.json"));
  EXPECT_EQ(summary["schema_version"], 1);
  std::vector<std::string> rows = lines_of(file_contents(p.top + "/gate/summary.tsv"));
  ASSERT_EQ(rows.size(), 3u);
  double lowest = 1;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    std::vector<std::string> f;
    std::istringstream fields(rows[i]);
    for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
    ASSERT_EQ(f.size(), 12u) << rows[i];
    ASSERT_EQ(summary["configurations"][0]["name"], f[0]);
    const nlohmann::json& graph = summary["configurations"][0]["graphs"][f[1]];
    const char* counts[] = {"functions", "graphs", "drawn", "missed", "no_graph", "reference", "invented", "not_judged"};
    for (std::size_t c = 0; c < std::size(counts); ++c) EXPECT_EQ(graph[counts[c]], std::stoul(f[2 + c])) << counts[c];
    for (auto [name, at] : {std::pair{"precision", 10}, std::pair{"recall", 11}}) {
      double value = std::stod(f[static_cast<std::size_t>(at)]);
      EXPECT_DOUBLE_EQ(graph[name].get<double>(), value);
      lowest = std::min(lowest, value);
    }
  }
  EXPECT_EQ(summary["yours"]["configuration"], "doxyfile");

  char figure[16];
  std::snprintf(figure, sizeof figure, "%.3f", lowest);
  EXPECT_EQ(judged({"--fail-under", figure}).result.exit_status, 0);
  ASSERT_LT(lowest + 0.05, 1.0);
  std::snprintf(figure, sizeof figure, "%.3f", lowest + 0.05);
  captured failed = judged({"--fail-under", figure});
  EXPECT_EQ(failed.result.exit_status, 3) << failed.standard_output;
  EXPECT_EQ(failed.standard_output.rfind(std::string("Below --fail-under ") + figure + ": your ", 0), 0u)
      << failed.standard_output;
  EXPECT_NE(failed.standard_output.find(" (0.050 short)"), std::string::npos) << failed.standard_output;
  nlohmann::json gated = nlohmann::json::parse(file_contents(p.top + "/gate/summary.json"));
  EXPECT_FALSE(gated["yours"]["fail_under"]["fell_short"].empty());
}

// A second audit of an unchanged project compiles no unit again, and writes the same verdicts;
// a changed header is compiled again in the units that read it, and only there.
TEST(Doxyfile, EachUnitsTruthIsKeptWhileWhatItReadIsUnchanged) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  documented_project p;
  captured first = p.judged("out", documented_project::base());
  ASSERT_EQ(first.result.exit_status, 0) << first.result.standard_error << first.standard_output;
  EXPECT_NE(first.standard_output.find(", 1 runs; 3 units of the truth; "), std::string::npos)
      << first.standard_output;
  std::string edges = file_contents(p.top + "/out/edges.tsv");

  captured again = p.judged("out", documented_project::base());
  ASSERT_EQ(again.result.exit_status, 0) << again.result.standard_error;
  EXPECT_NE(again.standard_output.find("3 units of the truth (3 of them read from the cache, not "
                                       "compiled again)"),
            std::string::npos)
      << again.standard_output;
  EXPECT_EQ(file_contents(p.top + "/out/edges.tsv"), edges);

  // One more line atop the header moves what shapes.cpp defines; the helpers' units are as they were.
  write_file(p.project + "/src/shapes.h", "// moved\n" + file_contents(p.project + "/src/shapes.h"));
  captured changed = p.judged("out", documented_project::base());
  ASSERT_EQ(changed.result.exit_status, 0) << changed.result.standard_error;
  EXPECT_NE(changed.standard_output.find("3 units of the truth (2 of them read from the cache"),
            std::string::npos)
      << changed.standard_output;
  EXPECT_EQ(file_contents(p.top + "/out/edges.tsv"), edges) << "the calls are where they were";

  // A cache folder that holds someone else's files is refused.
  fs::create_directories(p.top + "/theirs");
  write_file(p.top + "/theirs/notes.txt", "mine\n");
  captured refused = report_in(p.project, {"--compile-commands", "build/compile_commands.json",
                                           "--doxyfile", "Doxyfile", "--out", p.top + "/other",
                                           "--cache", p.top + "/theirs"});
  EXPECT_EQ(refused.result.exit_status, 2);
  EXPECT_EQ(refused.result.standard_error,
            "callgraph_report: --cache " + p.top + "/theirs holds files this tool did not write: give "
            "an empty or a new folder\n");
  EXPECT_EQ(file_contents(p.top + "/theirs/notes.txt"), "mine\n");
}

// A library that ships an amalgamated copy of itself beside its sources: the generator reads
// both, no unit compiles the copy. Its functions are the compiled ones; the edges left unjudged
// in it are said to be there, with the remedy, which --advise measures.
TEST(Doxyfile, AnAmalgamatedCopyIsTheSameLibraryAndIsAdvisedOutOfTheInput) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  documented_project p;
  fs::create_directories(p.project + "/single");
  write_file(p.project + "/single/shapes_all.cpp",
             "// shapes.h and shapes.cpp in one file\n" + file_contents(p.project + "/src/shapes.h") +
                 file_contents(p.project + "/src/shapes.cpp").substr(std::string("#include \"shapes.h\"\n").size()) +
                 "/// The copy's own glue.\nint glue(Base& b) { return b.help(); }\n");
  std::string doxyfile = documented_project::base() + "INPUT = src single\n";
  write_file(p.project + "/Doxyfile", doxyfile);
  captured advised = report_in(p.project, {"--compile-commands", "build/compile_commands.json", "--doxyfile",
                                           "Doxyfile", "--out", p.top + "/advised", "--advise"});
  ASSERT_EQ(advised.result.exit_status, 0) << advised.result.standard_error << advised.standard_output;
  // The terminal's lines wrapped at 100 columns, joined again.
  std::string said;
  for (const std::string& word : words_of(advised.standard_output)) said += (said.empty() ? "" : " ") + word;
  EXPECT_NE(said.find("most of these are in files no unit of the database"), std::string::npos) << said;
  EXPECT_NE(said.find(p.project + "/single/ (2): leave them out of the generator's input (EXCLUDE)"),
            std::string::npos)
      << said;
  std::string table = file_contents(p.top + "/advised/advice.tsv");
  EXPECT_NE(table.find("doxyfile+EXCLUDE\tEXCLUDE+=single\tcall\t"), std::string::npos) << table;
  std::string page = file_contents(p.top + "/advised/index.html");
  EXPECT_NE(page.find("documented again in a copy no unit compiles"), std::string::npos);
}

// Calls no graph shows, each under a cause that names its remedy: a function in an #if on a
// macro the build defines, which the generator's preprocessor leaves out (--advise measures it
// predefined as the compiler defines it), and a friend defined in its class.
TEST(Doxyfile, WhatNoGraphShowsIsFiledUnderItsRemedy) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  std::string top = temporary_path("doxyfile_remedies");
  fs::remove_all(top);
  fs::create_directories(top + "/src");
  fs::create_directories(top + "/build");
  write_file(top + "/src/f.cpp",
             "/// A helper.\nint helper() { return 1; }\n"
             "/// A value.\nstruct A {\n  int v;\n  /// Its helper.\n  friend int touch(A& a) { return helper() + a.v; }\n};\n"
             "/// Uses it.\nint user() { A a{1}; return touch(a); }\n"
             "#ifdef BUILD_FEATURE\n/// Only with the feature.\nint featured() { return helper(); }\n#endif\n");
  write_file(top + "/build/compile_commands.json",
             "[{\"directory\": \"" + top + "/build\", \"file\": \"" + top + "/src/f.cpp\", \"arguments\": "
             "[\"g++\", \"-DBUILD_FEATURE\", \"-c\", \"" + top + "/src/f.cpp\"]}]\n");
  write_file(top + "/Doxyfile", "INPUT = src\nEXTRACT_ALL = YES\nHAVE_DOT = YES\nCALL_GRAPH = YES\n"
                                "CALLER_GRAPH = YES\nGENERATE_LATEX = NO\n");
  captured run = report_in(top, {"--compile-commands", "build/compile_commands.json", "--doxyfile",
                                 "Doxyfile", "--out", top + "/out", "--advise"});
  ASSERT_LE(run.result.exit_status, 1) << run.result.standard_error << run.standard_output;
  std::string edges = file_contents(top + "/out/edges.tsv");
  for (const char* edge :
       {"doxyfile\tcall\tfeatured\thelper\tno-graph\tf.cpp:13\tcode the generator's preprocessor leaves out "
        "(an #if on a macro the build defines)\n",
        "doxyfile\tcall\ttouch\thelper\tno-graph\tf.cpp:7\ta friend defined in its class, which the "
        "generator gives no graph\n"})
    EXPECT_NE(edges.find(edge), std::string::npos) << edge << edges;
  std::string advice = file_contents(top + "/out/advice.tsv");
  EXPECT_NE(advice.find("doxyfile+PREDEFINED=build\tPREDEFINED+=BUILD_FEATURE=1\tcall\t"), std::string::npos)
      << advice;
  fs::remove_all(top);
}
