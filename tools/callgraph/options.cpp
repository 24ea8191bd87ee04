#include "options.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace options {

const char usage[] =
    "usage: callgraph_report --compile-commands FILE [--source-root DIR] [--out DIR]\n"
    "                        [--configurations FILE] [--only NAME,...] [--jobs N]\n"
    "                        [--generator PATH]...\n"
    "       callgraph_report --suite DIR [--out DIR] [--configurations FILE] [--only NAME,...]\n"
    "                        [--jobs N]\n"
    "       callgraph_report --tools [--name NAME --compile-commands FILE [--source-root DIR]\n"
    "                        [--program PATH] [--profiled-program PATH]]... [--suite DIR]\n"
    "                        [--generator-out NAME=DIR]... [--out DIR] [--only TOOL,...]\n"
    "\n"
    "Judges the documentation generator's call and caller graphs of a C or C++ project against\n"
    "the compiler's own call graph: every unit of the compile database is compiled again by GCC\n"
    "for its call graph, the generator runs in each configuration, and each edge it draws is\n"
    "drawn, missed, no-graph, reference, invented or not-judged.\n"
    "\n"
    "  --compile-commands FILE  the project's compile_commands.json (may be given more than once)\n"
    "  --source-root DIR        judge the functions defined under DIR, and give DIR to the\n"
    "                           generator (default: the deepest folder holding every file)\n"
    "  --out DIR                where the results go (default: ./callgraph)\n"
    "  --configurations FILE    the generator's configurations (default: the ones shipped)\n"
    "  --generator PATH         run this generator (a path, or a name on PATH); more than once to\n"
    "                           compare them: the first's results in the out folder, each other's\n"
    "                           in doxygen-<version>/ inside it, and versions.tsv (default: doxygen)\n"
    "  --only NAME,...          run only these configurations (and those they start from)\n"
    "  --jobs N                 at most N compilers or generators at once (default: one per\n"
    "                           processor)\n"
    "  --suite DIR              judge every case of a suite instead: DIR/<category>/<case>/, each\n"
    "                           a tiny project, and write a ready example of each fault found\n"
    "                           (default configurations: defaults+EXTRACT_ALL, full and\n"
    "                           full+CLANG_ASSISTED_PARSING+std)\n"
    "  --tools                  run the other call-graph tools instead (cflow, cscope, global,\n"
    "                           clang, callgrind, gprof; --only picks some) on each project and\n"
    "                           the suite, judged against the same truth; writes tools.tsv\n"
    "  --name NAME              (--tools) starts a project: the --compile-commands,\n"
    "                           --source-root, --program and --profiled-program after it are its\n"
    "  --program PATH           (--tools) the project's program, run once under callgrind\n"
    "  --profiled-program PATH  (--tools) the same built with -pg, run once for gprof\n"
    "  --generator-out NAME=DIR (--tools) the generator's results on project NAME (or suite), put\n"
    "                           beside the tools' rows\n"
    "  --help                   this text\n"
    "\n"
    "Writes summary.tsv, edges.tsv, truth.tsv, truth_apart.tsv and index.html into the out\n"
    "folder, and a folder per configuration. Exit status: 0 when everything asked was judged, 1\n"
    "when only a part was (the summary says which), 2 on bad usage or when nothing was judged.\n";

parsed parse(const std::vector<std::string>& arguments) {
  parsed result;
  options& o = result.values;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
      return result;
    }
    if (a == "--tools") {
      o.tools = true;
      continue;
    }
    std::string name = a, value;
    bool joined = false;
    if (std::size_t equals = a.find('='); a.rfind("--", 0) == 0 && equals != std::string::npos) {
      name = a.substr(0, equals);
      value = a.substr(equals + 1);
      joined = true;
    }
    const char* const with_value[] = {"--compile-commands", "--source-root", "--out",
                                      "--configurations", "--only", "--jobs", "--suite", "--generator",
                                      "--name", "--program", "--profiled-program",
                                      "--generator-out"};
    bool known = false;
    for (const char* option : with_value) known |= name == option;
    if (!known) {
      result.error = a.rfind("-", 0) == 0 ? "unknown option " + a : "unexpected argument " + a;
      return result;
    }
    if (!joined) {
      if (i + 1 == arguments.size()) {
        result.error = name + " needs a value";
        return result;
      }
      value = arguments[++i];
    }
    if (value.empty()) {
      result.error = name + " needs a value";
      return result;
    }
    bool of_project = name == "--compile-commands" || name == "--source-root" ||
                      name == "--program" || name == "--profiled-program";
    if (of_project && o.projects.empty()) o.projects.emplace_back();
    if (name == "--name") {
      o.projects.push_back({value, {}, "", "", ""});
    } else if (name == "--compile-commands") {
      o.projects.back().compile_commands.push_back(value);
    } else if (name == "--generator") {
      o.generators.push_back(value);
    } else if (name == "--suite") {
      o.suite = value;
    } else if (name == "--source-root") {
      o.projects.back().source_root = value;
    } else if (name == "--program") {
      o.projects.back().program = value;
    } else if (name == "--profiled-program") {
      o.projects.back().profiled_program = value;
    } else if (name == "--generator-out") {
      std::size_t equals = value.find('=');
      if (equals == std::string::npos || equals == 0 || equals + 1 == value.size()) {
        result.error = "--generator-out takes NAME=DIR, not " + value;
        return result;
      }
      o.generator_out.push_back({value.substr(0, equals), value.substr(equals + 1)});
    } else if (name == "--out") {
      o.out = value;
    } else if (name == "--configurations") {
      o.configurations = value;
    } else if (name == "--only") {
      std::istringstream names(value);
      for (std::string n; std::getline(names, n, ',');)
        if (!n.empty()) o.only.push_back(n);
    } else {
      char* end = nullptr;
      long jobs = std::strtol(value.c_str(), &end, 10);
      if (*end != '\0' || jobs < 1 || jobs > 1024) {
        result.error = "--jobs takes a whole number from 1 to 1024, not " + value;
        return result;
      }
      o.jobs = static_cast<int>(jobs);
    }
  }
  if (!o.projects.empty()) {
    o.compile_commands = o.projects.front().compile_commands;
    o.source_root = o.projects.front().source_root;
  }
  if (o.tools) {
    for (const project& p : o.projects)
      if (p.compile_commands.empty())
        result.error = "--compile-commands FILE is needed for " +
                       (p.name.empty() ? std::string("the project") : p.name);
    if (o.projects.empty() && o.suite.empty())
      result.error = "--compile-commands FILE or --suite DIR is needed";
    return result;
  }
  bool tools_only = !o.generator_out.empty() ||
                    std::any_of(o.projects.begin(), o.projects.end(), [](const project& p) {
                      return !p.name.empty() || !p.program.empty() || !p.profiled_program.empty();
                    });
  if (tools_only)
    result.error = "--name, --program, --profiled-program and --generator-out go with --tools";
  else if (!o.suite.empty() && (!o.compile_commands.empty() || !o.source_root.empty()))
    result.error = "--suite takes no compile database or source root";
  else if (o.compile_commands.empty() && o.suite.empty())
    result.error = "--compile-commands FILE is needed";
  return result;
}

}  // namespace options
