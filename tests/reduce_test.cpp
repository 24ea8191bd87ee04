// callgraph_report --reduce: the faults an audit finds in a project a few hundred lines long, each
// cut by C-Vise to an example that reproduces; and the check its test script runs, which refuses
// a cut that loses the fault.
#include <fcntl.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "readers/file_text.h"
#include "runs/unit_sources.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace test_support;

bool tools_installed() { return on_path("doxygen") && on_path("dot") && on_path("cvise"); }

// A fixture as a project of its own, its one unit `unit` in its compile database.
std::string project_in(const std::string& top, const std::string& fixture = ZIB_REDUCE_FIXTURE,
                       const std::vector<std::string>& files = {"box.h", "box.cpp", "export.h", "wide.h"},
                       const std::string& unit = "box.cpp") {
  fs::remove_all(top);
  fs::create_directories(top + "/project/src");
  for (const std::string& file : files) fs::copy_file(fixture + "/" + file, top + "/project/src/" + file);
  write_file(top + "/project/compile_commands.json",
             "[{\"directory\": \"" + top + "/project\", \"file\": \"src/" + unit + "\", \"arguments\": "
             "[\"g++\", \"-std=c++17\", \"-I\", \"src\", \"-c\", \"src/" + unit + "\"]}]\n");
  return top + "/project";
}

// The exit status of the reduction's check of `check_json`, run in `folder` as C-Vise runs it.
int checked_in(const std::string& folder, const std::string& check_json) {
  std::string command = "cd '" + folder + "' && '" CALLGRAPH_REPORT_PATH "' --reduce-check '" + check_json + "'";
  return run_program({"sh", "-c", command}, open("/dev/null", O_WRONLY)).exit_status;
}

TEST(Reduce, EachFaultOfTheAuditIsCutToAnExampleThatReproduces) {
  if (!tools_installed()) GTEST_SKIP() << "doxygen, graphviz or C-Vise (cvise) is not installed";
  if (!std::string(ZIB_SANITIZED).empty())
    GTEST_SKIP() << "C-Vise runs the tool's check hundreds of times; sanitized, the checks are too "
                    "slow to cut the fixture within its time limit (the check itself is tested)";
  std::string top = temporary_path("reduce");
  std::string project = project_in(top);
  captured audit = run_capturing({CALLGRAPH_REPORT_PATH, "--compile-commands",
                                  project + "/compile_commands.json", "--source-root", project + "/src",
                                  "--out", top + "/out", "--only", "full"});
  ASSERT_EQ(audit.result.exit_status, 0) << audit.result.standard_error;
  captured reduced = run_capturing({CALLGRAPH_REPORT_PATH, "--reduce", "--from", top + "/out",
                                    "--limit", "3"});
  ASSERT_EQ(reduced.result.exit_status, 0) << reduced.result.standard_error << reduced.standard_output;
  std::vector<std::string> table = lines_of(file_contents(top + "/out/reproducers/full/reduced.tsv"));
  ASSERT_EQ(table.size(), 4u) << reduced.standard_output;
  EXPECT_EQ(table[0], "example\tverdict\tcause\tgraph\tcaller\tcallee\torigin\tlines_before\t"
                      "lines_after\tseconds\tcomplete\treproduced_by");
  std::vector<std::string> examples;
  for (std::size_t i = 1; i < table.size(); ++i) examples.push_back(words_of(table[i]).front());
  // The two faults of gather(), one example each: the variable taken for a function, and the
  // overload taken for the other; and the macro read as a function, which shows only where wide.h
  // is a file of its own, as it is kept.
  struct expected {
    std::string name, file, word;
  };
  const std::vector<expected> wanted = {{"invented-name-read-as-call-1", "box.cpp", "gather"},
                                        {"invented-no-function-2", "wide.h", "BOX_EXPORTS_BEGIN"},
                                        {"invented-overload-3", "box.cpp", "gather"}};
  ASSERT_EQ(examples.size(), wanted.size());
  for (std::size_t i = 0; i < wanted.size(); ++i) EXPECT_EQ(examples[i], wanted[i].name);
  for (const expected& e : wanted) {
    const std::string& name = e.name;
    SCOPED_TRACE(name);
    std::string example = top + "/out/reproducers/full/" + name;
    std::string sources;
    for (const fs::directory_entry& f : fs::recursive_directory_iterator(example))
      if (f.is_regular_file() && f.path().extension() != ".md" && f.path().filename() != "reproduce" &&
          f.path().filename() != "Doxyfile")
        sources += file_contents(f.path().string());
    EXPECT_LT(unit_sources::lines_of_code(sources), 20u) << sources;
    EXPECT_NE(file_contents(example + "/" + e.file).find(e.word), std::string::npos) << sources;
    std::string readme = file_contents(example + "/README.md");
    EXPECT_EQ(readme.find("the caller's header kept apart") != std::string::npos, e.file == "wide.h") << readme;
    EXPECT_NE(readme.find("## Where it came from"), std::string::npos) << readme;
    EXPECT_NE(readme.find("Cut by C-Vise from `box.cpp` of the project in " + project + "/src"),
              std::string::npos)
        << readme;
    EXPECT_NE(readme.find("lines of code, with the project's headers it reads, cut to"), std::string::npos);
    // The part-by-part cut before C-Vise took something away.
    EXPECT_NE(readme.find(" after the declarations, scopes and bodies the fault does not need went"), std::string::npos)
        << readme;
    EXPECT_NE(readme.find("in the configuration `full`"), std::string::npos) << readme;
    EXPECT_NE(readme.find(": reproduces\n"), std::string::npos) << readme;
    EXPECT_TRUE(fs::exists(example + ".tar.gz"));
    // Its own script shows the fault: 0; with no generator it cannot run: 2.
    captured shows = run_capturing({"sh", example + "/reproduce"});
    EXPECT_EQ(shows.result.exit_status, 0) << shows.standard_output << shows.result.standard_error;
    captured cannot = run_capturing({"sh", example + "/reproduce"}, {"DOXYGEN=/nonexistent/doxygen"});
    EXPECT_EQ(cannot.result.exit_status, 2);
  }
  // Its Doxyfile holds what the fault needs and no more: undocumented, gather would have no
  // graph at all, and the source browser is none of the fault's.
  std::string doxyfile = file_contents(top + "/out/reproducers/full/" + examples[0] + "/Doxyfile");
  EXPECT_NE(doxyfile.find("EXTRACT_ALL = YES\n"), std::string::npos) << doxyfile;
  EXPECT_EQ(doxyfile.find("SOURCE_BROWSER"), std::string::npos) << doxyfile;
  fs::remove_all(top);
}

// A unity unit (shelf-all.cpp, two sources included as one unit): the fault of the second is
// cut from that source alone, compiled with the unit's options, not from the whole unit.
TEST(Reduce, AFaultOfAUnityUnitIsCutFromTheSourceThatHoldsIt) {
  if (!tools_installed()) GTEST_SKIP() << "doxygen, graphviz or C-Vise (cvise) is not installed";
  if (!std::string(ZIB_SANITIZED).empty()) GTEST_SKIP() << "C-Vise's checks are too slow sanitized";
  std::string top = temporary_path("reduce-unity");
  project_in(top, ZIB_UNITY_FIXTURE, {"shelf.h", "first.cpp", "second.cpp", "shelf-all.cpp"}, "shelf-all.cpp");
  captured audit = run_capturing({CALLGRAPH_REPORT_PATH, "--compile-commands", top + "/project/compile_commands.json",
                                  "--source-root", top + "/project/src", "--out", top + "/out", "--only", "full"});
  ASSERT_EQ(audit.result.exit_status, 0) << audit.result.standard_error;
  captured reduced = run_capturing({CALLGRAPH_REPORT_PATH, "--reduce", "--from", top + "/out", "--limit", "1",
                                    "--cause", "overload", "--time-limit", "60"});
  ASSERT_EQ(reduced.result.exit_status, 0) << reduced.result.standard_error << reduced.standard_output;
  std::string example = top + "/out/reproducers/full/invented-overload-1";
  std::vector<std::string> files;
  for (const fs::directory_entry& f : fs::directory_iterator(example))
    if (f.path().extension() == ".cpp" || f.path().extension() == ".h") files.push_back(f.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"second.cpp"});
  EXPECT_NE(file_contents(example + "/second.cpp").find("second_total"), std::string::npos);
  std::string readme = file_contents(example + "/README.md");
  EXPECT_NE(readme.find("Cut by C-Vise from `second.cpp` of the project in " + top +
                        "/project/src (a source that `shelf-all.cpp` includes, compiled alone with its options)"),
            std::string::npos)
      << readme;
  captured shows = run_capturing({"sh", example + "/reproduce"});
  EXPECT_EQ(shows.result.exit_status, 0) << shows.standard_output << shows.result.standard_error;
  fs::remove_all(top);
}

// The check the reduction's test script runs refuses a cut that loses the fault: with a
// stand-in generator that draws the fault only while a marker line is there, the check holds
// with the line and fails without it, or where the cut no longer compiles; whether GCC's front
// end runs first or the truth's compile starts at once and the generator after it.
TEST(Reduce, ACutThatLosesTheFaultIsRefused) {
  if (!on_path("doxygen") || !on_path("dot")) GTEST_SKIP() << "doxygen or graphviz is not installed";
  std::string top = temporary_path("reduce_check");
  fs::remove_all(top);
  fs::create_directories(top + "/cut");
  const std::string source =
      "struct Box { int get(); };\nint Box::get() { return 1; }\n"
      "int gather(Box& b) {\n  int spread = b.get();\n  return spread;  // marker\n}\n"
      "int spread(int n) { return n; }\n";
  // The real generator, but where the marker line is gone its graphs lose every edge.
  write_file(top + "/stand-in",
             "#!/bin/sh\nin=$(sed -n 's/^INPUT = //p' \"$1\")\ndoxygen \"$@\" || exit\n"
             "grep -q marker \"$in\" && exit 0\nout=$(sed -n 's/^OUTPUT_DIRECTORY = //p' \"$1\")\n"
             "sed -i '/->/d' \"$out\"/html/*graph.dot\n");
  fs::permissions(top + "/stand-in", fs::perms::owner_all);
  auto check = [&](const std::string& cut) {
    write_file(top + "/cut/box.cpp", cut);
    return checked_in(top + "/cut", top + "/check.json");
  };
  std::string unmarked = source.substr(0, source.find("  // marker")) + "\n}\n" +
                         source.substr(source.find("int spread(int n)"));
  for (const char* front_end_first : {"true", "false"}) {
    SCOPED_TRACE(std::string("the front end first: ") + front_end_first);
    write_file(top + "/check.json",
               "{\"file\": \"box.cpp\", \"compiler\": [\"g++\", \"-std=c++17\"], \"doxygen\": \"" + top +
                   "/stand-in\", \"settings\": {\"EXTRACT_ALL\": \"YES\", \"HAVE_DOT\": \"YES\", "
                   "\"CALL_GRAPH\": \"YES\", \"CALLER_GRAPH\": \"YES\", \"DOT_CLEANUP\": \"NO\", "
                   "\"GENERATE_XML\": \"YES\", \"GENERATE_LATEX\": \"NO\", \"QUIET\": \"YES\"}, "
                   "\"graph\": \"call\", \"caller\": \"gather\", \"callee\": \"spread\", "
                   "\"verdict\": \"invented\", \"cause\": \"a name read as a call (a variable, member, "
                   "parameter or macro)\", \"front_end_first\": " + front_end_first + "}\n");
    EXPECT_EQ(check(source), 0) << "the fault shows while the marker is there";
    EXPECT_EQ(check(unmarked), 1) << "a cut without it loses the fault, and is refused";
    EXPECT_EQ(check(source + "int broken = ;\n"), 1) << "a cut that does not compile is refused";
  }
  fs::remove_all(top);
}

// Files kept apart are checked where the project has them: from the one folder C-Vise cuts them
// in, each by its name there, and from an example's own tree. A cut that took a file away is
// refused: the unit no longer compiles.
TEST(Reduce, FilesApartAreCheckedWhereTheProjectHasThem) {
  if (!on_path("doxygen") || !on_path("dot")) GTEST_SKIP() << "doxygen or graphviz is not installed";
  std::string top = temporary_path("reduce_apart");
  fs::remove_all(top);
  fs::create_directories(top + "/cut");
  const std::string unit =
      "#define BOX_EXPORTS_BEGIN(warnings)\nstruct Box {\n  static int made();\n};\n"
      "int Box::made() { return 1; }\n#include \"p/wide.h\"\n";
  const std::string header =
      "BOX_EXPORTS_BEGIN(BOX_WARNINGS) namespace sizes {\ninline int dozens() { return Box::made() * 12; }\n}\n";
  write_file(top + "/check.json",
             "{\"file\": \"box.cpp\", \"tree\": {\"box.cpp\": \"src/box.cpp\", \"p-wide.h\": "
             "\"include/p/wide.h\"}, \"compiler\": [\"g++\", \"-std=c++17\", \"-Iinclude\"], \"doxygen\": "
             "\"doxygen\", \"settings\": {\"EXTRACT_ALL\": \"YES\", \"HAVE_DOT\": \"YES\", \"CALL_GRAPH\": "
             "\"YES\", \"CALLER_GRAPH\": \"YES\", \"DOT_CLEANUP\": \"NO\", \"GENERATE_XML\": \"YES\", "
             "\"GENERATE_LATEX\": \"NO\", \"QUIET\": \"YES\"}, \"graph\": \"call\", \"caller\": "
             "\"BOX_EXPORTS_BEGIN\", \"callee\": \"Box::made\", \"verdict\": \"invented\", \"cause\": "
             "\"a name that is no function\"}\n");
  auto check = [&](const std::string& folder) { return checked_in(folder, top + "/check.json"); };
  write_file(top + "/cut/box.cpp", unit);
  write_file(top + "/cut/p-wide.h", header);
  fs::create_directories(top + "/example/src");
  fs::create_directories(top + "/example/include/p");
  write_file(top + "/example/src/box.cpp", unit);
  write_file(top + "/example/include/p/wide.h", header);
  EXPECT_EQ(check(top + "/cut"), 0) << "the files by their names in one folder";
  EXPECT_EQ(check(top + "/example"), 0) << "the files in their tree";
  fs::remove(top + "/cut/p-wide.h");
  EXPECT_EQ(check(top + "/cut"), 1) << "the header gone";
  fs::remove_all(top);
}

// A name the reduction reads from an audit's files becomes a folder it writes into and empties, or
// a file it lays out: one planted to lead out of the folder is refused before anything is touched.
TEST(Reduce, ANameThatLeadsOutOfTheFolderIsRefused) {
  std::string top = temporary_path("reduce_planted");
  fs::remove_all(top);
  fs::create_directories(top + "/audit/truth");
  fs::create_directories(top + "/outside");
  write_file(top + "/outside/kept", "not the tool's\n");
  write_file(top + "/audit/edges.tsv",
             "configuration\tgraph\tcaller\tcallee\tverdict\tcall_site\tcause\n"
             "../outside\tcall\tf\tg\tinvented\t\ta name read as a call (a variable, member, parameter or macro)\n");
  write_file(top + "/f.cpp", "void g() {}\nvoid f() { g(); }\n");
  write_file(top + "/audit/truth/compile_commands.json",
             "[{\"directory\": \"" + top + "\", \"file\": \"f.cpp\", \"arguments\": [\"g++\", \"-c\", \"f.cpp\"]}]\n");
  write_file(top + "/audit/truth/source-root", top + "\n");
  if (on_path("cvise") && on_path("doxygen") && on_path("dot")) {
    captured r = run_capturing({CALLGRAPH_REPORT_PATH, "--reduce", "--from", top + "/audit"});
    EXPECT_EQ(r.result.exit_status, 2) << r.result.standard_error;
    EXPECT_NE(r.result.standard_error.find("configuration ../outside of " + top +
                                           "/audit/edges.tsv is no plain name"),
              std::string::npos)
        << r.result.standard_error;
    EXPECT_EQ(file_contents(top + "/outside/kept"), "not the tool's\n");
  }

  const char* planted[][2] = {{"../box.cpp", "{}"},
                              {"box.cpp", "{\"box.cpp\": \"../../escape.cpp\"}"},
                              {"box.cpp", "{\"box.cpp\": \"/tmp/escape.cpp\"}"},
                              {"box.cpp", "{\"../box.cpp\": \"src/box.cpp\"}"}};
  for (const auto& [file, tree] : planted) {
    SCOPED_TRACE(std::string(file) + " " + tree);
    write_file(top + "/check.json", std::string("{\"file\": \"") + file +
                                        "\", \"compiler\": [\"g++\"], \"doxygen\": \"doxygen\", \"settings\": {}, "
                                        "\"graph\": \"call\", \"caller\": \"f\", \"callee\": \"g\", "
                                        "\"verdict\": \"invented\", \"cause\": \"\", \"tree\": " +
                                        tree + "}\n");
    captured r = run_capturing({CALLGRAPH_REPORT_PATH, "--reduce-check", top + "/check.json"});
    EXPECT_EQ(r.result.exit_status, 2);
    EXPECT_EQ(r.result.standard_error, "callgraph_report: " + top + "/check.json: not a reduction's check\n");
  }
  fs::remove_all(top);
}

}  // namespace
