// callgraph_report: the documentation generator's call and caller graphs of a C or C++ project,
// held against the compiler's own call graph. main reads the flags and hands over to the mode
// they ask for; each mode is a short sequence of stages (modes/).
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "audit/out_folder.h"
#include "audit/tool.h"
#include "modes/asked.h"
#include "modes/modes.h"
#include "options.h"
#include "runs/processes.h"
#include "runs/truth_compile.h"

namespace {

struct mode {
  const char* name;
  const char* help;
  bool (*chosen)(const options::options& o);
  int (*run)(const options::options& o, modes::session& s);
};

// In the order they are tried: the first whose flag is given runs.
const mode modes_table[] = {
    {"version", "the tool's version and the generator's",
     [](const options::options& o) { return o.version; }, modes::version},
    {"tools", "the other call-graph tools on projects and the suite",
     [](const options::options& o) { return o.tools; }, modes::tools},
    {"reduce-check", "a reduction's check, run by its test script",
     [](const options::options& o) { return !o.reduce_check.empty(); }, modes::reduce_check},
    {"reduce", "the faults an audit found, each cut to a small example",
     [](const options::options& o) { return o.reduce; }, modes::reduce},
    {"doxyfile", "the user's own Doxyfile judged, and what to change",
     [](const options::options& o) { return !o.doxyfile.empty(); }, modes::doxyfile},
    {"project", "a project or the case suite, in each configuration, under each generator",
     [](const options::options&) { return true; }, modes::generators},
};

// What an interrupt cut short, in one line: nothing the run made looks finished.
void said_stopped(const processes::stopped& s, const options::options& o, const modes::session& run) {
  if (isatty(STDERR_FILENO)) std::fputs("\r\033[K", stderr);
  std::string line = std::string("callgraph_report: stopped by ") +
                     (s.signal == SIGINT ? "SIGINT" : s.signal == SIGTERM ? "SIGTERM" : "SIGHUP") +
                     ": " + std::to_string(s.cut_short.size()) +
                     (s.cut_short.size() == 1 ? " process" : " processes") + " cut short";
  for (std::size_t i = 0; i < s.cut_short.size() && i < 3; ++i)
    line += (i ? "; " : " (") + s.cut_short[i];
  if (s.cut_short.size() > 3) line += "; and " + std::to_string(s.cut_short.size() - 3) + " more";
  if (!s.cut_short.empty()) line += ")";
  // A reduction's examples are each whole once written; only its table is left unwritten.
  if (o.reduce)
    line += "; no reduced.tsv written in " + (std::filesystem::path(o.from) / "reproducers").string() +
            " (the examples cut before are there)";
  else
    line += "; no results written in " + modes::out_path(o).string();
  if (run.earlier_results_removed)
    line += ", and those of the earlier run there were removed when this one began";
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

// The status to end with once standard output has taken all it was given; a report that could
// not be written is a run that did not do its job.
int with_output_written(int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "callgraph_report: write error on standard output: %s\n", std::strerror(errno));
    return 2;
  }
  return status;
}

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // A unit's files, its call graph and the tables are megabytes each: buffers that large go back
  // to the system when let go, not kept for a size the run never asks for again; and two heaps,
  // not one a thread, since freed memory stays with the heap that gave it.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_ARENA_MAX, 2);
#endif
  options::parsed parsed = options::parse(std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.values.help) {
    std::fputs(options::usage().c_str(), stdout);
    return with_output_written(0);
  }
  if (!parsed.status) {
    std::fprintf(stderr, "callgraph_report: %s (see --help)\n", parsed.status.why().c_str());
    return 2;
  }
  processes::handle_stop_signals();
  truth_compile::set_launcher(parsed.values.truth_launcher);
  modes::session run;
  try {
    for (const mode& m : modes_table)
      if (m.chosen(parsed.values)) return with_output_written(m.run(parsed.values, run));
  } catch (const processes::stopped& s) {
    said_stopped(s, parsed.values, run);
    // Ended by the signal itself, as a shell or a make that ran it expects.
    std::signal(s.signal, SIG_DFL);
    std::raise(s.signal);
    return 128 + s.signal;
  } catch (const std::exception& e) {
    return audit::fail(e.what());
  }
  return 2;
}
