// The tools audit end to end: each installed tool run on zib as the callgraph_tools target runs
// it, the verdicts on the calls the tools are known to get right and wrong, and what a tool that
// is not installed costs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "options.h"
#include "readers/file_text.h"
#include "runs/tool_runs.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace test_support;

std::vector<std::vector<std::string>> tsv(const std::string& path, std::string& header) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(file_text(path));
  std::getline(lines, header);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

// One tool's run on zib into a scratch folder of its own, removed when the test is done with it.
struct tool_run {
  captured run;
  std::vector<std::vector<std::string>> rows, edges;
  std::string header, edges_header, out;

  tool_run(const std::string& tool, const std::string& program);
  tool_run(const tool_run&) = delete;
  ~tool_run() { fs::remove_all(out); }

  // The verdict on caller -> callee in the tool's call graph of zib ("" where it has no edge).
  std::string verdict(const std::string& caller, const std::string& callee,
                      const std::string& graph = "call") const {
    for (const auto& e : edges)
      if (e.size() >= 6 && e[1] == "zib" && e[2] == graph && e[3] == caller && e[4] == callee)
        return e[5];
    return "";
  }
  const std::vector<std::string>* row(const std::string& subject, const std::string& graph) const {
    for (const auto& r : rows)
      if (r.size() >= 3 && r[1] == subject && r[2] == graph) return &r;
    return nullptr;
  }
};

tool_run::tool_run(const std::string& tool, const std::string& program) {
  tool_run& t = *this;
  t.out = temporary_path("tools_" + tool);
  std::vector<std::string> command = {CALLGRAPH_REPORT_PATH, "--tools", "--only", tool, "--name",
                                      "zib", "--compile-commands", ZIB_COMPILE_COMMANDS};
  if (!std::string(ZIB_WINDOWS_COMPILE_COMMANDS).empty())
    command.insert(command.end(), {"--compile-commands", ZIB_WINDOWS_COMPILE_COMMANDS});
  command.insert(command.end(), {"--source-root", ZIB_SOURCE_DIR "/src", "--program", program});
  if (!std::string(ZIB_PROFILED_PROGRAM).empty())
    command.insert(command.end(), {"--profiled-program", ZIB_PROFILED_PROGRAM});
  command.insert(command.end(), {"--out", t.out});
  t.run = run_capturing(command);
  t.rows = tsv(t.out + "/tools.tsv", t.header);
  t.edges = tsv(t.out + "/tools_edges.tsv", t.edges_header);
}

tool_run run_tool(const std::string& tool, const std::string& program = ZIB_PROGRAM) {
  return tool_run(tool, program);
}

// What every tool's run gives: status 0, the header, a row per kind of graph for the six calls
// and for all of src/ whose figures add up, and the picture.
void expect_complete(const tool_run& t, const std::string& tool, bool caller_graph = false) {
  EXPECT_EQ(t.run.result.exit_status, 0) << t.run.result.standard_error;
  EXPECT_EQ(t.header, "tool\tsubject\tgraph\tdrawn\tmissed\treference\tinvented\tprecision\trecall");
  EXPECT_EQ(t.edges_header, "tool\tsubject\tgraph\tcaller\tcallee\tverdict\twhere");
  for (const char* subject : {"zib-structure", "zib"})
    for (const char* graph : {"call", "caller"}) {
      const std::vector<std::string>* r = t.row(subject, graph);
      if (std::string(graph) == "caller" && !caller_graph) {
        EXPECT_EQ(r, nullptr) << tool << " has no caller graph";
        continue;
      }
      ASSERT_NE(r, nullptr) << subject << " " << graph;
      ASSERT_EQ(r->size(), 9u);
      EXPECT_EQ((*r)[0], tool);
      if (std::string(subject) == "zib-structure") {
        EXPECT_EQ(std::stoi((*r)[3]) + std::stoi((*r)[4]), 6) << "the six calls, drawn or missed";
      }
    }
  EXPECT_TRUE(fs::is_regular_file(t.out + "/" + tool + "/structure.svg"));
  EXPECT_NE(t.run.standard_output.find("tools.tsv"), std::string::npos);
}

TEST(ToolsAudit, CflowSeesMainAndNothingInsideZib) {
  if (!on_path("cflow")) GTEST_SKIP() << "cflow is not installed";
  tool_run t = run_tool("cflow");
  expect_complete(t, "cflow");
  EXPECT_EQ(t.verdict("main", "ZIB"), "drawn");
  EXPECT_EQ(t.verdict("main", "runtime::start"), "drawn");
  EXPECT_EQ(t.verdict("runtime::start", "platform::install_event_handling(void (*)(console_event)) "
                                        "[platform_posix.cpp]"),
            "missed");
  EXPECT_EQ(t.verdict("ZIB", "anonymous_namespace{upper.cpp}::UPPER_ROUTINE"), "missed");
  EXPECT_EQ((*t.row("zib-structure", "call"))[3], "0");
}

TEST(ToolsAudit, CscopeFindsZibsCallsButNoneOfUpperRoutines) {
  if (!on_path("cscope")) GTEST_SKIP() << "cscope is not installed";
  tool_run t = run_tool("cscope");
  expect_complete(t, "cscope", true);
  for (const char* graph : {"call", "caller"}) {
    EXPECT_EQ(t.verdict("ZIB", "anonymous_namespace{upper.cpp}::UPPER_ROUTINE", graph), "drawn");
    EXPECT_EQ(t.verdict("ZIB", "write_list_directed", graph), "drawn");
    EXPECT_EQ(t.verdict("anonymous_namespace{upper.cpp}::UPPER_ROUTINE", "LOWER::LOWER_ROUTINE", graph),
              "missed");
    EXPECT_EQ(t.verdict("LOWER::ANOTHERLEVEL2", "LOWER::LEVEL2INLOWER", graph), "missed");
  }
}

TEST(ToolsAudit, GlobalPlacesEachReferenceInItsFunction) {
  if (!on_path("global") || !on_path("gtags")) GTEST_SKIP() << "GNU Global is not installed";
  tool_run t = run_tool("global");
  expect_complete(t, "global");
  EXPECT_EQ((*t.row("zib-structure", "call"))[3], "6");
  // A local variable named like a function is a reference to it, as Global sees it.
  EXPECT_EQ(t.verdict("traceback_frames::anonymous_namespace{traceback_posix.cpp}::find_image",
                      "runtime::start"),
            "invented");
}

TEST(ToolsAudit, ClangListsEveryCallOfModuleLower) {
  if (!on_path("clang")) GTEST_SKIP() << "clang is not installed";
  tool_run t = run_tool("clang");
  expect_complete(t, "clang");
  EXPECT_EQ(t.verdict("LOWER::LOWER_ROUTINE", "LOWER::LEVEL2INLOWER"), "drawn");
  EXPECT_EQ(t.verdict("LOWER::LOWER_ROUTINE", "LOWER::ANOTHERLEVEL2"), "drawn");
  EXPECT_EQ(t.verdict("LOWER::ANOTHERLEVEL2", "LOWER::LEVEL2INLOWER"), "drawn");
  // A trivial assignment the compiler never calls.
  EXPECT_EQ(t.verdict("write_list_directed", "platform::standard_output::operator="), "invented");
}

TEST(ToolsAudit, CallgrindShowsTheRunAndCountsTheRestApart) {
  if (!on_path("valgrind")) GTEST_SKIP() << "valgrind is not installed";
  if (!std::string(ZIB_SANITIZED).empty()) GTEST_SKIP() << "valgrind cannot run a sanitized build";
  tool_run t = run_tool("callgrind");
  // valgrind 3.19 cannot read clang 14's DWARF 5: the row says so, in valgrind's words.
  const std::vector<std::string>* structure = t.row("zib-structure", "call");
  if (structure && (*structure)[3].find("debuginfo") != std::string::npos)
    GTEST_SKIP() << "valgrind cannot read this build of zib: " << (*structure)[3];
  expect_complete(t, "callgrind");
  EXPECT_EQ((*t.row("zib-structure", "call"))[3], "6");
  // A successful run never reports a write error, nor runs the Windows code.
  EXPECT_EQ(t.verdict("runtime::fail_write", "write_traceback"), "not-executed");
  EXPECT_EQ(t.verdict("platform::write_block(intptr_t, const char*, std::size_t, error_code&) "
                      "[platform_win32.cpp]",
                      "platform::anonymous_namespace{platform_win32.cpp}::handle_of"),
            "not-executed");
  EXPECT_EQ(t.verdict("write_list_directed",
                      "platform::connect_standard_output() [platform_posix.cpp]"),
            "drawn");
  EXPECT_EQ(t.verdict("write_list_directed",
                      "platform::connect_standard_output() [platform_win32.cpp]"),
            "not-executed");
}

// A program built without debug information: callgrind names its functions but not where they
// are, so nothing can be held against the compiler's calls; the row says why, and none of the
// calls counts as missed. Linked statically or with the C library as a shared object, whose own
// debug information may place its functions.
TEST(ToolsAudit, CallgrindOnAProgramWithoutDebugInformationSaysSo) {
  if (!on_path("valgrind")) GTEST_SKIP() << "valgrind is not installed";
  if (!std::string(ZIB_SANITIZED).empty()) GTEST_SKIP() << "valgrind cannot run a sanitized build";
  for (const char* program : {ZIB_NODEBUG_PATH, ZIB_NODEBUG_DYNAMIC_PATH}) {
    tool_run t = run_tool("callgrind", program);
    const std::vector<std::string>* r = t.row("zib", "call");
    ASSERT_NE(r, nullptr) << program << "\n" << t.run.standard_output;
    EXPECT_EQ((*r)[3], "its profile names no source file or line: the program was built without "
                       "debug information (-g)")
        << program;
    EXPECT_EQ((*r)[4], "") << program;
    EXPECT_EQ(t.verdict("LOWER::LOWER_ROUTINE", "LOWER::LEVEL2INLOWER"), "") << program;
  }
}

TEST(ToolsAudit, GprofReadsTheProfiledBuildsRun) {
  if (!on_path("gprof") || !on_path("valgrind")) GTEST_SKIP() << "gprof or valgrind is not installed";
  if (std::string(ZIB_PROFILED_PROGRAM).empty()) GTEST_SKIP() << ZIB_NO_PROFILED_PROGRAM;
  tool_run t = run_tool("gprof");
  expect_complete(t, "gprof");
  EXPECT_EQ((*t.row("zib-structure", "call"))[3], "6");
  EXPECT_EQ(t.verdict("main", "ZIB"), "drawn");  // main has no block of its own in gprof's graph
}

TEST(ToolsAudit, AToolNotInstalledGetsARowThatSaysSoAndCostsNothing) {
  std::string work = temporary_path("tools_not_installed");
  fs::create_directories(work);
  const char* path = std::getenv("PATH");
  std::string saved = path ? path : "";
  setenv("PATH", work.c_str(), 1);  // a folder with no program in it
  tool_runs::subject s{"zib", ZIB_SOURCE_DIR "/src", {}, {}, {}, "", "", work + "/zib"};
  std::vector<std::vector<tool_runs::result>> results =
      tool_runs::run({s}, {"cflow", "cscope", "global", "clang", "callgrind", "gprof"}, 1);
  setenv("PATH", saved.c_str(), 1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0][0].not_run, "not installed (apt-get install cflow)");
  EXPECT_EQ(results[0][4].not_run, "not installed (apt-get install valgrind)");
  EXPECT_EQ(results[0][5].not_run, "not installed (apt-get install binutils)");
  for (const tool_runs::result& r : results[0]) EXPECT_TRUE(r.graph.call.empty()) << r.tool;
  EXPECT_FALSE(fs::exists(work + "/zib"));
  fs::remove_all(work);
}

// A tool is one row of the registry: the help lists every row, wrapped as the other options are.
TEST(ToolRegistry, TheHelpListsEveryToolOfTheRegistry) {
  std::set<std::string> names;
  for (const tool_runs::tool& t : tool_runs::tools()) {
    SCOPED_TRACE(t.name);
    EXPECT_TRUE(names.insert(t.name).second);
    EXPECT_EQ(tool_runs::tool_named(t.name), &t);
    EXPECT_NE(t.plan, nullptr);
    EXPECT_NE(t.read, nullptr);
  }
  EXPECT_EQ(tool_runs::tool_named("doxygen"), nullptr);
  std::string help = options::usage();
  std::size_t at = help.find("\n  --tools ");
  ASSERT_NE(at, std::string::npos);
  std::size_t end = help.find("\n  --", at + 1);
  std::istringstream lines(help.substr(at + 1, end - at));
  std::string paragraph;
  for (std::string line; std::getline(lines, line);) {
    // Its first line starts with the option, the others under the first's description.
    EXPECT_EQ(line.find_first_not_of(' '), paragraph.empty() ? 2u : 27u) << line;
    EXPECT_LE(line.size(), 93u) << line;
    std::istringstream words(line);
    for (std::string word; words >> word;) paragraph += (paragraph.empty() ? "" : " ") + word;
  }
  EXPECT_NE(paragraph.find("instead (" + tool_runs::names() + "; --only picks some)"), std::string::npos)
      << paragraph;
  for (const std::string& n : names) EXPECT_NE(tool_runs::names().find(n), std::string::npos) << n;
}

}  // namespace
