// callgraph_report --doxyfile on the shapes real projects come in: a C library documented in its
// header, a Doxyfile given the headers alone, a condition with a comment on its line, a test
// body whose macro writes a lambda, a Doxyfile that names the environment.
#include <fcntl.h>

#include <filesystem>
#include <map>
#include <regex>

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

// Every link of an HTML page to another page of its folder leads to a page that is there.
void expect_local_links_lead_somewhere(const std::string& page, bool some = true) {
  std::string text = file_contents(page);
  std::regex link("href=\"([^\"#:]+\\.html)[^\"]*\"");
  std::size_t checked = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it, ++checked)
    EXPECT_TRUE(fs::exists(fs::path(page).parent_path() / (*it)[1].str())) << (*it)[1] << " from " << page;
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

}  // namespace
