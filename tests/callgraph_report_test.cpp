// callgraph_report as a user runs it: bad input first, then zib's whole matrix and googletest
// with the real generator where it is installed.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "model/call_judge.h"
#include "model/truth.h"
#include "readers/configuration.h"
#include "test_support.h"
#include "printers.h"

namespace {

namespace fs = std::filesystem;
using namespace test_support;

using report_run = captured;

// The result carries standard output beside a nested `result` with the exit status, the signal and
// standard error. `environment` takes NAME=VALUE strings; the bad-input cases use it once, with
// PATH=/nonexistent, to run the tool where it can find no generator.
report_run run_report(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment = {}) {
  std::vector<std::string> command = {CALLGRAPH_REPORT_PATH};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return run_capturing(command, environment);
}

// zib's own databases and root, as the callgraph target gives them.
std::vector<std::string> zib_arguments(const std::string& out) {
  std::vector<std::string> arguments = {"--compile-commands", ZIB_COMPILE_COMMANDS};
  // The second database is added only where its path is set at build time, so the option appears
  // once or twice. Repeating --compile-commands is allowed, unlike --out, which the bad-input
  // cases show refused when given twice.
  if (!std::string(ZIB_WINDOWS_COMPILE_COMMANDS).empty())
    arguments.insert(arguments.end(), {"--compile-commands", ZIB_WINDOWS_COMPILE_COMMANDS});
  arguments.insert(arguments.end(), {"--source-root", ZIB_SOURCE_DIR "/src", "--out", out});
  return arguments;
}

// Both programs have to be there: with one of them missing the tool stops with status 2, so the
// tests that need a real run skip themselves instead of failing.
bool generator_installed() { return on_path("doxygen") && on_path("dot"); }

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  // std::getline keeps an empty field in the middle but yields nothing after a final tab:
  // "a<tab><tab>b" gives three fields, "a<tab>" gives one, and an empty line gives none. Callers
  // must therefore check the size before they index the last columns.
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

// Each bad input is one line on standard error and status 2, and nothing outside the out folder
// is touched.
// A report standard output cannot take is a run that did not do its job, said on standard error.
TEST(CallgraphReport, AReportThatCannotBeWrittenIsStatusTwo) {
  for (const char* asked : {"--help", "--version"}) {
    SCOPED_TRACE(asked);
    int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    outcome run = run_program({CALLGRAPH_REPORT_PATH, asked}, full);
    close(full);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.standard_error, "callgraph_report: write error on standard output: No space left on device\n");
  }
}

TEST(CallgraphReport, BadInputIsOneLineAndStatusTwo) {
  std::string top = temporary_path("report_bad_input");
  fs::remove_all(top);
  fs::create_directories(top + "/victim");
  write_file(top + "/victim/keep", "mine\n");
  write_file(top + "/not_json.json", "{");
  write_file(top + "/empty.json", "[]");
  write_file(top + "/elsewhere.json",
             "[{\"directory\": \"/nowhere\", \"file\": \"/nowhere/a.cpp\", \"command\": \"g++ -c a.cpp\"}]");
  write_file(top + "/a_file", "x");
  fs::create_directories(top + "/someone_elses");
  write_file(top + "/someone_elses/notes.txt", "mine\n");
  write_file(top + "/escape.txt", "../victim  -\n");
  write_file(top + "/blank.txt", "with blank  -\n");
  write_file(top + "/two.txt", "one  -\ntwo  one  EXTRACT_ALL=YES\n");
  write_file(top + "/own_folder.txt", "truth  -\n");
  write_file(top + "/own_file.txt", "index.html  -\n");
  write_file(top + "/garbage.txt", "this is garbage\n");
  write_file(top + "/binary.txt", std::string("\x01\x02\xfe\xff -\n"));
  write_file(top + "/includes_nothing.cfg", "@INCLUDE = " + top + "/no_such.cfg\n");
  write_file(top + "/no_input.cfg", "PROJECT_NAME = nothing\n");
  write_file(top + "/elsewhere.cfg", "INPUT = " + top + "/victim\n");
  const std::string db = ZIB_COMPILE_COMMANDS, out = top + "/out";
  struct bad_case {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string error;
  } cases[] = {
      {{}, {}, "--compile-commands FILE is needed (see --help)"},
      {{"--compile-commands", db, "--frobnicate"}, {}, "unknown option --frobnicate (see --help)"},
      {{"--compile-commands", db, "--jobs", "abc"}, {}, "--jobs takes a whole number from 1 to 1024, not abc (see --help)"},
      {{"--compile-commands", top + "/missing.json"}, {}, top + "/missing.json: no such file"},
      {{"--compile-commands", top + "/not_json.json"}, {}, top + "/not_json.json: not JSON"},
      {{"--compile-commands", top + "/empty.json"}, {}, top + "/empty.json: the compile database holds no entry"},
      {{"--compile-commands", db, "--source-root", top + "/missing"}, {}, top + "/missing: no such folder"},
      {{"--compile-commands", top + "/elsewhere.json", "--source-root", top}, {},
       "no file of the compile database is under " + top},
      {{"--compile-commands", db, "--configurations", top + "/none.txt"}, {}, top + "/none.txt: no such configurations file"},
      {{"--compile-commands", db, "--configurations", top + "/escape.txt", "--out", out}, {},
       top + "/escape.txt:1: not a plain name: ../victim (letters, digits and + - = _ . only)"},
      {{"--compile-commands", db, "--configurations", top + "/two.txt", "--only", "nonesuch", "--out", out}, {},
       "--only: no configuration is named nonesuch (there are: one, two)"},
      {{"--compile-commands", db, "--configurations", top + "/own_folder.txt", "--out", out}, {},
       "configuration truth: the name of one of the tool's own files or folders in the out folder; give it another"},
      {{"--compile-commands", db, "--configurations", top + "/own_file.txt", "--out", out}, {},
       "configuration index.html: the name of one of the tool's own files or folders in the out folder; give it another"},
      {{"--compile-commands", db, "--configurations", top + "/garbage.txt", "--out", out}, {},
       top + "/garbage.txt:1: not a configuration (NAME FROM SETTING=VALUE...): this is garbage"},
      {{"--compile-commands", db, "--configurations", top + "/binary.txt", "--out", out}, {},
       top + "/binary.txt:1: not a plain name: \\x01\\x02\\xfe\\xff (letters, digits and + - = _ . only)"},
      {{"--compile-commands", db, "--jobs", " 4"}, {}, "--jobs takes a whole number from 1 to 1024, not  4 (see --help)"},
      {{"--compile-commands", db, "--out", out, "--out", out + "2"}, {}, "--out is given twice (see --help)"},
      {{"--compile-commands", db, "--out", top + "/a_file"}, {}, top + "/a_file is not a folder"},
      {{"--compile-commands", db, "--out", top + "/someone_elses"}, {},
       top + "/someone_elses holds files this tool did not write: give an empty or a new folder"},
      {{"--compile-commands", db, "--out", out}, {"PATH=/nonexistent"},
       "needs doxygen and graphviz's dot on the path: apt-get install doxygen graphviz"},
      // A user's own configuration.
      {{"--compile-commands", db, "--doxyfile", top + "/no_such", "--out", out}, {},
       top + "/no_such: no such file"},
      {{"--compile-commands", db, "--doxyfile", top + "/includes_nothing.cfg", "--out", out}, {},
       top + "/includes_nothing.cfg: the generator refuses it: error: @INCLUDE = " + top +
           "/no_such.cfg: not found!"},
      {{"--compile-commands", db, "--doxyfile", top + "/no_input.cfg", "--out", out}, {},
       top + "/no_input.cfg: INPUT is empty"},
      {{"--compile-commands", db, "--doxyfile", top + "/elsewhere.cfg", "--out", out}, {},
       top + "/elsewhere.cfg: its INPUT names nothing the compile database compiles (under " +
           ZIB_SOURCE_DIR + ")"},
      {{"--compile-commands", db, "--doxyfile", top + "/no_input.cfg", "--only", "full"}, {},
       "--doxyfile is judged alone: it takes no --configurations, --only or --generator (see --help)"},
      {{"--compile-commands", db, "--advise"}, {}, "--advise, --doxyfile-root and --fail-under go with --doxyfile (see --help)"},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.error);
    report_run run = run_report(c.arguments, c.environment);
    EXPECT_EQ(run.result.exit_status, 2);
    EXPECT_EQ(run.result.standard_error, "callgraph_report: " + c.error + "\n");
    EXPECT_EQ(run.standard_output, "");
  }
  EXPECT_EQ(file_contents(top + "/victim/keep"), "mine\n");
  EXPECT_EQ(file_contents(top + "/someone_elses/notes.txt"), "mine\n");
  EXPECT_FALSE(fs::exists(out));
  report_run help = run_report({"--help"});
  EXPECT_EQ(help.result.exit_status, 0);
  EXPECT_EQ(help.standard_output.rfind("usage: callgraph_report --compile-commands FILE", 0), 0u);
  fs::remove_all(top);
}

// verdicts.tsv, the table and the pictures: six rows per configuration, all six drawn in full.
void expect_a_verdict_per_configuration_and_call(const std::string& output,
                                                  const report_run& run) {
  step::result<std::vector<configuration::configuration>> matrix =
      configuration::read(file_contents(ZIB_CALLGRAPH_CONFIGURATIONS), {});
  ASSERT_EQ(matrix.why(), "");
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
  for (const configuration::configuration& c : *matrix) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rows[c.name], 6);
    EXPECT_TRUE(fs::exists(output + "/" + c.name + "/structure.svg"));
    EXPECT_TRUE(fs::exists(output + "/" + c.name + "/Doxyfile"));
    EXPECT_NE(run.standard_output.find("\n" + c.name + " "), std::string::npos);
  }
  EXPECT_EQ(rows.size(), matrix->size());
  for (const std::string& line : lines_of(run.standard_output)) EXPECT_LE(line.size(), 100u) << line;
  EXPECT_NE(file_contents(output + "/index.html").find("full/html/"), std::string::npos);
}

// summary.tsv and edges.tsv: a row per configuration and kind of graph; every edge one of the six
// verdicts; and a configuration that draws no graph has no call missed, only no-graph ones.
void expect_a_verdict_per_edge(const std::string& output) {
  std::vector<std::string> lines = lines_of(file_contents(output + "/edges.tsv"));
  // More than the heading is needed; with no rows the loop would check nothing and the counts
  // below would all be 0.
  ASSERT_GT(lines.size(), 1u);
  EXPECT_EQ(lines[0], "configuration\tgraph\tcaller\tcallee\tverdict\tcall_site\tcause");
  std::map<std::string, std::map<std::string, int>> counts;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> fields = fields_of(lines[i]);
    // A trailing empty cause leaves no field behind it.
    ASSERT_GE(fields.size(), 5u) << lines[i];
    ASSERT_LE(fields.size(), 7u) << lines[i];
    if (fields[4] == "drawn") {
      // A row ends in call_site and cause. With the cause empty, "full call a b drawn a.cpp:2" and
      // its final tab split into six fields; a seventh would mean that a cause was written.
      EXPECT_LT(fields.size(), 7u) << "a drawn edge has no cause: " << lines[i];
    }
    if (fields[4] == "missed" || fields[4] == "no-graph") {
      // Stops before fields[5] and fields[6] are read, which would be out of range in a shorter
      // row. A call that was not drawn must say both where it stands in the source and why it is
      // absent.
      ASSERT_EQ(fields.size(), 7u) << lines[i];
      // Relative to the source root, src/: a file of it and a line.
      EXPECT_TRUE(fs::exists(ZIB_SOURCE_DIR "/src/" + fields[5].substr(0, fields[5].rfind(':'))))
          << lines[i];
      EXPECT_NE(fields[6], "") << lines[i];
    }
    EXPECT_TRUE(fields[1] == "call" || fields[1] == "caller") << lines[i];
    EXPECT_TRUE(fields[4] == "drawn" || fields[4] == "missed" || fields[4] == "no-graph" ||
                fields[4] == "reference" || fields[4] == "invented" || fields[4] == "not-judged")
        << lines[i];
    // Keyed by configuration, then by verdict; the call and the caller graph are added together.
    ++counts[fields[0]][fields[4]];
  }
  EXPECT_GT(counts["full"]["drawn"], 0);
  EXPECT_GT(counts["full"]["missed"], 0);
  EXPECT_EQ(counts["full-EXTRACT_ALL"]["missed"], 0);
  // This also gives the check above it its force: a configuration absent from edges.tsv would
  // count 0 missed as well, but could not have a no-graph edge.
  EXPECT_GT(counts["full-EXTRACT_ALL"]["no-graph"], 0);
  // at(0) throws on an empty file, which fails the test, where [0] would read past the end.
  EXPECT_EQ(lines_of(file_contents(output + "/truth.tsv")).at(0), "caller\tcallee\tsource\tline");

  std::vector<std::string> summary = lines_of(file_contents(output + "/summary.tsv"));
  // The heading and at least two rows, one for each kind of graph of a configuration.
  ASSERT_GT(summary.size(), 2u);
  EXPECT_EQ(summary[0], "configuration\tgraph\tfunctions\tgraphs\tdrawn\tmissed\tno_graph\t"
                        "reference\tinvented\tnot_judged\tprecision\trecall");
  for (std::size_t i = 1; i < summary.size(); ++i) {
    std::vector<std::string> f = fields_of(summary[i]);
    // Ten is what the sum below needs, as f[9] is the last field it reads. Precision and recall
    // come after it and are left unchecked, since an empty last column would leave no field.
    ASSERT_GE(f.size(), 10u) << summary[i];
    // The counts agree with edges.tsv.
    EXPECT_EQ(std::stoi(f[4]) + std::stoi(f[5]) + std::stoi(f[6]) + std::stoi(f[7]) +
                  std::stoi(f[8]) + std::stoi(f[9]),
              [&] {
                // Counts the rows of edges.tsv with this configuration and this kind of graph.
                // Each edge has one verdict, so the six verdict columns must add up to that
                // number: 3 drawn, 1 missed, 1 invented and three zeros need five rows.
                int n = 0;
                for (std::size_t k = 1; k < lines.size(); ++k) {
                  std::vector<std::string> e = fields_of(lines[k]);
                  n += e[0] == f[0] && e[1] == f[1];
                }
                return n;
              }())
        << summary[i];
  }
}

// What the generator drew and the code never calls: the line it may have taken for a call
// names the callee in the caller's code. A call the generator draws from a function to itself
// comes from no line: it is said to.
void expect_invented_calls_to_name_real_lines(const std::string& output) {
  int invented = 0;
  for (const std::string& line : lines_of(file_contents(output + "/index.html"))) {
    // Takes just the list items that carry a <small> position; the rest of the page is passed
    // over. The tool has to write an item on one line for this to find it.
    if (line.rfind("<li>", 0) != 0 || line.find("<small>") == std::string::npos) continue;
    // 7 is the length of "<small>", so the text between the tags starts there: from
    // "<small>a.cpp:12</small>" comes "a.cpp:12".
    std::size_t start = line.find("<small>") + 7, end = line.find("</small>");
    std::string where = line.substr(start, end - start);
    // The last colon parts the file from the line number, so a colon in the path does no harm.
    std::size_t colon = where.rfind(':');
    ASSERT_NE(colon, std::string::npos) << line;
    // Named relative to the source root, src/.
    ASSERT_NE(where.front(), '/') << line;
    std::vector<std::string> file = lines_of(file_contents(ZIB_SOURCE_DIR "/src/" + where.substr(0, colon)));
    std::size_t number = std::stoul(where.substr(colon + 1));
    ASSERT_GE(number, 1u) << line;
    // Lines are numbered from 1: in a file of 40 lines, 1 to 40 are accepted.
    ASSERT_LE(number, file.size()) << line;
    ++invented;
  }
  // Without this count, a page that names no position at all would pass, as the loop would have
  // skipped every line.
  EXPECT_GT(invented, 0) << "the page names the lines of the calls it gets wrong";
}

// The whole matrix, as the callgraph target runs it.
TEST(CallgraphReport, TheWholeMatrixAsTheTargetRunsIt) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  std::string output = temporary_path("callgraph");
  fs::remove_all(output);
  report_run run = run_report(zib_arguments(output));
  ASSERT_EQ(run.result.exit_status, 0) << run.result.standard_error;
  // A failed ASSERT inside one of these helpers returns from that helper alone; the test then goes
  // on to the next one, so a single run can report failures from several of them.
  expect_a_verdict_per_configuration_and_call(output, run);
  expect_a_verdict_per_edge(output);
  expect_invented_calls_to_name_real_lines(output);
  EXPECT_NE(run.standard_output.find("\nsummary: " + output + "/summary.tsv\n"), std::string::npos);
  EXPECT_EQ(run.result.standard_error, "") << "no progress line where standard error is a pipe";

  fs::remove_all(output);
}

// Every file of the out folder as it is, but the generator's HTML, where it stamps the date.
std::map<std::string, std::string> results_in(const std::string& out) {
  std::map<std::string, std::string> files;
  // The loop is written with the iterator itself because disable_recursion_pending is its member
  // and a range-for would hide it. After that call the next ++it steps over the html folder
  // instead of into it. The tool's own index.html is a file with another name and stays in the
  // comparison.
  for (auto it = fs::recursive_directory_iterator(out); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory() && it->path().filename() == "html") {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) files[it->path().string()] = file_contents(it->path().string());
  }
  return files;
}

// The same input gives the same bytes in every file the tool writes.
TEST(CallgraphReport, TwoRunsOfTheSameInputWriteTheSameBytes) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  std::string output = temporary_path("callgraph_twice");
  fs::remove_all(output);
  std::vector<std::string> arguments = zib_arguments(output);
  arguments.insert(arguments.end(), {"--only", "full,full+SHOW_FILES=NO,defaults"});
  ASSERT_EQ(run_report(arguments).result.exit_status, 0);
  // Read into memory before the second run, which writes to the same folder. Using one folder also
  // makes the paths, which are the keys of both maps, comparable.
  std::map<std::string, std::string> first = results_in(output);
  ASSERT_EQ(run_report(arguments).result.exit_status, 0);
  std::map<std::string, std::string> second = results_in(output);
  // Guards against a comparison of nothing: two empty results would be equal too.
  EXPECT_GT(first.size(), 20u);
  for (const auto& [file, bytes] : first) {
    auto again = second.find(file);
    ASSERT_NE(again, second.end()) << file;
    // EXPECT_TRUE on the comparison keeps a failure to the file's name; EXPECT_EQ would print both
    // files in full.
    EXPECT_TRUE(again->second == bytes) << file << " differs";
  }
  // The loop finds files that changed or vanished in the second run; the sizes find those that
  // appeared only then.
  EXPECT_EQ(first.size(), second.size());
  EXPECT_FALSE(fs::exists(output + "/full/latex")) << "no LaTeX";
  fs::remove_all(output);
}

// Every process whose command line names `text`, but this one.
std::vector<std::string> processes_naming(const std::string& text) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::string name = entry.path().filename().string();
    // In /proc the folders of processes have names made of digits; entries such as meminfo or self
    // are passed over.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string line = file_contents(entry.path().string() + "/cmdline");
    // The kernel separates the arguments with null bytes. Blanks in their place make the list
    // readable when the test fails, and let a text with a blank in it match across two arguments.
    std::replace(line.begin(), line.end(), '\0', ' ');
    if (line.find(text) != std::string::npos) found.push_back(name + ": " + line);
  }
  return found;
}

// Control-C in the middle of the runs: every process the tool started ends with it, what was
// cut short is said, the tool ends by SIGINT, and neither its results nor an earlier run's are
// left to look finished.
TEST(CallgraphReport, AnInterruptEndsEveryRunAndLeavesNoResultThatLooksFinished) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  std::string output = temporary_path("callgraph_interrupted");
  // In a first audit, and in an audit again, whose truth, from the cache, is put together while
  // the generator runs.
  for (bool again : {false, true}) {
    SCOPED_TRACE(again ? "an audit again" : "a first audit");
    fs::remove_all(output);
    fs::create_directories(output);
    write_file(output + "/.callgraph_report", "callgraph_report writes here\n");
    write_file(output + "/summary.tsv", "an earlier run's\n");
    if (again) {
      std::vector<std::string> arguments = zib_arguments(output);
      arguments.insert(arguments.end(), {"--only", "full"});
      ASSERT_EQ(run_report(arguments).result.exit_status, 0);
      fs::remove_all(output + "/full");  // its log, which the next run's would be taken for
    }
    std::vector<std::string> command = {CALLGRAPH_REPORT_PATH};
    for (const std::string& a : zib_arguments(output)) command.push_back(a);
    child started = start_program(command, open("/dev/null", O_WRONLY));
    // The generator's log is opened as it starts; from the cache, the truth is put together by
    // then, and the generators alone run, each for less than a second.
    for (int tick = 0; tick < 600 && !fs::exists(output + "/full/doxygen.log"); ++tick) usleep(20000);
    if (!again) usleep(200000);
    kill(started.pid, SIGINT);
    outcome o = wait_for(started);
    EXPECT_EQ(o.signal, SIGINT) << o.standard_error;
    EXPECT_EQ(o.standard_error.rfind("callgraph_report: stopped by SIGINT: ", 0), 0u) << o.standard_error;
    EXPECT_NE(o.standard_error.find(" cut short ("), std::string::npos) << o.standard_error;
    EXPECT_NE(o.standard_error.find("; no results written in " + output +
                                    ", and those of the earlier run there were removed when this one began\n"),
              std::string::npos)
        << o.standard_error;
    EXPECT_EQ(processes_naming(output), std::vector<std::string>{}) << "no run is left behind";
    for (const char* file : {"summary.tsv", "index.html", "edges.tsv"})
      EXPECT_FALSE(fs::exists(output + "/" + file)) << file;
  }
  fs::remove_all(output);
}

// A result file that cannot be written (here the disk is full for it: /dev/full) is said with
// the system's words, and leaves no empty or half-written file; the page, written last, is not
// there to make the run look finished.
TEST(CallgraphReport, AFullDiskIsSaidInTheSystemsWordsAndLeavesNoHalfFile) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  std::string output = temporary_path("callgraph_full_disk");
  fs::remove_all(output);
  fs::create_directories(output);
  write_file(output + "/.callgraph_report", "callgraph_report writes here\n");
  // Opening this name for writing leads to /dev/full, where writes fail with "No space left on
  // device". The test relies on the tool writing summary.tsv under this partial name first; change
  // that name in the tool and it must change here.
  fs::create_symlink("/dev/full", output + "/summary.tsv.partial");
  std::vector<std::string> arguments = zib_arguments(output);
  arguments.insert(arguments.end(), {"--only", "full"});
  report_run run = run_report(arguments);
  EXPECT_EQ(run.result.exit_status, 2);
  // The message names the file the user knows, summary.tsv, and not the partial one on which the
  // write failed.
  EXPECT_EQ(run.result.standard_error,
            "callgraph_report: cannot write " + output + "/summary.tsv: No space left on device\n");
  EXPECT_FALSE(fs::exists(output + "/summary.tsv"));
  // exists() follows the link, and /dev/full is there, so false means that the link itself was
  // removed.
  EXPECT_FALSE(fs::exists(output + "/summary.tsv.partial"));
  EXPECT_FALSE(fs::exists(output + "/index.html"));
  // Looks at the folder's direct entries, where the tool's own tables stand; folders such as full/
  // pass unopened.
  for (const auto& entry : fs::directory_iterator(output))
    EXPECT_TRUE(!entry.is_regular_file() || entry.file_size() > 0) << entry.path();
  fs::remove_all(output);
}

// An in-source build, as bear writes one for a Makefile project: the database in the project's
// root, its folder given relative to it. The root is the generator's input, not left out, and
// the entries' folder is the database's, wherever the tool runs.
TEST(CallgraphReport, ADatabaseInTheSourceRootWithARelativeFolder) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  std::string top = temporary_path("report_in_source");
  fs::remove_all(top);
  fs::create_directories(top + "/project");
  write_file(top + "/project/a.cpp", "int b();\nint a() { return b(); }\nint b() { return 1; }\n");
  // "." has to be taken from where the database lies. Taken from the folder the test runs in,
  // a.cpp would not be found. No --source-root is given either, so the tool has to work out the
  // root itself.
  write_file(top + "/project/compile_commands.json",
             "[{\"directory\": \".\", \"file\": \"a.cpp\", \"command\": \"g++ -c a.cpp\"}]\n");
  report_run run = run_report({"--compile-commands", top + "/project/compile_commands.json",
                               "--out", top + "/out", "--only", "full"});
  ASSERT_EQ(run.result.exit_status, 0) << run.result.standard_error << run.standard_output;
  std::vector<std::string> edges = lines_of(file_contents(top + "/out/edges.tsv"));
  EXPECT_NE(std::find(edges.begin(), edges.end(), "full\tcall\ta\tb\tdrawn\ta.cpp:2\t"), edges.end())
      << file_contents(top + "/out/edges.tsv");
  // Here the folder of the database is also the source root; excluding it as a build folder would
  // take away the generator's only input. The search is for the bare word, so no other setting
  // whose name contains EXCLUDE may be in the Doxyfile.
  EXPECT_EQ(file_contents(top + "/out/full/Doxyfile").find("EXCLUDE"), std::string::npos);

  // A configuration that draws no graph at all, with functions there to draw, says so.
  run = run_report({"--compile-commands", top + "/project/compile_commands.json", "--out",
                    top + "/out", "--only", "defaults"});
  // Drawing nothing is a finding about the configuration and not a failure of the tool, so the
  // status stays 0 and the output says it in words.
  ASSERT_EQ(run.result.exit_status, 0) << run.result.standard_error;
  EXPECT_NE(run.standard_output.find("defaults: the generator drew no graph at all, though the "
                                     "compile database defines 2 functions"),
            std::string::npos)
      << run.standard_output;
  fs::remove_all(top);
}

// A project of C and C++ units: the configuration that tells libclang -std=c++20 gives it to the
// C++ units only; the C unit, which is no C++, is read as C and draws its call.
TEST(CallgraphReport, CUnitsAreGivenACStandard) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  std::string top = temporary_path("report_c_and_cxx");
  fs::remove_all(top);
  fs::create_directories(top + "/src");
  write_file(top + "/src/a.c",
             "#include <stdlib.h>\nint helper(void) { return 1; }\n"
             "int c_side(void) { int *p = malloc(4); int class = helper(); free(p); return class; }\n");
  // std::string_view needs C++17 or later, so this unit depends on a language standard as much as
  // the C unit must do without it.
  write_file(top + "/src/b.cpp",
             "#include <string_view>\nint size_of(std::string_view s) { return (int)s.size(); }\n"
             "int cxx_side() { return size_of(\"x\"); }\n");
  auto entry = [&](const std::string& compiler, const std::string& file) {
    return "{\"directory\": \"" + top + "\", \"file\": \"src/" + file + "\", \"command\": \"" +
           compiler + " -c src/" + file + "\"}";
  };
  write_file(top + "/compile_commands.json", "[" + entry("cc", "a.c") + "," + entry("c++ -std=c++20", "b.cpp") + "]");
  report_run run = run_report({"--compile-commands", top + "/compile_commands.json", "--out",
                               top + "/out", "--only", "full+CLANG_ASSISTED_PARSING+std"});
  ASSERT_EQ(run.result.exit_status, 0) << run.result.standard_error << run.standard_output;
  EXPECT_NE(run.standard_output.find("full+CLANG_ASSISTED_PARSING+std: the project has C units"),
            std::string::npos)
      << run.standard_output;
  // With each unit read in its own language the generator has nothing to complain about; a C++
  // standard given to a.c would show up here.
  EXPECT_EQ(run.standard_output.find("the generator logged"), std::string::npos) << run.standard_output;
  std::vector<std::string> edges = lines_of(file_contents(top + "/out/edges.tsv"));
  EXPECT_NE(std::find(edges.begin(), edges.end(),
                      "full+CLANG_ASSISTED_PARSING+std\tcall\tc_side\thelper\tdrawn\ta.c:3\t"),
            edges.end())
      << file_contents(top + "/out/edges.tsv");
  fs::remove_all(top);
}

// Installed, the tool is on its own: from a copy of its prefix, moved away from where it was
// installed, it reads its configurations and cases beside itself and judges a project.
TEST(CallgraphReport, TheInstalledToolRunsFromItsPrefix) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  std::string top = temporary_path("report_installed");
  fs::remove_all(top);
  outcome installed = run_program({"cmake", "--install", ZIB_BUILD_DIR, "--prefix", top + "/prefix"},
                                  open("/dev/null", O_WRONLY));
  ASSERT_EQ(installed.exit_status, 0) << installed.standard_error;
  // Moved after the installation, so that a path fixed at install time points to nothing. The tool
  // has to find its files from where it now stands.
  fs::rename(top + "/prefix", top + "/moved");
  std::string tool = top + "/moved/bin/callgraph_report";
  report_run version = run_capturing({tool, "--version"});
  ASSERT_EQ(version.result.exit_status, 0) << version.result.standard_error;
  // Both paths must lie under the moved prefix; the configurations of the source tree or of the
  // old prefix would show here as a different path.
  EXPECT_EQ(version.standard_output.rfind("callgraph_report 1.0\nits configurations: " + top +
                                              "/moved/share/zib/callgraph/configurations.txt\n"
                                              "its case suite: " + top + "/moved/share/zib/callgraph/cases\n",
                                          0),
            0u)
      << version.standard_output;
  EXPECT_TRUE(fs::exists(top + "/moved/share/zib/callgraph/newest_generator.sh"));
  // man callgraph_report finds its page there.
  EXPECT_TRUE(fs::exists(top + "/moved/share/man/man1/callgraph_report.1"));
  fs::create_directories(top + "/project");
  write_file(top + "/project/a.cpp", "int b();\nint a() { return b(); }\nint b() { return 1; }\n");
  write_file(top + "/project/compile_commands.json",
             "[{\"directory\": \".\", \"file\": \"a.cpp\", \"command\": \"g++ -c a.cpp\"}]\n");
  report_run run = run_capturing({tool, "--compile-commands", top + "/project/compile_commands.json",
                                  "--out", top + "/out", "--only", "full"});
  EXPECT_EQ(run.result.exit_status, 0) << run.result.standard_error << run.standard_output;
  EXPECT_TRUE(fs::exists(top + "/out/summary.tsv"));
  fs::remove_all(top);
}

// --help is the short form of the manual and of the man page: each option it names is in both,
// and every cause an edge can be given is in the manual with what to do about it.
TEST(CallgraphReport, ItsHelpItsManualAndItsManPageAgree) {
  report_run help = run_report({"--help"});
  ASSERT_EQ(help.result.exit_status, 0);
  std::string manual = file_contents(ZIB_SOURCE_DIR "/docs/callgraph_report.md");
  std::string page = file_contents(ZIB_SOURCE_DIR "/tools/callgraph/callgraph_report.1");
  ASSERT_FALSE(manual.empty());
  ASSERT_FALSE(page.empty());
  std::set<std::string> options;
  const std::string& text = help.standard_output;
  // Takes each "--" in the help and extends it over small letters and hyphens, so "--jobs N" gives
  // --jobs. An option at the very end has no end position, and substr then takes the rest of the
  // text. The set drops repeats.
  for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 2)) {
    std::size_t end = text.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
    // Drops a bare "--" with no letter or hyphen after it.
    if (end > at + 2) options.insert(text.substr(at, end - at));
  }
  EXPECT_GT(options.size(), 20u);
  for (const std::string& o : options) {
    // The manual sets options in backquotes. The closing one is not asked for, so an option
    // followed by its argument inside the quotes matches too.
    EXPECT_NE(manual.find("`" + o), std::string::npos) << o << " is not in docs/callgraph_report.md";
    std::string in_troff;
    // The man page writes a hyphen as \- so that it is printed as a plain one that can be copied
    // and searched: --only is looked for as \-\-only.
    for (char c : o) in_troff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(page.find(in_troff), std::string::npos) << o << " is not in callgraph_report.1";
  }
  // Goes through the causes by number, from 1 to call_graph_unreadable. A cause added after that
  // one is not checked until this bound moves with it.
  for (int c = 1; c <= static_cast<int>(call_judge::edge_cause::call_graph_unreadable); ++c) {
    std::string text = call_judge::text_of(static_cast<call_judge::edge_cause>(c));
    EXPECT_NE(manual.find("| " + text + " |"), std::string::npos) << text;
  }
}

// Where only a part could be judged, the status is 1 and the summary says which part.
TEST(CallgraphReport, APartJudgedIsStatusOneAndSaysWhichPart) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  std::string top = temporary_path("report_partial");
  fs::remove_all(top);
  fs::create_directories(top + "/with blank/src");
  write_file(top + "/with blank/src/a.cpp", "int b();\nint a() { return b(); }\nint b() { return 1; }\n");
  // A syntax error on purpose: the unit is there but does not compile. gone.cpp, named in the
  // database below, is never written, which gives the second way for an entry to fail.
  write_file(top + "/with blank/src/broken.cpp", "int broken( {\n");
  auto entry = [&](const std::string& file) {
    // Uses the "arguments" list where the other tests use a "command" string: the folder's name
    // has a blank, and in a list it needs no shell quoting.
    return "{\"directory\": \"" + top + "\", \"file\": \"" + top + "/with blank/src/" + file +
           "\", \"arguments\": [\"g++\", \"-c\", \"" + top + "/with blank/src/" + file + "\"]}";
  };
  write_file(top + "/compile_commands.json",
             "[" + entry("a.cpp") + "," + entry("broken.cpp") + "," + entry("gone.cpp") + "]");
  // Three fates: `full` runs; `bogus` has a setting the generator does not know; `wrong` has a
  // known setting with a value it does not accept, so that it falls back to png. The tool must
  // notice that the setting in force is not the one asked for.
  write_file(top + "/configurations.txt",
             "full   -  EXTRACT_ALL=YES\n"
             "bogus  full  NO_SUCH_SETTING=YES\n"
             "wrong  full  DOT_IMAGE_FORMAT=sgv\n");
  report_run run = run_report({"--compile-commands", top + "/compile_commands.json",
                               "--configurations", top + "/configurations.txt", "--out",
                               top + "/out"});
  // Status 1 lies between the other two seen in these tests: 0 when everything was judged, 2 when
  // the run could not be done.
  EXPECT_EQ(run.result.exit_status, 1) << run.result.standard_error;
  for (const char* said : {"NOT EVERYTHING WAS JUDGED:",
                           "  not compiled: broken.cpp: ",
                           "  an entry of the database names gone.cpp, which is gone",
                           "  bogus: not run: the generator does not know NO_SUCH_SETTING",
                           "  wrong: not run: the generator ran with DOT_IMAGE_FORMAT = png, not sgv"})
    EXPECT_NE(run.standard_output.find(said), std::string::npos) << said << "\n" << run.standard_output;
  // The source root's blank is quoted for the generator: `full` ran and drew a -> b.
  std::vector<std::string> edges = lines_of(file_contents(top + "/out/edges.tsv"));
  EXPECT_NE(std::find(edges.begin(), edges.end(), "full\tcall\ta\tb\tdrawn\ta.cpp:2\t"), edges.end());
  EXPECT_NE(file_contents(top + "/out/index.html").find("Not everything was judged"), std::string::npos);
  EXPECT_FALSE(fs::exists(top + "/out/verdicts.tsv")) << "no six-call matrix for a program without zib's routines";
  fs::remove_all(top);
}

// googletest, as Debian's package installs its sources: its own CMake writes the database.
TEST(CallgraphReport, GoogletestIsJudgedByTheSameRoad) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  std::string source = ZIB_GOOGLETEST_SOURCE;
  if (!fs::exists(source + "/CMakeLists.txt")) GTEST_SKIP() << "googletest's sources are not installed";
  std::string top = temporary_path("report_googletest");
  fs::remove_all(top);
  // Configuring is enough: CMake writes compile_commands.json at that step, and nothing has to be
  // built. The build folder lies under the temporary one, so the installed sources are left as
  // they are.
  outcome configured = run_program({"cmake", "-S", source, "-B", top + "/build",
                                    "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"},
                                   open("/dev/null", O_WRONLY));
  ASSERT_EQ(configured.exit_status, 0) << configured.standard_error;
  // The root is narrowed to the googletest folder, so sources beside it in the same tree are not
  // judged though the database may list them.
  report_run run = run_report({"--compile-commands", top + "/build/compile_commands.json",
                               "--source-root", source + "/googletest", "--out", top + "/out",
                               "--only", "defaults+EXTRACT_ALL"});
  ASSERT_EQ(run.result.exit_status, 0) << run.result.standard_error << run.standard_output;
  std::vector<std::string> summary = lines_of(file_contents(top + "/out/summary.tsv"));
  ASSERT_EQ(summary.size(), 3u);  // defaults+EXTRACT_ALL alone, not defaults: two kinds
  std::vector<std::string> call = fields_of(summary[1]);
  // All twelve columns, so recall has a value: left empty at the end of the row it would give
  // eleven fields.
  ASSERT_EQ(call.size(), 12u) << summary[1];
  EXPECT_EQ(call[0] + " " + call[1], "defaults+EXTRACT_ALL call");
  EXPECT_GT(std::stoi(call[2]), 500) << "googletest defines hundreds of functions";
  EXPECT_GT(std::stoi(call[4]), 100) << "and the generator draws hundreds of its calls";
  // The pictures of zib's own six calls have no place in the report on another program.
  EXPECT_EQ(run.standard_output.find("c1 ZIB -> UPPER_ROUTINE"), std::string::npos);
  fs::remove_all(top);
}

}  // namespace
