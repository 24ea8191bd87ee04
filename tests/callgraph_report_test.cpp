// The experiment as the callgraph target runs it, with the real generator where it is installed.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "model/call_judge.h"
#include "readers/callgraph_xml.h"
#include "readers/configuration.h"
#include "readers/dot_graph.h"
#include "readers/html_pages.h"
#include "model/truth.h"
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
  child started = start_program(
      {CALLGRAPH_REPORT_PATH, configurations, ZIB_SOURCE_DIR, output, ZIB_CALLGRAPH_TRUTH_DIR},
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

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

// verdicts.tsv, the table and the pictures: six rows per configuration, all six drawn in full.
void expect_a_verdict_per_configuration_and_call(const std::string& output,
                                                  const report_run& run) {
  configuration::read_result matrix =
      configuration::read(file_contents(ZIB_CALLGRAPH_CONFIGURATIONS), {});
  ASSERT_EQ(matrix.error, "");
  std::map<std::string, int> rows;
  std::vector<std::string> lines = lines_of(file_contents(output + "/verdicts.tsv"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "configuration\tcaller\tcallee\tcall_graph\tcaller_graph");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> fields = fields_of(lines[i]);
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
  for (const std::string& line : lines_of(run.standard_output)) EXPECT_LE(line.size(), 100u) << line;
  EXPECT_NE(file_contents(output + "/index.html").find("full/html/"), std::string::npos);
}

// edges.tsv and truth.tsv: every edge drawn or missed has one of the four verdicts.
void expect_a_verdict_per_edge(const std::string& output) {
  std::vector<std::string> lines = lines_of(file_contents(output + "/edges.tsv"));
  ASSERT_GT(lines.size(), 1u);
  EXPECT_EQ(lines[0], "configuration\tgraph\tcaller\tcallee\tverdict");
  std::map<std::string, int> full;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> fields = fields_of(lines[i]);
    ASSERT_EQ(fields.size(), 5u) << lines[i];
    EXPECT_TRUE(fields[1] == "call" || fields[1] == "caller") << lines[i];
    EXPECT_TRUE(fields[4] == "drawn" || fields[4] == "missed" || fields[4] == "reference" ||
                fields[4] == "invented")
        << lines[i];
    if (fields[0] == "full") ++full[fields[4]];
  }
  EXPECT_GT(full["drawn"], 0);
  EXPECT_EQ(lines_of(file_contents(output + "/truth.tsv")).at(0), "caller\tcallee\tsource\tline");
}

// What the generator drew and the code never calls: the line it may have taken for a call
// names the callee in the caller's code. A call the generator draws from a function to itself
// comes from no line: it is said to.
void expect_invented_calls_to_name_real_lines(const std::string& output) {
  truth::program truth;
  std::vector<std::string> not_compiled;
  std::string error;
  ASSERT_TRUE(truth::read_directory(ZIB_CALLGRAPH_TRUTH_DIR, ZIB_SOURCE_DIR, truth, not_compiled,
                                    error))
      << error;
  call_judge::sources sources;
  for (const auto& entry : std::filesystem::directory_iterator(ZIB_SOURCE_DIR "/src"))
    sources["src/" + entry.path().filename().string()] = lines_of(file_contents(entry.path()));

  int invented = 0;
  for (const auto& entry : std::filesystem::directory_iterator(output)) {
    std::string html = entry.path().string() + "/html", xml = entry.path().string() + "/xml";
    if (!std::filesystem::exists(xml + "/index.xml")) continue;
    SCOPED_TRACE(entry.path().filename().string());
    dot_graph::directory graphs = dot_graph::read_directory(html);
    callgraph_xml::functions functions = callgraph_xml::read_directory(xml);
    ASSERT_EQ(graphs.error + functions.error, "");
    call_judge::judgement j = call_judge::judge(
        graphs.graphs, html_pages::documented(html, functions.list), truth, not_compiled, sources);
    for (const call_judge::edge& e : j.edges) {
      if (e.verdict != call_judge::edge_verdict::invented) continue;
      ++invented;
      SCOPED_TRACE(e.caller + " -> " + e.callee);
      if (e.caller == e.callee) {
        EXPECT_EQ(e.where, "");
        continue;
      }
      std::size_t colon = e.where.rfind(':');
      ASSERT_NE(colon, std::string::npos) << e.where;
      const std::vector<std::string>& file = sources[e.where.substr(0, colon)];
      std::size_t line = std::stoul(e.where.substr(colon + 1));
      ASSERT_GE(line, 1u);
      ASSERT_LE(line, file.size());
      std::string callee = e.callee.substr(0, e.callee.find('('));
      callee = callee.substr(callee.rfind("::") == std::string::npos ? 0 : callee.rfind("::") + 2);
      EXPECT_NE(file[line - 1].find(callee), std::string::npos) << e.where << ": " << file[line - 1];
    }
  }
  EXPECT_GT(invented, 0) << "the generator invents calls on this code";
}

// The whole matrix, as the callgraph target runs it.
TEST(CallgraphReport, TheWholeMatrixAsTheTargetRunsIt) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  std::string output = temporary_path("callgraph");
  report_run run = run_report(ZIB_CALLGRAPH_CONFIGURATIONS, output);
  ASSERT_EQ(run.result.exit_status, 0) << run.result.standard_error;
  expect_a_verdict_per_configuration_and_call(output, run);
  expect_a_verdict_per_edge(output);
  expect_invented_calls_to_name_real_lines(output);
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
