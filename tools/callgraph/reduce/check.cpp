#include "reduce/check.h"

#include <nlohmann/json.hpp>

#include "audit/generator_output.h"
#include "audit/progress.h"
#include "audit/truth_reading.h"
#include "base/paths.h"
#include "model/call_judge.h"
#include "model/names.h"
#include "runs/doxygen_run.h"
#include "runs/processes.h"
#include "runs/truth_compile.h"

namespace reduction {

namespace fs = std::filesystem;

std::string base_name(const std::string& name) {
  return names::without_parameters(name.substr(0, name.find(" at ")));
}

namespace {

nlohmann::json json_of(const check_case& s) {
  return {{"file", s.file},       {"compiler", s.compiler}, {"settings", s.settings},
          {"doxygen", s.doxygen}, {"graph", dot_graph::name_of(s.graph)},       {"caller", s.caller},
          {"callee", s.callee},   {"verdict", call_judge::name_of(s.verdict)},   {"cause", call_judge::text_of(s.cause)},
          {"dot_stand_in", s.dot_stand_in}, {"front_end_first", s.front_end_first},
          {"tree", s.tree}};
}

}  // namespace

std::string json_text_of(const check_case& s) { return json_of(s).dump(1) + "\n"; }

bool check_of(const std::string& text, check_case& s) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  try {
    s.file = j.at("file");
    s.compiler = j.at("compiler").get<std::vector<std::string>>();
    s.settings = j.at("settings").get<configuration::setting_map>();
    s.doxygen = j.at("doxygen");
    if (!dot_graph::kind_named(j.at("graph").get<std::string>(), s.graph)) return false;
    s.caller = j.at("caller");
    s.callee = j.at("callee");
    if (!call_judge::verdict_named(j.at("verdict").get<std::string>(), s.verdict)) return false;
    s.cause = call_judge::cause_named(j.at("cause").get<std::string>());
    s.dot_stand_in = j.value("dot_stand_in", "");
    s.front_end_first = j.value("front_end_first", true);
    s.tree = j.value("tree", std::map<std::string, std::string>{});
  } catch (const nlohmann::json::exception&) {
    return false;
  }
  // Its names become paths under the folder the check runs in: none may lead out of it.
  auto one_name = [](const std::string& name) { return paths::stays_inside(name) && name.find('/') == std::string::npos; };
  if (!one_name(s.file)) return false;
  for (const auto& [name, path] : s.tree)
    if (!one_name(name) || !paths::stays_inside(path)) return false;
  return true;
}

check_result check(const check_case& s, const fs::path& dir) {
  check_result c;
  fs::path work = dir / ".check";
  std::error_code failed;
  fs::remove_all(work, failed);
  fs::create_directories(work, failed);
  fs::path in = dir, file = dir / s.file;
  // Files apart are laid out as the project has them, from the folder's names or its own tree.
  if (!s.tree.empty()) {
    in = work / "tree";
    for (const auto& [name, path] : s.tree) {
      fs::path from = fs::is_regular_file(dir / name, failed) ? dir / name : dir / path;
      if (!fs::is_regular_file(from, failed)) continue;  // a file that went
      fs::create_directories((in / path).parent_path(), failed);
      fs::copy_file(from, in / path, fs::copy_options::overwrite_existing, failed);
    }
    if (s.tree.count(s.file)) file = in / s.tree.at(s.file);
  }
  // Most of C-Vise's variants no longer compile: GCC's front end alone says so, at a fraction of
  // what compiling for the truth and running the generator cost. Where the front end takes longer
  // than the generator (a unit of large headers), the truth's compile says it as soon.
  if (s.front_end_first) {
    audit::clock_type::time_point start = audit::clock_type::now();
    std::vector<std::string> syntax = s.compiler;
    syntax.insert(syntax.end(), {"-fsyntax-only", "-w", file.string()});
    bool compiles = processes::run_for_output(syntax, in.string()).ran;
    c.front_end_seconds = audit::seconds_since(start);
    if (!compiles) {
      c.why = "GCC does not compile it";
      return c;
    }
  }
  std::vector<std::string> arguments = s.compiler;
  arguments.push_back("-c");
  arguments.push_back(file.string());
  compile_database::entry e{in.string(), file.string(), arguments};
  configuration::setting_map settings = s.settings;
  settings["INPUT"] = s.tree.empty() ? file.string() : in.string();
  if (!s.tree.empty()) settings["RECURSIVE"] = "YES";
  settings.erase("EXCLUDE");
  if (!s.dot_stand_in.empty()) settings["DOT_PATH"] = s.dot_stand_in;
  // The truth's compiler and the generator are independent: they run at once.
  truth_compile::plan plan = truth_compile::prepare({e}, (work / "truth").string(), 1);
  std::vector<doxygen_run::request> requests = {{(work / "run").string(), settings}};
  std::vector<processes::command> commands = plan.commands;
  for (const processes::command& command : doxygen_run::prepare(requests, s.doxygen)) commands.push_back(command);
  std::vector<processes::finished> finished = processes::run_all_until(
      commands, 2, [](std::size_t index, const processes::finished& f) { return index == 0 && !f.ran; });
  c.generator_seconds = finished.back().seconds;
  if (!finished.front().ran) {
    c.why = "GCC does not compile it";
    return c;
  }
  truth_compile::compiled units = truth_compile::finish(plan, {finished.front()});
  std::vector<doxygen_run::outcome> ran = doxygen_run::outcomes_of(requests, {finished.back()});
  audit::judging by;
  std::vector<std::string> not_compiled;
  if (!audit::read_truth(units.units, in, by, not_compiled)) {
    c.why = "GCC does not compile it";
    return c;
  }
  audit::stage_clock clock;
  c.row = audit::read_run("check", work / "run", settings, ran.front(), by, false, clock);
  c.truth = by.truth;
  if (!c.row.ran) {
    c.why = "the generator did not run: " + c.row.not_run;
    return c;
  }
  // Overloads share a base name: any edge between them that keeps the verdict and cause will do.
  c.why = "the edge is gone";
  for (const call_judge::edge& edge : c.row.calls.edges) {
    bool kind = edge.graph == s.graph;
    if (!kind || base_name(edge.caller) != base_name(s.caller) ||
        base_name(edge.callee) != base_name(s.callee))
      continue;
    if (edge.verdict == s.verdict && edge.cause == s.cause) {
      c.shows = true;
      return c;
    }
    c.why = std::string("the edge reads ") + call_judge::name_of(edge.verdict) + " (" + call_judge::text_of(edge.cause) + ")";
  }
  return c;
}

}  // namespace reduction
