#include "reduce/rewrites.h"


#include "base/atomic_file.h"
#include "model/names.h"
#include "readers/file_text.h"
#include "readers/preprocessed_lines.h"
#include "reduce/declaration_cut.h"
#include "runs/processes.h"
#include "runs/unit_sources.h"

namespace reduction {

namespace fs = std::filesystem;

// What is left of the unit with its macros expanded, where the fault still shows so: a macro's
// definition is one part, which stays whole while any of its uses is needed, and what it writes
// is cut apart only a statement at a time. Its #if groups are decided too; what it includes from
// outside stays included, and its #define lines stay for the next cut to take those nothing
// needs. Laid out by clang-format, without which an expansion is one line. Not kept where
// `no_larger` and it has more lines of code than the unit. True where the unit was replaced.
bool expand_macros(const context& x, example_work& c, bool no_larger) {
  fs::path file = c.work / "cut" / c.name, dir = c.work / "expanded";
  std::string text = file_text(file.string());
  // Its files apart would be written into it.
  if (processes::found_on_path("clang-format").empty() || !declaration_cut::defines_a_macro(text) ||
      !c.wanted.tree.empty())
    return false;
  std::error_code failed;
  fs::remove_all(dir, failed);
  fs::create_directories(dir, failed);
  x.shown.say("expanding the macros of " + c.ex.name, 0, 1);
  std::vector<std::string> preprocess = c.wanted.compiler;
  preprocess.insert(preprocess.end(), {"-E", "-dD", "-w", "-o", "preprocessed.ii", c.name});
  if (!atomic_file::write(dir / c.name, text) || !processes::run_for_output(preprocess, dir.string()).ran)
    return false;
  std::string own = preprocessed_lines::own_text(file_text((dir / "preprocessed.ii").string()), c.name, text);
  fs::remove(dir / "preprocessed.ii", failed);  // of all the headers, up to megabytes
  if (own.empty() || !atomic_file::write(dir / c.name, own)) return false;
  processes::printed formatted = processes::run_for_output(
      {"clang-format", readable_style, c.name}, dir.string());
  if (!formatted.ran || formatted.text.empty() ||
      (no_larger && unit_sources::lines_of_code(formatted.text) > unit_sources::lines_of_code(text)) ||
      !atomic_file::write(dir / c.name, formatted.text) || !check(c.wanted, dir).shows)
    return false;
  return atomic_file::write(file, formatted.text).ok();
}

// The unit with explicit instantiations of the caller and the callee where they are a template's
// functions, where the fault still shows so: then the chain of callers that had to emit them can
// go. An instantiation the front end refuses alone is left out. True where the unit was replaced.
bool instantiate(const context& x, example_work& c, const truth::program& t) {
  fs::path file = c.work / "cut" / c.name, dir = c.work / "instantiated";
  std::vector<std::string> candidates;
  for (const std::string* end : {&c.wanted.caller, &c.wanted.callee})
    for (const truth::function& f : t.functions)
      if (f.name == base_name(*end))
        for (const std::string& line : names::explicit_instantiations(f.symbol))
          if (std::find(candidates.begin(), candidates.end(), line) == candidates.end()) candidates.push_back(line);
  if (candidates.empty()) return false;
  x.shown.say("instantiating the templates of " + c.ex.name, 0, 1);
  std::error_code failed;
  if (!with_the_others(c, dir, c.name)) return false;
  std::vector<std::string> syntax = c.wanted.compiler;
  syntax.insert(syntax.end(), {"-fsyntax-only", "-w", c.name});
  const std::string text = file_text(file.string());
  std::string with = text;
  for (const std::string& line : candidates)
    if (atomic_file::write(dir / c.name, text + "\n" + line + "\n").ok() &&
        processes::run_for_output(syntax, dir.string()).ran)
      with += "\n" + line + "\n";
  if (with == text || !atomic_file::write(dir / c.name, with) || !check(c.wanted, dir).shows) return false;
  for (const std::string& line : candidates)
    if (with.find("\n" + line + "\n") != std::string::npos) c.instantiations.insert(line);
  return atomic_file::write(file, with).ok();
}

}  // namespace reduction
