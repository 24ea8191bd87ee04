#include "reduce/finish.h"


#include <cstdio>

#include "audit/tool.h"
#include "base/atomic_file.h"
#include "model/doxyfile_cut.h"
#include "readers/suite_cases.h"
#include "runs/doxygen_run.h"
#include "runs/processes.h"
#include "writers/reproducer.h"

namespace reduction {

namespace fs = std::filesystem;

namespace {

// The settings the generator needs for the fault, `wanted`'s then.
configuration::setting_map cut_settings(check_case& wanted, const fs::path& dir,
                                        const std::vector<std::string>& changed) {
  doxyfile_cut::cut cut(wanted.settings, changed);
  while (cut.trying()) {
    check_case without = wanted;
    without.settings = cut.without_next();
    cut.tried(check(without, dir).shows);
  }
  wanted.settings = cut.settings();
  return wanted.settings;
}

}  // namespace

// The Doxyfile cut the same way; then the example, laid out for reading where clang-format is
// there and the fault still shows so, judged once more as it is and written as a reproducer.
step::status finish(const context& x, example_work& c) {
  const audit_folder& a = x.a;
  const chosen_edge& p = *c.chosen;
  configuration::setting_map settings = cut_settings(c.wanted, c.work / "cut", a.changed);
  fs::path cut = c.work / "cut", example = c.work / "example";
  std::error_code failed;
  fs::remove_all(example, failed);
  // Each file where the example has it: files apart at their paths under the project's root.
  std::vector<std::pair<std::string, std::string>> placed;  // its name in the cut, its path
  for (const std::string& name : files_in(c.wanted, cut))
    placed.emplace_back(name, c.wanted.tree.empty() ? name : c.wanted.tree.at(name));
  // False where a formatted file could not be written: the example stays as cut.
  auto place = [&](bool formatted) {
    for (const auto& [name, path] : placed) {
      fs::create_directories((example / path).parent_path(), failed);
      fs::copy_file(cut / name, example / path, fs::copy_options::overwrite_existing, failed);
      if (!formatted) continue;
      processes::printed text = processes::run_for_output({"clang-format", readable_style, name}, cut.string());
      if (text.ran && !text.text.empty() &&
          !atomic_file::write(example / path, text.text.ends_with('\n') ? text.text : text.text + "\n"))
        return false;
    }
    return true;
  };
  place(false);
  // Laid out for reading: a small example. clang-format can take minutes on a cut that stopped
  // at its time limit still large.
  constexpr std::size_t readable = 1000;  // lines of code
  if (!processes::found_on_path("clang-format").empty() && lines_in(c.wanted, cut) <= readable) {
    if (!place(true) || !check(c.wanted, example).shows) place(false);
  }
  c.wanted.dot_stand_in.clear();
  check_result last = check(c.wanted, example);
  if (!last.shows) {
    return step::status::failed("the cut example no longer shows the fault: " + last.why);
  }
  std::vector<std::string> files;
  c.ex.lines_after = 0;
  for (const auto& [name, path] : placed) {
    files.push_back(path);
    c.ex.lines_after += lines_in(example / path);
  }
  std::sort(files.begin(), files.end());
  last.row.configuration = a.configuration;
  std::string unit = (example / (c.wanted.tree.empty() ? c.name : c.wanted.tree.at(c.name))).string();
  suite_cases::case_folder folder{a.configuration, c.ex.name, example.string(), files, {unit},
                                  std::string(call_judge::name_of(p.verdict)) + ", " + call_judge::text_of(p.cause) +
                                      ": " + base_name(p.caller) + " -> " +
                                      base_name(p.callee)};
  c.ex.directory = a.from / "reproducers" / a.configuration / c.ex.name;
  return reproducer::write(folder, last.row, last.truth, settings, doxygen_run::version_of(x.doxygen),
                           c.ex.directory.string());
}

// " (947 after the declarations ..., 155 after ..., before C-Vise; C-Vise left 84, cut part by part
// again)", as far as each cut went.
namespace {

std::string cuts_beside_cvise(const example& ex) {
  std::string said;
  if (ex.lines_declarations)
    said = std::to_string(ex.lines_declarations) + " after the declarations that the caller and the callee name";
  if (ex.lines_parts)
    said += (said.empty() ? "" : ", ") + std::to_string(ex.lines_parts) +
            " after the declarations, scopes and bodies the fault does not need went" +
            (ex.laid_out == example::layout::apart                ? ", its files kept apart"
             : ex.laid_out == example::layout::callers_file_apart ? ", the caller's header kept apart"
                                                                  : "") +
            (ex.expanded ? ", its macros expanded" : "") +
            (ex.instantiated ? ", the caller and callee instantiated explicitly" : "");
  if (said.empty()) return "";
  said = " (" + said + ", before C-Vise";
  if (ex.lines_cvise)
    said += "; C-Vise left " + std::to_string(ex.lines_cvise) + ", cut part by part again";
  return said + ")";
}

// Where an example came from, and which generators show its fault, in its README.
std::string origin_text(const audit_folder& a, const example& ex, int time_limit) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.0f", ex.seconds);
  std::string text =
      "\n## Where it came from\n\nCut by C-Vise from `" + ex.unit + "` of the project in " +
      a.root.string() +
      (ex.within.empty() ? "" : " (a source that `" + ex.within + "` includes, compiled alone with its options)") +
      (ex.kept_source.empty() ? "" : " (with the other sources it includes left out, but `" + ex.kept_source + "`)") +
      ", where the edge `" +
      ex.caller + " -> " + ex.callee + "` reads `" + call_judge::name_of(ex.verdict) +
      "` (" + call_judge::text_of(ex.cause) + ") in the " + dot_graph::name_of(ex.graph) + " graphs of `" + a.configuration + "`, at " +
      ex.origin + ": " + std::to_string(ex.lines_before) + " lines of code, with the project's "
      "headers it reads, cut to " + std::to_string(ex.lines_after) + " in " + seconds + " s" +
      cuts_beside_cvise(ex) + ".\n";
  if (!ex.complete)
    text += "\nThe cut stopped at its time limit (" + std::to_string(time_limit) +
            " s): this is the smallest case so far, not the smallest C-Vise would find.\n";
  return text;
}

}  // namespace

// Which generators show the fault: the example's own script, run with each; said in its README.
void try_generators(const context& x, const std::vector<std::string>& generators, example& ex) {
  std::string text = origin_text(x.a, ex, x.asked.time_limit) + "\n## Generators\n\n";
  fs::path log = ex.directory.parent_path() / (ex.name + ".reproduce.log");
  for (const std::string& g : generators) {
    std::vector<processes::finished> r = processes::run_all(
        {{{"sh", (ex.directory / "reproduce").string()}, ex.directory.string(), log.string(), "",
          {"DOXYGEN=" + g}}},
        1);
    std::error_code failed;
    fs::remove(log, failed);
    bool shows = r.front().ran;
    if (shows) ex.reproduced_by.push_back(doxygen_run::version_of(g));
    text += "- " + doxygen_run::version_of(g) + ": " + (shows ? "reproduces" : "does not reproduce") + "\n";
  }
  if (step::status told = atomic_file::append(ex.directory / "README.md", text); !told)
    ex.not_cut = "its README cannot say which generators show it: " + told.why();
  else if (step::status packed = reproducer::pack(ex.directory.string()); !packed)
    ex.not_cut = packed.why();
}

// The table of them all, and each on the terminal; status 1 where one was not cut.
int write_table(const audit_folder& a, const std::vector<example>& examples) {
  std::string tsv = "example\tverdict\tcause\tgraph\tcaller\tcallee\torigin\tlines_before\tlines_after\t"
                    "seconds\tcomplete\treproduced_by\n";
  int status = 0;
  for (const example& ex : examples) {
    if (!ex.not_cut.empty()) {
      std::printf("%s: not cut: %s\n", ex.name.c_str(), ex.not_cut.c_str());
      status = 1;
      continue;
    }
    std::string by;
    for (const std::string& g : ex.reproduced_by) by += (by.empty() ? "" : ", ") + g;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", ex.seconds);
    tsv += ex.name + "\t" + call_judge::name_of(ex.verdict) + "\t" + call_judge::text_of(ex.cause) + "\t" +
           dot_graph::name_of(ex.graph) + "\t" + ex.caller + "\t" +
           ex.callee + "\t" + ex.origin + "\t" + std::to_string(ex.lines_before) + "\t" +
           std::to_string(ex.lines_after) + "\t" + seconds + "\t" + (ex.complete ? "yes" : "no") +
           "\t" + by + "\n";
    std::printf("%s: %zu lines of code from %zu, %s s%s: %s\n", ex.name.c_str(), ex.lines_after,
                ex.lines_before, seconds, ex.complete ? "" : " (stopped at the time limit)",
                ex.directory.c_str());
  }
  fs::path table = a.from / "reproducers" / a.configuration / "reduced.tsv";
  std::error_code failed;
  fs::create_directories(table.parent_path(), failed);
  if (step::status written = atomic_file::write(table, tsv); !written) return audit::fail(written.why());
  std::printf("examples: %s\n", table.c_str());
  return status;
}

}  // namespace reduction
