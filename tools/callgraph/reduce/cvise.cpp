#include "reduce/cvise.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

#include "audit/tool.h"
#include "base/atomic_file.h"
#include "readers/file_text.h"
#include "runs/processes.h"

namespace reduction {

namespace fs = std::filesystem;

// C-Vise's passes that cut much at a time: lines of the file at the outer depths of nesting, each
// halved until nothing more goes, then function bodies and unused functions. Lines first: on a
// googletest unit of parameter tests they cut 25 times as much in three minutes. On its unit tests
// function bodies cut more, and turns between the two cut less in all.
namespace {

const char coarse_passes[] = R"({"first": [], "main": [
  {"pass": "lines", "arg": "0"}, {"pass": "lines", "arg": "1"}, {"pass": "lines", "arg": "2"},
  {"pass": "clangbinarysearch", "arg": "replace-function-def-with-decl", "c": true},
  {"pass": "clangbinarysearch", "arg": "remove-unused-function", "c": true},
  {"pass": "lines", "arg": "3"}], "last": []}
)";

// The C++ standard clang_delta reads the unit by, the entry's own; unsaid, C-Vise tries each in
// turn at every one of its passes, a cost that grows with the file. GCC's default is C++17.
std::string clang_delta_standard(const check_case& s) {
  std::string standard = "c++17";
  for (const std::string& option : s.compiler) {
    std::string_view o = option;
    if (!o.starts_with("-std=c++") && !o.starts_with("-std=gnu++")) continue;
    std::string_view year = o.substr(o.find("++") + 2);
    static const std::map<std::string_view, std::string> by_year = {
        {"98", "c++98"}, {"03", "c++98"}, {"11", "c++11"}, {"0x", "c++11"}, {"14", "c++14"},
        {"1y", "c++14"}, {"17", "c++17"}, {"1z", "c++17"}, {"20", "c++20"}, {"2a", "c++20"},
        {"23", "c++2b"}, {"2b", "c++2b"}, {"26", "c++2b"}, {"2c", "c++2b"}};
    if (auto known = by_year.find(year); known != by_year.end()) standard = known->second;
  }
  return standard;
}

// A word for sh, whatever it holds.
std::string shell_word(const std::string& word) {
  std::string quoted = "'";
  for (char ch : word) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

std::string shell_line(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& w : words) line += (line.empty() ? "" : " ") + shell_word(w);
  return line;
}

// The C-Vise run of one example, as one command: its test script, its scratch folder and the
// script that runs C-Vise, written into its work folder. Why not, where they cannot be.
step::status cvise_command(const request& o, int jobs, example_work& c, processes::command& command) {
  fs::path test = c.work / "interesting.sh";
  std::string script = "#!/bin/sh\n# The fault still shows: GCC compiles the unit, and the generator gives the edge\n"
                       "# the same verdict and cause.\nexec " +
                       shell_line({audit::own_program(), "--reduce-check", (c.work / "check.json").string()}) + "\n";
  if (step::status written = written_program(test, script); !written) {
    return written;
  }
  // C-Vise's own scratch folders, in a short temporary folder of ours: the sockets Python's
  // processes meet by have short paths, which an out folder deep in a tree would pass.
  const char* system_tmp = std::getenv("TMPDIR");
  c.scratch = std::string(system_tmp && *system_tmp ? system_tmp : "/tmp") + "/cvise-cut.XXXXXX";
  if (!mkdtemp(c.scratch.data())) {
    std::string why = std::string("cannot make a temporary folder: ") + std::strerror(errno);
    c.scratch.clear();
    return step::status::failed(why);
  }
  // A project's unit is tens of thousands of lines, mostly its headers: C-Vise's first passes take
  // out one include or #if at a time, each a whole check. Lines and whole functions go first, in
  // halves, then C-Vise's own passes cut what is left. A small unit needs no such start.
  fs::path coarse = c.work / "coarse-passes.json";
  if (step::status written = atomic_file::write(coarse, coarse_passes); !written) {
    return written;
  }
  std::vector<std::string> cvise = {"cvise", "--n", std::to_string(jobs), "--timeout", "120", "--tidy"};
  if (!fs::path(c.name).extension().string().ends_with(".c"))
    cvise.insert(cvise.end(), {"--clang-delta-std", clang_delta_standard(c.wanted)});
  std::vector<std::string> first = cvise, then = cvise;
  first.insert(first.end(), {"--pass-group-file", coarse.string()});
  std::vector<std::string> files = files_in(c.wanted, c.work / "cut");
  for (std::vector<std::string>* run : {&first, &then}) {
    run->push_back(test.string());
    run->insert(run->end(), files.begin(), files.end());
  }
  constexpr std::size_t large = 1000;  // lines of code
  std::string runs = "#!/bin/sh\n# C-Vise cuts the unit while interesting.sh holds" +
                     std::string(lines_in(c.wanted, c.work / "cut") > large
                                     ? ": lines and whole functions first.\n" + shell_line(first) + " &&\n"
                                     : ".\n") +
                     "exec " + shell_line(then) + "\n";
  if (step::status written = atomic_file::write(c.work / "cut.sh", runs); !written) {
    return written;
  }
  command = {{"sh", (c.work / "cut.sh").string()}, (c.work / "cut").string(), (c.work / "cvise.log").string(), "",
             {"TMPDIR=" + c.scratch}};
  // Less the time it took to choose, and the part-by-part cut's after it.
  command.time_limit = std::max(1.0, o.time_limit - c.ex.seconds - after_cvise * o.time_limit);
  return step::done();
}

// C-Vise cuts every example at once, the processors shared between them: on a small unit it
// waits on each check in turn more than it computes. A check of two processes at once has two
// processors: more checks than that slow the one C-Vise waits on (on a googletest unit, 13 at once
// on 13 cores took off 12.3 % in 4m40s, 4 at once 20.3 % in 5m04s). At the time limit the
// smallest so far stays.
}  // namespace

void cut_with_cvise(const context& x, std::vector<example_work*>& all) {
  const request& o = x.asked;
  // Rounded up: 13 jobs among 7 examples would give each C-Vise one check at a time and leave 6
  // jobs idle, where a few checks more than jobs cost little.
  int examples = static_cast<int>(std::max<std::size_t>(all.size(), 1));
  int share = (o.jobs + examples - 1) / examples;
  std::vector<processes::command> commands;
  std::vector<example_work*> cut;
  for (example_work* c : all) {
    processes::command command;
    if (step::status made = cvise_command(o, std::max(1, c->wanted.front_end_first ? share : (share + 1) / 2), *c, command);
        !made) {
      c->ex.not_cut = made.why();
      continue;
    }
    commands.push_back(command);
    cut.push_back(c);
  }
  std::vector<processes::finished> done;
  try {
    // Each example's lines of code now against where it began, and the time its limit leaves.
    auto watch = [&](const processes::batch_state& state) {
      std::string sizes;
      double left = 0;
      for (std::size_t k : state.running) {
        const example_work& c = *cut[k];
        sizes += (sizes.empty() ? "" : ", ") + c.ex.name + " " + std::to_string(lines_in(c.wanted, c.work / "cut")) +
                 " of " + std::to_string(c.ex.lines_before);
        left = std::max(left, commands[k].time_limit - state.seconds);
      }
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.0f", std::max(0.0, left));
      x.shown.say("C-Vise cutting: " + sizes + " lines of code; " + std::to_string(state.done) + " of " +
                  std::to_string(cut.size()) + " ended, at most " + seconds + " s left");
    };
    done = processes::run_all(commands, static_cast<int>(commands.size()), watch, {});
  } catch (const processes::stopped&) {
    std::error_code failed;
    for (example_work* c : all)
      if (!c->scratch.empty()) fs::remove_all(c->scratch, failed);
    throw;
  }
  for (std::size_t i = 0; i < cut.size(); ++i) {
    example_work& c = *cut[i];
    std::error_code failed;
    fs::remove_all(c.scratch, failed);
    c.cvise_seconds = done[i].seconds;
    c.ex.complete = done[i].ran;
    if (!done[i].ran && !done[i].timed_out) {
      std::string log = file_text((c.work / "cvise.log").string());
      c.ex.not_cut = "C-Vise " + done[i].why + ": " + log.substr(log.rfind('\n', log.size() - 2) + 1);
    }
  }
}

}  // namespace reduction
