/*
 * Turns compile-database entries into GCC commands that write call graphs and class dumps in place
 * of objects, runs them, and gathers what each left in its folder. prepare() tests doubtful
 * options, orders the entries by size and builds one command for each; finish_one() reads a unit's
 * folder once its command has ended. compile() does the whole round, while a caller that runs the
 * plan's commands itself uses prepare() and finish(). The launcher words are shared by the whole
 * program: they decide in prepare() whether a unit is compiled directly or preprocessed here and
 * handed on, so set_launcher() has to come before it.
 */
#include "runs/truth_compile.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "base/atomic_file.h"
#include "base/paths.h"
#include "base/source_files.h"
#include "base/source_tokens.h"
#include "readers/file_text.h"

#include <nlohmann/json.hpp>
#include "runs/processes.h"
#include "runs/truth_cache.h"

namespace truth_compile {

namespace {

namespace fs = std::filesystem;

// The first -x settles the language whatever the file is called, and the extension counts only
// where there is none: `-x c++` on a.c gives false.
bool is_c(const compile_database::entry& e) {
  for (std::size_t i = 0; i + 1 < e.arguments.size(); ++i)
    if (e.arguments[i] == "-x") return e.arguments[i + 1] == "c";
  return fs::path(e.file).extension() == ".c";
}

// The name `clang++` itself contains `g++`, so the clang test can't be left out. A name with a
// prefix and a number, such as x86_64-linux-gnu-g++-13, passes.
bool is_gcc(const std::string& compiler) {
  std::string name = fs::path(compiler).filename().string();
  return name.find("clang") == std::string::npos &&
         (name.find("g++") != std::string::npos || name.find("gcc") != std::string::npos);
}

// The compiler's first error lines, or its last words where it names no error.
std::string first_errors(const std::string& output) {
  std::istringstream in(output);
  std::string errors, last;
  int kept = 0;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) last = line;
    if (kept < 3 && line.find("error") != std::string::npos) {
      errors += (errors.empty() ? "" : "\n") + line;
      ++kept;
    }
  }
  return errors.empty() ? last : errors;
}

bool starts(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Options that take their value as the next argument where it is not joined on, GCC's and
// clang's.
bool takes_separate_value(const std::string& a) {
  // An option missing here would be parted from its value: groups_of() would make the value a
  // group of its own, and dropped() would take it for an input file.
  static const std::set<std::string> options = {
      "-I", "-isystem", "-iquote", "-idirafter", "-D", "-U", "-include", "-imacros", "-x", "-o",
      "-MF", "-MT", "-MQ", "-Xlinker", "-Xassembler", "-Xpreprocessor", "-aux-info", "-dumpdir",
      "-dumpbase", "-dumpbase-ext", "-L", "-l", "-T", "-u", "-z", "-e", "-isysroot", "-iprefix",
      "-iwithprefix", "-iwithprefixbefore", "-imultilib", "-B", "--sysroot", "--param",
      "-Xclang", "-target", "-arch", "-include-pch", "-ivfsoverlay", "-mllvm", "-iframework",
      "-F", "-Xarch_host", "-Xarch_device"};
  return options.count(a) > 0 || starts(a, "-Xarch_");
}

// "-fno-exceptions" -> "exceptions"; empty where `a` is no -f option.
std::string f_name(const std::string& a) {
  if (!starts(a, "-f")) return "";
  std::string name = a.substr(2);
  if (starts(name, "no-")) name = name.substr(3);
  return name.substr(0, name.find('='));
}

// Optimisation options of GCC's list that change what the code means or what it calls, which
// the truth keeps.
bool changes_meaning(const std::string& name) {
  static const std::set<std::string> names = {
      "exceptions", "non-call-exceptions", "handle-exceptions", "delete-dead-exceptions",
      "asynchronous-unwind-tables", "unwind-tables", "rtti", "short-wchar", "short-enums",
      "threadsafe-statics", "stack-protector", "stack-protector-all", "stack-protector-strong",
      "stack-protector-explicit", "stack-clash-protection", "wrapv", "wrapv-pointer", "trapv",
      "fast-math", "finite-math-only", "math-errno", "signed-zeros", "trapping-math",
      "rounding-math", "signaling-nans", "associative-math", "reciprocal-math",
      "unsafe-math-optimizations", "cx-limited-range", "cx-fortran-rules", "excess-precision",
      "permitted-flt-eval-methods", "single-precision-constant", "strict-enums",
      "keep-inline-functions", "keep-static-consts", "keep-static-functions", "signed-char",
      "unsigned-char", "plt", "semantic-interposition"};
  return names.count(name) > 0;
}

// One option with its value, or one input file: dropped for the truth.
bool dropped(const std::vector<std::string>& group, const std::set<std::string>& optimisers) {
  // The first word decides for the whole group, so a value goes or stays with its option.
  const std::string& a = group.front();
  if (a.empty() || a[0] != '-') return true;  // an input file: the entry's own is added again
  // Matched whole, since as prefixes some would also take options that have to stay: `-s` would
  // take `-std=c++20`, and `-p` would take `-pthread`.
  static const std::set<std::string> exact = {
      // output and dependency files, and linking
      "-o", "-c", "-S", "-E", "-M", "-MM", "-MD", "-MMD", "-MP", "-MG", "-MF", "-MT", "-MQ",
      "-pipe", "-v", "-###", "-aux-info", "-dumpdir", "-dumpbase", "-dumpbase-ext", "-Xlinker",
      "-Xassembler", "-T", "-shared", "-rdynamic", "-s", "-pie", "-no-pie", "-z", "-u", "-e",
      "-fsyntax-only", "-nostartfiles", "-nodefaultlibs", "-nolibc", "-nostdlib", "-L", "-l",
      // optimisation
      "--param",
      // diagnostics
      "-w", "--no-warnings", "-fansi-escape-codes", "-fno-spell-checking",
      // profiling
      "-pg", "-p", "-ftest-coverage", "--coverage", "-fcoverage-mapping",
      // LTO
      "-fwhole-program"};
  if (exact.count(a)) return true;
  static const char* const prefixes[] = {
      // output and dependency files, and linking
      "--output", "-save-temps", "-fdump-", "-fcallgraph-info", "-fstack-usage", "-Wl,", "-Wa,",
      "-Wp,-M", "-static", "-fuse-ld=", "-L", "-l",
      // optimisation
      "-O",
      // debug information
      "-g", "-fdebug-", "-fno-debug-", "-fvar-tracking", "-fno-var-tracking",
      "-feliminate-unused-debug-", "-fno-eliminate-unused-debug-", "-ffile-prefix-map=",
      "-fmacro-prefix-map=", "-fprofile-prefix-map=", "-fstandalone-debug",
      "-fno-standalone-debug", "-flimit-debug-info", "-fno-limit-debug-info",
      "-fmerge-debug-strings", "-fno-merge-debug-strings",
      // diagnostics and warnings
      "-pedantic", "--pedantic", "-fdiagnostics-", "-fno-diagnostics-", "-fmessage-length=",
      "-fmax-errors=", "-ftemplate-backtrace-limit=", "-fshow-column", "-fno-show-column",
      "-fcolor-diagnostics", "-fno-color-diagnostics", "-fcaret-diagnostics",
      "-fno-caret-diagnostics", "-fconcepts-diagnostics-depth=", "-felide-type", "-fno-elide-type",
      "-fpretty-templates", "-fno-pretty-templates", "-ferror-limit=", "-fmacro-backtrace-limit=",
      // profiling and sanitizers
      "-fprofile-", "-fno-profile-", "-fauto-profile", "-fbranch-probabilities",
      "-fno-branch-probabilities", "-fsanitize", "-fno-sanitize", "-finstrument-functions",
      "-fno-instrument-functions", "-fxray-",
      // LTO
      "-flto", "-fno-lto", "-ffat-lto-objects", "-fno-fat-lto-objects", "-fuse-linker-plugin",
      "-fno-use-linker-plugin", "-flinker-output="};
  for (const char* prefix : prefixes)
    if (starts(a, prefix)) return true;
  // Warnings, but for the options passed on to the preprocessor, assembler or linker.
  if (starts(a, "-W") && !starts(a, "-Wp,")) return true;
  // The remaining optimisation options go by the compiler's own list, under the name without
  // `no-`: -fno-inline is looked up as `inline`. With an empty list none are dropped here.
  std::string name = f_name(a);
  return !name.empty() && optimisers.count(name) && !changes_meaning(name);
}

// The entry's arguments after the compiler, each option with its separate value.
std::vector<std::vector<std::string>> groups_of(const compile_database::entry& e) {
  // For `g++ -I inc -DX a.cpp` the groups are {-I, inc}, {-DX} and {a.cpp}. An option at the very
  // end without its value stands alone.
  std::vector<std::vector<std::string>> groups;
  for (std::size_t i = 1; i < e.arguments.size(); ++i) {
    groups.push_back({e.arguments[i]});
    if (takes_separate_value(e.arguments[i]) && i + 1 < e.arguments.size())
      groups.back().push_back(e.arguments[++i]);
  }
  return groups;
}

// prepare() records an unknown option in this spelling and the command builders look it up in the
// same one, so both have to go through here.
std::string joined(const std::vector<std::string>& group) {
  std::string text;
  for (const std::string& a : group) text += (text.empty() ? "" : " ") + a;
  return text;
}

// GCC's own options, which need no asking.
bool known_to_gcc(const std::string& a) {
  static const char* const prefixes[] = {"-I", "-isystem", "-iquote", "-idirafter", "-D", "-U",
                                         "-include", "-imacros", "-std=", "--std=", "-x"};
  for (const char* prefix : prefixes)
    if (starts(a, prefix)) return true;
  return a == "-pthread";
}

std::string compiler_for(const compile_database::entry& e) {
  const std::string& own = e.arguments.front();
  return is_gcc(own) ? own : is_c(e) ? "gcc" : "g++";
}

// GCC's optimisation options, by name, as `compiler --help=optimizers` lists them.
std::set<std::string> optimisers_of(const std::string& compiler) {
  std::set<std::string> names;
  std::istringstream in(processes::output_of({compiler, "--help=optimizers"}));
  for (std::string line; std::getline(in, line);) {
    std::size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || line.compare(at, 2, "-f") != 0) continue;
    // A line such as `  -fname=[a|b]  text` is cut to `-fname=` here, and f_name() then leaves
    // `name`.
    std::string option = line.substr(at, line.find_first_of(" <[", at) - at);
    if (std::string name = f_name(option); !name.empty()) names.insert(name);
  }
  return names;
}

// How long an entry takes to compile, guessed from its source's size and that of the sources
// (not headers) it includes, as a unity build does.
std::uintmax_t size_of(const compile_database::entry& e) {
  std::error_code failed;
  std::uintmax_t size = fs::file_size(e.file, failed);
  // An unreadable source counts as 0 and so sorts last; its compile is still tried and gives the
  // error.
  if (failed) return 0;
  std::vector<std::string> lines = source_tokens::lines_of(file_text(e.file));
  std::vector<bool> directives = source_tokens::directives_at(lines);
  for (std::size_t l = 0; l < lines.size(); ++l) {
    std::string included;
    bool angled = false;
    if (!directives[l] || !source_tokens::include_of(lines[l], included, angled) || angled) continue;
    fs::path p(included);
    if (!source_files::is_source(p)) continue;
    // The including file's own folder comes first, then the -I folders in their order, relative
    // ones taken from the entry's directory; the first that has the file counts. An all.cpp of
    // 2,000 bytes that includes a.cpp of 30,000 and b.cpp of 50,000 gives 82,000. What those two
    // include in turn is not followed.
    std::vector<fs::path> folders = {fs::path(e.file).parent_path()};
    for (std::size_t i = 1; i < e.arguments.size(); ++i) {
      const std::string& a = e.arguments[i];
      if (a == "-I" && i + 1 < e.arguments.size()) folders.push_back(fs::path(e.directory) / e.arguments[i + 1]);
      else if (a.rfind("-I", 0) == 0 && a.size() > 2) folders.push_back(fs::path(e.directory) / a.substr(2));
    }
    for (const fs::path& folder : folders)
      if (std::uintmax_t n = fs::file_size(folder / p, failed); !failed) {
        size += n;
        break;
      }
  }
  return size;
}

}  // namespace

// Picks by a list of what to keep: search paths, macros, forced includes, the language and its
// standard, and -pthread. Anything else is left out, the input file too, whereas kept_options()
// keeps whatever dropped() does not name.
std::vector<std::string> source_arguments(const compile_database::entry& e) {
  std::vector<std::string> out;
  static const char* const with_value[] = {"-I", "-isystem", "-iquote", "-idirafter", "-D",
                                           "-U", "-include", "-imacros", "-x"};
  for (std::size_t i = 1; i < e.arguments.size(); ++i) {
    const std::string& a = e.arguments[i];
    bool kept = false;
    for (const char* option : with_value) {
      if (a == option && i + 1 < e.arguments.size()) {
        out.push_back(a);
        out.push_back(e.arguments[++i]);
        kept = true;
        break;
      }
      // The joined form, as in `-Iinc`. It must be longer than the option itself, so a bare `-I`
      // that ends the arguments is left out.
      if (a.rfind(option, 0) == 0 && a.size() > std::char_traits<char>::length(option)) {
        out.push_back(a);
        kept = true;
        break;
      }
    }
    if (!kept && (a.rfind("-std=", 0) == 0 || a.rfind("--std=", 0) == 0 || a == "-pthread"))
      out.push_back(a);
  }
  return out;
}

// An option GCC does not know stays in this list, as only prepare() finds those out;
// arguments_for() takes them away by its `unknown` set.
std::vector<std::string> kept_options(const compile_database::entry& e,
                                      const std::set<std::string>& optimisers) {
  std::vector<std::string> out;
  for (const std::vector<std::string>& group : groups_of(e))
    if (!dropped(group, optimisers)) out.insert(out.end(), group.begin(), group.end());
  return out;
}

bool is_c_unit(const compile_database::entry& e) { return is_c(e); }

bool own_compiler_is_gcc(const compile_database::entry& e) { return is_gcc(e.arguments.front()); }

// What tells one build of the plugin from another: its bytes' key.
std::string plugin_build(const std::string& plugin) {
  // Each plugin path is read once in a process, under the lock, so threads that ask together wait
  // for one reading. A plugin rebuilt during the run keeps its first key.
  static std::mutex lock;
  static std::map<std::string, std::string> builds;
  std::lock_guard<std::mutex> held(lock);
  auto [build, fresh] = builds.try_emplace(plugin);
  if (fresh) build->second = truth_cache::key_of({file_text(plugin)});
  return build->second;
}

// Builds the command for a compile done directly, in one step. With a plugin, the call graph and
// the dump go to the names given in its arguments; without one, GCC's own flags ask for both.
// Either way they land in output_directory with endings that finish_one() looks for, so a name
// changed here has to change there. `unknown` holds options as joined() spells them, and
// `optimisers` has to be the list of the compiler that compiler_for() picks.
std::vector<std::string> arguments_for(const compile_database::entry& e,
                                       const std::string& output_directory,
                                       const std::set<std::string>& unknown,
                                       const std::set<std::string>& optimisers,
                                       const std::string& plugin) {
  std::vector<std::string> out = {compiler_for(e)};
  for (const std::vector<std::string>& group : groups_of(e))
    if (!dropped(group, optimisers) && !unknown.count(joined(group)))
      out.insert(out.end(), group.begin(), group.end());
  // No assembly and no object: the audit reads only the call graph, its dump and the source.
  out.push_back("-O0");
  std::string unit = output_directory + "/unit" + fs::path(e.file).extension().string();
  if (plugin.empty()) {
    out.push_back("-fcallgraph-info");
    out.push_back("-fdump-ipa-cgraph");
  } else {
    out.push_back("-fplugin=" + plugin);
    out.push_back("-fplugin-arg-callgraph_truth-out=" + unit + ".ci");
    // What the truth reads of GCC's call-graph dump, written by the plugin in its stead.
    out.push_back("-fplugin-arg-callgraph_truth-dump=" + unit + ".000i.cgraph");
    // The plugin as built, in the command and so in the key its unit's truth is kept under.
    out.push_back("-fplugin-arg-callgraph_truth-build=" + plugin_build(plugin));
  }
  // -save-temps leaves the preprocessed source beside the dumps, which finish_one() records. The
  // assembly it also leaves is deleted there.
  for (const char* flag : {"-save-temps", "-fdirectives-only", "-w", "-fdiagnostics-color=never", "-S"})
    out.push_back(flag);
  // Which member each virtual call names: the slot GCC's call graph gives, in the class's table.
  if (!is_c(e)) out.push_back("-fdump-lang-class");
  out.push_back(e.file);
  out.push_back("-o");
  out.push_back("/dev/null");
  out.push_back("-dumpdir");
  // GCC puts this text in front of each dump's name as it is, so the slash is what makes it a
  // folder. The dump base then gives names such as unit.cpp.000i.cgraph, whatever the source is
  // called.
  out.push_back(output_directory + "/");
  out.push_back("-dumpbase");
  out.push_back("unit" + fs::path(e.file).extension().string());
  return out;
}

namespace {

// Empty where compiles run directly. It is read without a lock, so it has to be set before
// prepare() and left alone while commands are being made.
std::vector<std::string> launcher;

// Options read by the preprocessor alone: a launched compile is of a preprocessed file.
bool preprocessor_only(const std::vector<std::string>& group) {
  // -x belongs here because it would override the .i or .ii ending, by which GCC knows that the
  // text is already preprocessed, and in which language.
  static const char* const prefixes[] = {"-I", "-isystem", "-iquote", "-idirafter", "-D", "-U",
                                         "-include", "-imacros", "-x", "-Wp,"};
  for (const char* prefix : prefixes)
    if (starts(group.front(), prefix)) return true;
  return false;
}

// `e` preprocessed here, then compiled by the launcher: the plugin's call graph on standard
// output, the dumps on standard error.
processes::command launched_command(const compile_database::entry& e, const std::string& output_directory,
                                    const std::set<std::string>& unknown, const std::set<std::string>& optimisers,
                                    const std::string& plugin, const std::string& compiler) {
  std::string extension = fs::path(e.file).extension().string();
  std::string unit = output_directory + "/unit" + extension;
  std::string preprocessed = unit + (is_c(e) ? ".i" : ".ii");
  processes::command c;
  c.first = {compiler_for(e)};
  c.arguments = launcher;
  c.arguments.push_back(compiler);
  // One pass feeds both commands. From `-Iinc -DX -std=c++20` the preprocessing gets all three
  // options and the launched compile only -std=c++20, as the other two have had their effect in
  // the text it is given.
  for (const std::vector<std::string>& group : groups_of(e)) {
    if (dropped(group, optimisers) || unknown.count(joined(group))) continue;
    c.first.insert(c.first.end(), group.begin(), group.end());
    if (!preprocessor_only(group)) c.arguments.insert(c.arguments.end(), group.begin(), group.end());
  }
  // -fdirectives-only leaves macros unexpanded in the preprocessed file, which is why the launched
  // compile gets the flag as well.
  for (const char* flag : {"-O0", "-E", "-fdirectives-only", "-w", "-fdiagnostics-color=never"}) c.first.push_back(flag);
  for (const std::string& a : {e.file, std::string("-o"), preprocessed}) c.first.push_back(a);
  // The classes' layout while GCC parses, then the plugin's reading of the call graph, both on
  // standard error.
  for (const char* flag : {"-O0", "-fplugin-arg-callgraph_truth-dump=stderr", "-fdirectives-only", "-w",
                           "-fdiagnostics-color=never"})
    c.arguments.push_back(flag);
  if (!is_c(e)) c.arguments.push_back("-fdump-lang-class=stderr");
  c.arguments.push_back("-fplugin-arg-callgraph_truth-build=" + plugin_build(plugin));
  for (const std::string& a : {std::string("-S"), preprocessed, std::string("-o"), unit + ".s"}) c.arguments.push_back(a);
  c.directory = e.directory;
  // The preprocessing's words, the launched compile's standard output and its standard error go to
  // three files, which finish_one() tells apart by their endings.
  c.first_output = output_directory + "/compiler.log";
  c.output = unit + ".ci";
  c.error_output = unit + ".dumps";
  return c;
}

}  // namespace

void set_launcher(std::vector<std::string> words) { launcher = std::move(words); }

// Gives the path fixed at build time where no wrapper lies beside the program, the bare name where
// a folder on PATH is the wrapper's own, and the wrapper's full path otherwise.
std::string launched_compiler() {
  std::error_code failed;
  fs::path folder = paths::program_folder(), wrapper = folder.empty() ? fs::path() : folder / "callgraph-truth-g++";
  if (wrapper.empty() || !fs::is_regular_file(wrapper, failed)) return CALLGRAPH_TRUTH_WRAPPER;
  // Installed, by name where the path finds it: a farm's daemon runs only compilers it lists by
  // name, never one by a path a client gives.
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (fs::equivalent(folder, wrapper.parent_path(), failed)) return wrapper.filename().string();
  return wrapper.string();
}

// An empty answer means a compile without the plugin: arguments_for() then asks GCC for its own
// dumps, and prepare() does not use the launcher for that unit.
std::string plugin_for(const std::string& compiler) {
  const char* asked = std::getenv("CALLGRAPH_TRUTH_PLUGIN");
  if (asked && std::string(asked) == "off") return "";
  std::string plugin = paths::own_library(CALLGRAPH_INSTALLED_PLUGIN, CALLGRAPH_TRUTH_PLUGIN);
  if (plugin.empty()) return "";
  // A plugin runs in the compiler it was built for alone.
  static std::mutex lock;
  static std::map<std::string, std::string> built_for;
  std::lock_guard<std::mutex> held(lock);
  // Each compiler name is asked once in a process. Its answer is compared whole with the string
  // fixed at build time, so another version gets no plugin.
  auto [version, fresh] = built_for.try_emplace(compiler);
  if (fresh) version->second = processes::output_of({compiler, "-dumpfullversion", "-dumpmachine"});
  return version->second == CALLGRAPH_TRUTH_PLUGIN_GCC ? plugin : "";
}

// -E with -dM prints the macros defined at the end of the source in place of its text. The empty
// set leaves the -f optimisation options in, while the -O levels still go by their prefix.
processes::command macro_definitions(const compile_database::entry& e, const std::string& output_file) {
  std::vector<std::string> arguments = {compiler_for(e)};
  std::vector<std::string> kept = kept_options(e, {});
  arguments.insert(arguments.end(), kept.begin(), kept.end());
  for (const char* flag : {"-E", "-dM", "-w"}) arguments.push_back(flag);
  arguments.push_back(e.file);
  return {arguments, e.directory, output_file, "", {}};
}

// Runs the short option probes itself but none of the compiles. The plan's sizes, commands,
// launched flags and units all share the index of `entries`; only `order` is a permutation of it.
// A file that can't be read or written here does not stop the plan: the unit's own compile shows
// the trouble later.
plan prepare(const std::vector<compile_database::entry>& entries,
             const std::string& truth_directory, int jobs) {
  plan p;
  compiled& result = p.result;
  std::error_code failed;
  fs::create_directories(truth_directory, failed);
  // The entries as they were, for what reads the truth again later (a reduction).
  nlohmann::json record = nlohmann::json::array();
  for (const compile_database::entry& e : entries)
    record.push_back({{"directory", e.directory}, {"file", e.file}, {"arguments", e.arguments}});
  // Where it cannot be written, the reduction says so when it looks for it.
  if (!atomic_file::write(fs::path(truth_directory) / "compile_commands.json", record.dump(1) + "\n"))
    fs::remove(fs::path(truth_directory) / "compile_commands.json", failed);

  // Each compiler's optimisation options, and the options of entries made for another compiler
  // that GCC does not know: each asked once, of the compiler that compiles them here.
  std::map<std::string, std::set<std::string>> optimisers;
  for (const compile_database::entry& e : entries)
    if (!optimisers.count(compiler_for(e))) optimisers[compiler_for(e)] = optimisers_of(compiler_for(e));
  std::vector<std::pair<std::string, std::vector<std::string>>> asked;  // compiler, group
  std::vector<processes::command> probes;
  for (const compile_database::entry& e : entries) {
    if (is_gcc(e.arguments.front())) continue;
    std::string compiler = compiler_for(e);
    for (const std::vector<std::string>& group : groups_of(e)) {
      if (dropped(group, optimisers[compiler]) || known_to_gcc(group.front())) continue;
      // The same option asked of the same compiler needs one probe, however many units carry it.
      // `asked` and `probes` grow together, so asked[i] is what probes[i] tests.
      if (std::find(asked.begin(), asked.end(), std::make_pair(compiler, group)) != asked.end())
        continue;
      asked.emplace_back(compiler, group);
      // /dev/null is an empty source, so the option is the one thing in the probe that GCC can
      // object to.
      std::vector<std::string> probe = {compiler, "-x", is_c(e) ? "c" : "c++", "-E", "-o",
                                        "/dev/null"};
      probe.insert(probe.end(), group.begin(), group.end());
      probe.push_back("/dev/null");
      probes.push_back({probe, truth_directory,
                        (fs::path(truth_directory) / ("option-" + std::to_string(probes.size() + 1) + ".log")).string(),
                        "", {}});
    }
  }
  std::set<std::string> unknown;
  std::vector<processes::finished> probed = processes::run_all(probes, jobs);
  for (std::size_t i = 0; i < probes.size(); ++i) {
    std::string said = file_text(probes[i].output);
    // An option is given up only where GCC calls it unrecognized. A probe that fails for another
    // reason leaves it in, and the unit's compile then reports the trouble.
    if (!probed[i].ran && said.find("unrecognized") != std::string::npos) {
      unknown.insert(joined(asked[i].second));
      result.left_out.push_back(joined(asked[i].second));
    }
    fs::remove(probes[i].output, failed);
  }
  // unique() removes only neighbours, so the sort has to come first. The same option can be here
  // twice, refused by both gcc and g++.
  std::sort(result.left_out.begin(), result.left_out.end());
  result.left_out.erase(std::unique(result.left_out.begin(), result.left_out.end()),
                        result.left_out.end());

  std::vector<std::uintmax_t>& sizes = p.sizes;
  for (const compile_database::entry& e : entries) sizes.push_back(size_of(e));
  for (std::size_t i = 0; i < entries.size(); ++i) p.order.push_back(i);
  // Sizes 10, 40, 40 give the order 1, 2, 0. The largest start first, so that a long compile is
  // not begun when the others are nearly done; equal sizes keep the order of the entries.
  std::stable_sort(p.order.begin(), p.order.end(),
                   [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
  std::vector<processes::command>& commands = p.commands;
  const std::string farm_compiler = launcher.empty() ? "" : launched_compiler();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    fs::path directory = fs::path(truth_directory) / std::to_string(i + 1);
    // The folder is emptied because finish_one() goes by file endings: a dump left by an earlier
    // run would pass for this one's.
    fs::remove_all(directory, failed);
    fs::create_directories(directory, failed);
    result.units.push_back({entries[i].file, entries[i].directory, false, "", "", "", "", 0});
    std::string plugin = plugin_for(compiler_for(entries[i]));
    // A launched compile gives its call graph back through the plugin, so without one the entry is
    // compiled directly even where a launcher is set.
    p.launched.push_back(!launcher.empty() && !plugin.empty());
    if (p.launched.back())
      commands.push_back(launched_command(entries[i], directory.string(), unknown,
                                          optimisers[compiler_for(entries[i])], plugin, farm_compiler));
    else
      commands.push_back({arguments_for(entries[i], directory.string(), unknown,
                                        optimisers[compiler_for(entries[i])], plugin),
                          entries[i].directory, (directory / "compiler.log").string(), "", {}});
  }
  // A launched command opens with the launcher's words, so this count is also the index of the
  // compiler in its arguments.
  p.launcher_words = launcher.size();
  return p;
}

// Works on a copy of the unit and reads only that unit's folder, apart from the plan, so units can
// be finished singly and in any order once their commands have ended.
unit finish_one(const plan& p, std::size_t i, const processes::finished& finished) {
  unit u = p.result.units[i];
  std::error_code failed;
  fs::path directory = fs::path(p.commands[i].output).parent_path();
  u.peak_memory_kib = finished.peak_memory_kib;
  bool launched = i < p.launched.size() && p.launched[i];
  // Deletion waits until the listing is over, since removing files during it leaves open which of
  // them the iterator still returns.
  std::vector<fs::path> leftovers;
  for (const auto& file : fs::directory_iterator(directory, failed)) {
    std::string name = file.path().filename().string();
    std::string extension = file.path().extension().string();
    // A launched compile's dumps came back together on its standard error, the classes' first.
    if (extension == ".dumps") {
      u.dump = file.path().string();
      const std::vector<std::string>& a = p.commands[i].arguments;
      if (std::find(a.begin(), a.end(), "-fdump-lang-class=stderr") != a.end()) u.class_dump = u.dump;
    } else if (extension == ".ci") {
      // The file for standard output can be there with nothing in it, so an empty one from a
      // launched compile is not taken for a call graph.
      if (!launched || fs::file_size(file.path(), failed) > 0) u.callgraph = file.path().string();
    }
    else if (name.size() > 12 && name.ends_with(".000i.cgraph")) u.dump = file.path().string();
    else if (name.ends_with("l.class")) u.class_dump = file.path().string();
    else if (extension == ".ii" || extension == ".i") u.preprocessed = file.path().string();
    else if (extension == ".s" || extension == ".o") leftovers.push_back(file.path());
  }
  // The object and the assembly are of no use to the audit, and can be large.
  for (const fs::path& leftover : leftovers) fs::remove(leftover, failed);
  u.compiled = finished.ran && !u.callgraph.empty();
  if (!u.compiled) {
    std::string log = file_text((directory / "compiler.log").string());
    // compiler.log holds what the preprocessing said. Where that is nothing, the trouble came in
    // the launched compile, whose messages went to its standard error file.
    if (launched && first_errors(log).empty()) log = file_text(p.commands[i].error_output);
    u.errors = first_errors(log);
    if (u.errors.empty())
      u.errors = finished.ran ? "the launched compile wrote no call graph on its standard output"
                              : "the compiler " + finished.why;
  }
  return u;
}

// `finished` has to be in the order of the entries, not in that of the run. Units beyond its end
// stay as prepare() made them.
compiled finish(plan p, const std::vector<processes::finished>& finished) {
  for (std::size_t i = 0; i < p.result.units.size() && i < finished.size(); ++i)
    p.result.units[i] = finish_one(p, i, finished[i]);
  return std::move(p.result);
}

compiled compile(const std::vector<compile_database::entry>& entries,
                 const std::string& truth_directory, int jobs,
                 const std::function<void(std::size_t)>& progress) {
  plan p = prepare(entries, truth_directory, jobs);
  std::vector<processes::command> ordered;
  for (std::size_t i : p.order) ordered.push_back(p.commands[i]);
  std::vector<processes::finished> run = processes::run_all(ordered, jobs, progress);
  std::vector<processes::finished> finished(run.size());
  // run[k] belongs to the entry order[k]: with the order 1, 2, 0 the first result goes to
  // finished[1]. Without this step units would get each other's outcomes.
  for (std::size_t k = 0; k < run.size(); ++k) finished[p.order[k]] = run[k];
  return finish(std::move(p), finished);
}

}  // namespace truth_compile
