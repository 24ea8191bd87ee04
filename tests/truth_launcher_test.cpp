// callgraph_report --truth-launcher: the truth's compiles sent to a compile farm, here a distcc
// daemon on this machine, give the same truth as compiled here.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace test_support;

// A port nobody listens on now, as the system hands one out.
int free_port() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(s, reinterpret_cast<sockaddr*>(&address), size);
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  close(s);
  return ntohs(address.sin_port);
}

bool listening(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  bool connected = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(s);
  return connected;
}

// A distcc daemon on 127.0.0.1 for the test's length: any compiler by path (the wrapper is in no
// list of the machine's), its log in `folder`.
struct farm {
  int port = free_port();
  std::string log;
  pid_t pid = -1;
  explicit farm(const std::string& folder) : log(folder + "/distccd.log") {
    // The daemon may run as a user of its own: its log must be open to it.
    chmod(folder.c_str(), 0777);
    write_file(log, "");
    chmod(log.c_str(), 0666);
    child started = start_program({"distccd", "--daemon", "--no-detach", "--enable-tcp-insecure", "--allow",
                                   "127.0.0.1", "--listen", "127.0.0.1", "--port", std::to_string(port),
                                   "--log-file", log, "--log-level", "info", "--jobs", "2"},
                                  -1);
    close(started.standard_error_fd);
    pid = started.pid;
    for (int tick = 0; tick < 100 && !listening(port); ++tick)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~farm() {
    kill(-pid, SIGTERM);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  // The compiles it ran to their end.
  std::size_t compiled() const {
    std::size_t n = 0;
    std::string text = file_contents(log);
    for (std::size_t at = text.find("COMPILE_OK"); at != std::string::npos; at = text.find("COMPILE_OK", at + 1)) ++n;
    return n;
  }
};

// A C++ library with virtual calls and a callback, and a C unit, each of its three sources an
// entry of the database.
void write_project(const std::string& project) {
  fs::create_directories(project + "/src");
  fs::create_directories(project + "/build");
  write_file(project + "/src/shapes.h",
             "struct Shape {\n  virtual ~Shape();\n  virtual int area() const = 0;\n};\n"
             "struct Square : Shape {\n  int side = 2;\n  int area() const override;\n};\n"
             "int total(const Shape& s);\n");
  write_file(project + "/src/shapes.cpp",
             "#include \"shapes.h\"\nShape::~Shape() {}\nint Square::area() const { return side * side; }\n"
             "int total(const Shape& s) { return s.area(); }\n");
  write_file(project + "/src/main.cpp",
             "#include \"shapes.h\"\nextern \"C\" int apply(int (*f)(int), int v);\n"
             "static int twice(int v) { return 2 * v; }\n"
             "int main() {\n  Square s;\n#ifdef WITH_APPLY\n  return apply(twice, total(s));\n#else\n"
             "  return total(s);\n#endif\n}\n");
  write_file(project + "/src/apply.c", "int apply(int (*f)(int), int v) { return f(v); }\n");
  std::string entries;
  for (std::string unit : {"src/shapes.cpp", "src/main.cpp", "src/apply.c"}) {
    std::string compiler = unit.ends_with(".c") ? "gcc" : "g++";
    entries += std::string(entries.empty() ? "" : ",\n") + "{\"directory\": \"" + project +
               "/build\", \"file\": \"" + project + "/" + unit + "\", \"arguments\": [\"" + compiler +
               "\", \"-DWITH_APPLY\", \"-I" + project + "/src\", \"-O2\", \"-c\", \"" + project + "/" + unit + "\"]}";
  }
  write_file(project + "/build/compile_commands.json", "[" + entries + "]\n");
  write_file(project + "/Doxyfile",
             "INPUT = src\nEXTRACT_ALL = YES\nEXTRACT_STATIC = YES\nHAVE_DOT = YES\nCALL_GRAPH = YES\n"
             "CALLER_GRAPH = YES\nGENERATE_LATEX = NO\nQUIET = YES\n");
}

captured audit(const std::string& project, const std::string& out, const std::vector<std::string>& more,
               const std::vector<std::string>& environment) {
  std::vector<std::string> command = {"env"};
  command.insert(command.end(), environment.begin(), environment.end());
  command.insert(command.end(), {"sh", "-c", "cd \"$0\" && exec \"$@\"", project, CALLGRAPH_REPORT_PATH,
                                 "--compile-commands", "build/compile_commands.json", "--doxyfile", "Doxyfile",
                                 "--out", out, "--jobs", "2"});
  command.insert(command.end(), more.begin(), more.end());
  return run_capturing(command);
}

TEST(TruthLauncher, ADistccFarmOnThisMachineGivesTheTruthCompiledHere) {
  if (!on_path("distcc") || !on_path("distccd") || !on_path("doxygen") || !on_path("dot"))
    GTEST_SKIP() << "distcc, distccd, doxygen or graphviz is not installed (tools/setup installs them)";
  if (std::string(CALLGRAPH_TRUTH_WRAPPER_PATH).empty())
    GTEST_SKIP() << "the truth's GCC plugin was not built (gcc-12-plugin-dev), and a farm needs it";
  std::string top = temporary_path("truth-launcher");
  fs::remove_all(top);
  fs::create_directories(top);
  std::string project = top + "/project";
  write_project(project);
  fs::create_directories(top + "/distcc");
  farm daemon(top);
  ASSERT_TRUE(listening(daemon.port)) << "distccd did not start on port " << daemon.port;
  // No fallback to this machine, and no pause after a failure: a compile not sent fails.
  std::vector<std::string> client = {"DISTCC_HOSTS=127.0.0.1:" + std::to_string(daemon.port), "DISTCC_FALLBACK=0",
                                     "DISTCC_BACKOFF_PERIOD=0", "DISTCC_DIR=" + top + "/distcc"};

  captured here = audit(project, top + "/here", {}, {});
  ASSERT_EQ(here.result.exit_status, 0) << here.standard_output << here.result.standard_error;
  captured farmed = audit(project, top + "/farmed", {"--truth-launcher", "distcc"}, client);
  ASSERT_EQ(farmed.result.exit_status, 0) << farmed.standard_output << farmed.result.standard_error;
  EXPECT_EQ(daemon.compiled(), 3u) << file_contents(daemon.log);
  for (const char* table : {"truth.tsv", "truth_apart.tsv", "edges.tsv"}) {
    std::string compiled_here = file_contents(top + "/here/" + table);
    EXPECT_FALSE(compiled_here.empty()) << table;
    EXPECT_EQ(file_contents(top + "/farmed/" + table), compiled_here) << table;
  }
  // The call only the build's macro keeps, the virtual call read by the classes' layout and the
  // callback by the call-graph dump: both dumps came back.
  std::string edges = file_contents(top + "/farmed/edges.tsv");
  for (const char* row : {"call\tmain\tapply\tdrawn", "call\ttotal\tShape::area\tdrawn", "call\tmain\ttwice\treference"})
    EXPECT_NE(edges.find(row), std::string::npos) << row << " in\n" << edges;
  std::string truth = file_contents(top + "/farmed/truth.tsv");

  // Again, from the cache the farmed run left: nothing is sent.
  captured again = audit(project, top + "/farmed", {"--truth-launcher", "distcc"}, client);
  ASSERT_EQ(again.result.exit_status, 0) << again.result.standard_error;
  EXPECT_EQ(daemon.compiled(), 3u);
  EXPECT_EQ(file_contents(top + "/farmed/truth.tsv"), truth);

  // A farm that will not compile is said, per unit, as a compile that failed.
  captured refused = audit(project, top + "/refused", {"--truth-launcher", "distcc"},
                           {"DISTCC_HOSTS=127.0.0.1:" + std::to_string(free_port()), "DISTCC_FALLBACK=0",
                            "DISTCC_DIR=" + top + "/distcc"});
  EXPECT_EQ(refused.result.exit_status, 2) << refused.standard_output << refused.result.standard_error;
  EXPECT_NE((refused.standard_output + refused.result.standard_error).find("distcc"), std::string::npos)
      << refused.standard_output << refused.result.standard_error;
  fs::remove_all(top);
}

}  // namespace
