// The experiment as the callgraph target runs it, with the real generator where it is installed.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "configuration.h"
#include "test_support.h"

namespace {

using namespace test_support;

struct report_run {
  outcome result;
  std::string standard_output;
};

report_run run_report(const std::string& configurations, const std::string& output,
                      const std::vector<std::string>& environment = {}) {
  pipe_ends out = make_pipe();
  child started = start_program({CALLGRAPH_REPORT_PATH, configurations, ZIB_SOURCE_DIR, output},
                                out.write_fd, -1, environment);
  close(out.write_fd);
  report_run run;
  run.standard_output = read_all(out.read_fd);
  close(out.read_fd);
  run.result = wait_for(started);
  return run;
}

bool generator_installed() {
  return on_path("doxygen") && on_path("dot");
}

TEST(CallgraphReport, WithoutTheGeneratorItSaysWhatToInstallAndFails) {
  report_run run = run_report(ZIB_CALLGRAPH_CONFIGURATIONS, temporary_path("no_generator"),
                              {"PATH=/nonexistent"});
  EXPECT_EQ(run.result.exit_status, 1);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.result.standard_error,
            "callgraph: needs doxygen and graphviz's dot: apt-get install doxygen graphviz\n");
}

TEST(CallgraphReport, EveryConfigurationGivesSixRowsAndFullDrawsAllSix) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  std::string output = temporary_path("callgraph");
  report_run run = run_report(ZIB_CALLGRAPH_CONFIGURATIONS, output);
  ASSERT_EQ(run.result.exit_status, 0) << run.result.standard_error;

  configuration::read_result matrix =
      configuration::read(file_contents(ZIB_CALLGRAPH_CONFIGURATIONS), {});
  ASSERT_EQ(matrix.error, "");
  std::map<std::string, int> rows;
  std::vector<std::string> lines = lines_of(file_contents(output + "/verdicts.tsv"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "configuration\tcaller\tcallee\tcall_graph\tcaller_graph");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> fields;
    std::istringstream in(lines[i]);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    ASSERT_EQ(fields.size(), 5u) << lines[i];
    ++rows[fields[0]];
    for (std::size_t f = 3; f < 5; ++f)
      EXPECT_TRUE(fields[f] == "drawn" || fields[f] == "ignored" || fields[f] == "no-graph")
          << lines[i];
    if (fields[0] == "full") {
      EXPECT_EQ(fields[3] + fields[4], "drawndrawn") << lines[i];
    }
  }
  for (const configuration::configuration& c : matrix.configurations) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rows[c.name], 6);
    EXPECT_TRUE(std::filesystem::exists(output + "/" + c.name + "/structure.svg"));
    EXPECT_TRUE(std::filesystem::exists(output + "/" + c.name + "/Doxyfile"));
    EXPECT_NE(run.standard_output.find("\n" + c.name + " "), std::string::npos);
  }
  EXPECT_EQ(rows.size(), matrix.configurations.size());
  std::vector<std::string> table = lines_of(run.standard_output);
  for (const std::string& line : table) EXPECT_LE(line.size(), 100u) << line;
  EXPECT_NE(file_contents(output + "/index.html").find("full/html/"), std::string::npos);
  std::filesystem::remove_all(output);
}

TEST(CallgraphReport, AConfigurationTheGeneratorCannotRunIsReportedAsSuch) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  std::string output = temporary_path("callgraph_bogus");
  std::string configurations = output + ".txt";
  write_file(configurations,
             "defaults  -\n"
             "bogus     defaults  NO_SUCH_SETTING=YES\n"
             "wrong     defaults  DOT_IMAGE_FORMAT=sgv\n");
  report_run run = run_report(configurations, output);
  ASSERT_EQ(run.result.exit_status, 0) << run.result.standard_error;
  std::vector<std::string> lines = lines_of(run.standard_output);
  auto row_of = [&](const std::string& name) {
    for (const std::string& line : lines)
      if (line.rfind(name + " ", 0) == 0) return line;
    return std::string();
  };
  EXPECT_EQ(words_of(row_of("defaults")),
            (std::vector<std::string>{"defaults", "--", "--", "--", "--", "--", "--", "no",
                                      "graph"}));
  EXPECT_NE(row_of("bogus").find("not run: the generator does not know NO_SUCH_SETTING"),
            std::string::npos)
      << run.standard_output;
  EXPECT_NE(row_of("wrong").find("not run: the generator ran with DOT_IMAGE_FORMAT = png, not sgv"),
            std::string::npos)
      << run.standard_output;
  std::filesystem::remove_all(output);
  std::filesystem::remove(configurations);
}

}  // namespace
