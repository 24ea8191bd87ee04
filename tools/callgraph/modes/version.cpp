// callgraph_report --version: the tool's version, the generator's it would run and graphviz's.
#include <cstdio>
#include <filesystem>

#include "audit/tool.h"
#include "modes/modes.h"
#include "runs/doxygen_run.h"
#include "runs/processes.h"

namespace modes {

// Reports what it finds and returns 0 even where doxygen or dot is absent: a missing program is a
// line of the report, not a failure.
int version(const options::options&, session&) {
  std::printf("callgraph_report %s\n", CALLGRAPH_VERSION);
  std::filesystem::path data = audit::data_folder();
  std::printf("its configurations: %s\nits case suite: %s\n", (data / "configurations.txt").c_str(),
              (data / "cases").c_str());
  // An empty path means not found, so doxygen is asked for its version only when there is one to
  // run.
  std::string doxygen = processes::found_on_path("doxygen");
  if (doxygen.empty())
    std::printf("doxygen: not on the path (apt-get install doxygen)\n");
  else
    std::printf("%s (%s)\n", doxygen_run::version_of(doxygen).c_str(), doxygen.c_str());
  std::string dot = processes::found_on_path("dot");
  // The joined string is a temporary that lives until this statement ends, long enough for printf
  // to read it.
  std::printf("%s\n", dot.empty() ? "dot: not on the path (apt-get install graphviz)"
                                  : ("graphviz's dot (" + dot + ")").c_str());
  return 0;
}

}  // namespace modes
