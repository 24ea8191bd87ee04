/*
 * Turns the command line into an options record and rejects what cannot be run, with a message for
 * the first fault found. The work goes in two passes: parse walks the arguments from left to right
 * and hands each option that takes a value to an argument_reader, which checks that value alone
 * and stores it. Once the whole line has been read, combination_error judges the options against
 * each other. The passes share the options record and the set of names already given, which is how
 * a repeated option is noticed. Order on the command line matters for project options, which
 * belong to the latest project started. The help text is kept beside the parser and completed when
 * asked for.
 */
#include "options.h"

#include "base/printable.h"
#include "runs/tool_runs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

namespace options {

// This is a template: usage() swaps the @TOOLS@ marker for a paragraph built at run time, so the
// marker has to stay, exactly once and spelled the same. Nothing ties the wording to the parser,
// so a new option also needs its entry in with_value or in parse's list of flags, and a changed
// limit has to be changed here too. Descriptions start at column 27, the indent that described()
// uses.
const char usage_text[] =
    "usage: callgraph_report --compile-commands FILE [--source-root DIR] [--out DIR] [--cache DIR]\n"
    "                        [--configurations FILE] [--only NAME,...] [--jobs N]\n"
    "                        [--generator PATH]... [--correct] [--truth-launcher CMD]\n"
    "       callgraph_report --compile-commands FILE --doxyfile PATH [--doxyfile-root DIR]\n"
    "                        [--source-root DIR] [--out DIR] [--cache DIR] [--advise] [--jobs N]\n"
    "                        [--correct] [--fail-under FIGURE] [--truth-launcher CMD]\n"
    "       callgraph_report --suite DIR [--out DIR] [--configurations FILE] [--only NAME,...]\n"
    "                        [--jobs N]\n"
    "       callgraph_report --reduce --from OUT [--configuration NAME] [--cause KEY]\n"
    "                        [--limit N] [--jobs N] [--time-limit SECONDS] [--generator PATH]...\n"
    "       callgraph_report --tools [--name NAME --compile-commands FILE [--source-root DIR]\n"
    "                        [--program PATH] [--profiled-program PATH]]... [--suite DIR]\n"
    "                        [--generator-out NAME=DIR]... [--out DIR] [--only TOOL,...]\n"
    "       callgraph_report --reduce-check FILE\n"
    "       callgraph_report --version | --help\n"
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
    "  --cache DIR              where each unit's truth is kept between runs, so that an audit\n"
    "                           again compiles only what changed (default: OUT/cache)\n"
    "  --truth-launcher CMD     start each of the truth's compiles as CMD ... (distcc, for a\n"
    "                           compile farm), as a build's compiler launcher: the units are\n"
    "                           preprocessed here, compiled by callgraph-truth-g++ there\n"
    "  --configurations FILE    the generator's configurations (default: the ones shipped)\n"
    "  --generator PATH         run this generator (a path, or a name on PATH); more than once to\n"
    "                           compare them: the first's results in the out folder, each other's\n"
    "                           in doxygen-<version>/ inside it, and versions.tsv (default: doxygen)\n"
    "  --only NAME,...          run only these configurations\n"
    "  --jobs N                 at most N compilers, generators or graphviz runs at once\n"
    "                           (default: one per processor the tool may run on)\n"
    "  --doxyfile PATH          judge the graphs this Doxyfile draws, as it is, instead of the\n"
    "                           shipped configurations; named doxyfile in the tables\n"
    "  --doxyfile-root DIR      the folder the Doxyfile's relative paths are taken from (default:\n"
    "                           the folder the tool runs in, as the generator takes them)\n"
    "  --advise                 (--doxyfile) try each change the faults found point at, then\n"
    "                           those that helped together; writes advice.tsv and Doxyfile.advised\n"
    "  --fail-under FIGURE      (--doxyfile) end with status 3 where your configuration's\n"
    "                           precision or recall is below FIGURE (0 to 1): a gate for CI\n"
    "  --correct                write corrected/ beside each configuration's HTML: the same\n"
    "                           documentation, every call and caller graph drawn again from the\n"
    "                           compiler's call graph, judged as <configuration>+corrected\n"
    "  --suite DIR              judge every case of a suite instead: DIR/<category>/<case>/, each\n"
    "                           a tiny project, and write a ready example of each fault found\n"
    "                           (default configurations: defaults+EXTRACT_ALL, full and\n"
    "                           full+CLANG_ASSISTED_PARSING+std)\n"
    "  --reduce                 cut the faults an audit found to small examples, with C-Vise\n"
    "  --from OUT               (--reduce) the out folder of that audit\n"
    "  --configuration NAME     (--reduce) whose edges to reduce (default: the first in it)\n"
    "  --cause KEY              (--reduce) only the cause of that key (overload, no-function, ...;\n"
    "                           the manual lists them), or those whose text holds KEY\n"
    "  --limit N                (--reduce) at most N examples (default: 5)\n"
    "  --time-limit SECONDS     (--reduce) the most one example may take; then the smallest cut\n"
    "                           so far is kept, said to be incomplete (default: 600)\n"
    "  --reduce-check FILE      what a reduction's test script runs: exit 0 while the fault of\n"
    "                           FILE still shows in the folder it runs in\n"
    "@TOOLS@"
    "  --name NAME              (--tools) starts a project: the --compile-commands,\n"
    "                           --source-root, --program and --profiled-program after it are its\n"
    "  --program PATH           (--tools) the project's program, run once under callgrind\n"
    "  --profiled-program PATH  (--tools) the same built with -pg, run once for gprof\n"
    "  --generator-out NAME=DIR (--tools) the generator's results on project NAME (or suite), put\n"
    "                           beside the tools' rows\n"
    "  --version                the tool's version and the generator's\n"
    "  --help                   this text\n"
    "\n"
    "Writes summary.tsv, summary.json, edges.tsv, truth.tsv, truth_apart.tsv and index.html into\n"
    "the out folder, and a folder per configuration. Exit status: 0 when everything asked was\n"
    "judged, 1 when only a part was (the summary says which), when little of the graphs could be\n"
    "judged or when the audit's check of its own verdicts failed (both said first), 2 on bad\n"
    "usage or when nothing was judged, 3 when a figure fell below --fail-under (said first).\n";

namespace {

// An option's line and its description, wrapped where the others are.
std::string described(const std::string& option, const std::string& description) {
  // The indent matches the column where the descriptions in usage_text begin, so the generated
  // paragraph lines up with its neighbours.
  constexpr std::size_t indent = 27, width = 93;
  std::string text = "  " + option;
  std::size_t line_start = 0;
  // The subtraction is unsigned, so the option with its two leading blanks must not be longer than
  // the indent: at most 25 characters. "--tools" makes 9 with the blanks and gets 18 more.
  text.append(indent - text.size(), ' ');
  std::istringstream words(description);
  bool first = true;
  for (std::string word; words >> word; first = false) {
    // The sum is the column the line would reach with one blank and the word added. With 88
    // characters on the line, a word of 4 reaches 93 and stays, and a word of 5 would reach 94 and
    // starts a new line. Words are never split, so one too long for the width still goes out
    // whole.
    if (!first && text.size() - line_start + 1 + word.size() > width) {
      text += '\n';
      // Taken after the newline and before the indent, so that the indent counts towards the width
      // of the new line.
      line_start = text.size();
      text.append(indent, ' ');
    } else if (!first) {
      text += ' ';
    }
    text += word;
  }
  return text + '\n';
}

}  // namespace

// The names of the other tools come from tool_runs, so the help follows that list without an edit
// here. Each call builds the text afresh from the template.
std::string usage() {
  std::string text = usage_text;
  std::string tools = described("--tools", "run the other call-graph tools instead (" + tool_runs::names() +
                                               "; --only picks some) on each project and the suite, "
                                               "judged against the same truth; writes tools.tsv");
  // The 7 is the length of "@TOOLS@". The marker has no newline of its own in the template because
  // described() ends its text with one. If the marker were gone, find would give npos and replace
  // would throw.
  text.replace(text.find("@TOOLS@"), 7, tools);
  return text;
}

namespace {

// A whole number from `least` to `most`, written as digits alone.
bool whole_number(const std::string& text, long least, long most, long& value) {
  // At most nine digits means at most 999999999, which fits a long of 32 bits, so strtol cannot
  // overflow. Signs, blanks and a trailing unit such as "10s" are refused by the digit test, which
  // strtol alone would not do. Leading zeros pass: "007" is 7.
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  // Written even when the range test below then fails, so callers may use it only after a true
  // result.
  value = std::strtol(text.c_str(), nullptr, 10);
  return value >= least && value <= most;
}

std::string shown(const std::string& value) { return printable::of(value); }

}  // namespace

namespace {

// The options that take a value, as "--name VALUE" or "--name=VALUE".
constexpr const char* with_value[] = {"--compile-commands", "--source-root", "--out", "--configurations", "--only",
                                      "--jobs", "--suite", "--generator", "--name", "--program",
                                      "--profiled-program", "--generator-out", "--doxyfile", "--doxyfile-root",
                                      "--from", "--configuration", "--cause", "--limit", "--time-limit",
                                      "--reduce-check", "--cache", "--fail-under", "--truth-launcher"};

// The options read one by one into `o`; `given` holds those that take one value, once each.
class argument_reader {
 public:
  explicit argument_reader(options& o) : o_(o) {}

  // One option and its value, or why it cannot be taken.
  step::status take(const std::string& name, const std::string& value);
  const std::set<std::string>& given() const { return given_; }

 private:
  // The name is recorded before the value is stored, and a repeat leaves `into` as it was. Callers
  // that pass an empty local string rely on this: after a repeat it is still empty, so nothing is
  // added from it.
  step::status once(const std::string& name, std::string& into, const std::string& value) {
    if (!given_.insert(name).second) {
      return step::status::failed(name + " is given twice");
    }
    into = value;
    return step::done();
  }
  step::status take_of_project(const std::string& name, const std::string& value);
  step::status take_number(const std::string& name, const std::string& value);
  step::status take_figure(const std::string& name, const std::string& value);

  options& o_;
  // Holds plain names such as "--limit", which combination_error looks up, and for project options
  // keys such as "--source-root of project 2".
  std::set<std::string> given_;
};

// A project's own options, once per project.
step::status argument_reader::take_of_project(const std::string& name, const std::string& value) {
  // A project option with no --name before it starts an unnamed project, so a run on a single
  // project needs no name. A later --name adds another project after it and does not name this
  // one.
  if (o_.projects.empty()) o_.projects.emplace_back();
  project& p = o_.projects.back();
  if (name == "--compile-commands") {
    // Returns before the check for repeats, because one project may have several compile
    // databases.
    p.compile_commands.push_back(value);
    return step::done();
  }
  std::string& into = name == "--source-root" ? p.source_root : name == "--program" ? p.program : p.profiled_program;
  // The key carries the project's number, counted from 1, so --source-root may come again after
  // the next --name but not twice for the same project. The size of the list is the number of the
  // latest project, since options only ever go to the last one.
  if (!given_.insert(name + " of project " + std::to_string(o_.projects.size())).second) {
    return step::status::failed(name + " is given twice" + (o_.tools ? " for one project" : ""));
  }
  into = value;
  return step::done();
}

step::status argument_reader::take_number(const std::string& name, const std::string& value) {
  std::string text;
  if (step::status taken = once(name, text, value); !taken) return taken;
  long number = 0;
  // The upper bound is chosen by name, with --jobs as the remaining case. All three bounds fit an
  // int, so the cast below loses nothing.
  long most = name == "--time-limit" ? 86400 : name == "--limit" ? 1000 : 1024;
  if (!whole_number(text, 1, most, number)) {
    return step::status::failed(name + " takes a whole number from 1 to " + std::to_string(most) + ", not " + shown(value));
  }
  (name == "--jobs" ? o_.jobs : name == "--limit" ? o_.limit : o_.time_limit) = static_cast<int>(number);
  return step::done();
}

// A figure from 0 to 1, as the tables write one: "0.9", "1", ".85".
step::status argument_reader::take_figure(const std::string& name, const std::string& value) {
  std::string text;
  if (step::status taken = once(name, text, value); !taken) return taken;
  std::size_t point = text.find('.');
  // Without a point, substr(0, npos) gives the whole text and the part after it is empty. ".85"
  // splits into "" and "85", "1." into "1" and "".
  std::string whole = text.substr(0, point), part = point == std::string::npos ? "" : text.substr(point + 1);
  // Only digits with at most one point reach strtod, which would otherwise accept "nan", "inf",
  // "-0.5" and "1e-3". A lone "." is refused because it leaves no digits on either side.
  bool digits = !text.empty() && text.size() <= 12 && (whole + part).find_first_not_of("0123456789") == std::string::npos &&
                !(whole + part).empty() && part.find('.') == std::string::npos;
  // A text of the wrong form gets -1 and is refused below, as is a well-formed one out of range,
  // such as "1.5".
  double figure = digits ? std::strtod(text.c_str(), nullptr) : -1;
  if (!digits || figure < 0 || figure > 1)
    return step::status::failed(name + " takes a figure from 0 to 1, not " + shown(value));
  // combination_error takes a figure of 0 or more as a sign that the option was given, so an
  // explicit 0 counts too.
  o_.fail_under = figure;
  return step::done();
}

// Sends each option to the rule that fits it: per project, repeatable, a list, a number, a figure
// or a plain string. The value must not be empty and the name must be in with_value; parse checks
// both first.
step::status argument_reader::take(const std::string& name, const std::string& value) {
  if (name == "--compile-commands" || name == "--source-root" || name == "--program" || name == "--profiled-program")
    return take_of_project(name, value);
  if (name == "--name") {
    // Starts a new project, to which the project options that follow will belong. The fields are
    // filled by position, so this line must follow the order in which project declares them.
    o_.projects.push_back({value, {}, "", "", ""});
    return step::done();
  }
  if (name == "--generator") {
    o_.generators.push_back(value);
    return step::done();
  }
  if (name == "--generator-out") {
    // Split at the first equals sign, so a folder may contain others: "suite=a=b" gives the name
    // "suite" and the folder "a=b". Both sides must have at least one character.
    std::size_t equals = value.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == value.size()) {
      return step::status::failed("--generator-out takes NAME=DIR, not " + shown(value));
    }
    o_.generator_out.push_back({value.substr(0, equals), value.substr(equals + 1)});
    return step::done();
  }
  if (name == "--only") {
    std::string list;
    step::status taken = once(name, list, value);
    std::istringstream names(list);
    // Empty names between commas are dropped, so "a,,b" gives a and b. When --only is repeated,
    // the list is empty and the loop adds nothing.
    for (std::string n; std::getline(names, n, ',');)
      if (!n.empty()) o_.only.push_back(n);
    return taken;
  }
  if (name == "--jobs" || name == "--limit" || name == "--time-limit") return take_number(name, value);
  if (name == "--fail-under") return take_figure(name, value);
  if (name == "--truth-launcher") {
    std::string words;
    step::status taken = once(name, words, value);
    std::istringstream in(words);
    // The command is cut at white space alone; quotes have no meaning here, so a word cannot
    // contain a blank.
    for (std::string word; in >> word;) o_.truth_launcher.push_back(word);
    // parse lets a value of blanks through because it is not empty; it yields no words and is
    // refused here.
    if (taken && o_.truth_launcher.empty()) return step::status::failed("--truth-launcher takes a command, not blanks");
    return taken;
  }
  // The plain strings, each allowed once. The last case is not tested by name: whatever reaches it
  // is taken as --cause.
  std::string& into = name == "--out"             ? o_.out_given
                      : name == "--configurations" ? o_.configurations
                      : name == "--suite"          ? o_.suite
                      : name == "--doxyfile"       ? o_.doxyfile
                      : name == "--doxyfile-root"  ? o_.doxyfile_root
                      : name == "--from"           ? o_.from
                      : name == "--configuration"  ? o_.configuration
                      : name == "--reduce-check"   ? o_.reduce_check
                      : name == "--cache"          ? o_.cache
                                                   : o_.cause;
  return once(name, into, value);
}

// What is wrong with the options taken together, if anything.
step::status combination_error(const options& o, const std::set<std::string>& given) {
  // A reduction is settled here and returns, so the rules further down, such as the need for a
  // compile database, do not touch it.
  if (o.reduce) {
    if (o.from.empty()) return step::status::failed("--reduce needs --from OUT, the out folder of an audit");
    if (!o.compile_commands.empty() || !o.suite.empty() || !o.doxyfile.empty() || o.tools)
      return step::status::failed("--reduce takes an audit's out folder, not a project");
    return step::done();
  }
  // The two numbers are looked up in `given` because their fields alone do not tell a value the
  // user wrote from one already there.
  if (!o.from.empty() || !o.configuration.empty() || !o.cause.empty() || given.count("--limit") ||
      given.count("--time-limit"))
    return step::status::failed("--from, --configuration, --cause, --limit and --time-limit go with --reduce");
  if (!o.truth_launcher.empty() && (o.tools || !o.suite.empty()))
    return step::status::failed("--truth-launcher goes with a project's configurations or --doxyfile");
  if (o.correct && (o.tools || !o.suite.empty()))
    return step::status::failed("--correct goes with a project's configurations or --doxyfile");
  if ((o.advise || !o.doxyfile_root.empty() || o.fail_under >= 0) && o.doxyfile.empty())
    return step::status::failed("--advise, --doxyfile-root and --fail-under go with --doxyfile");
  if (o.tools) {
    // A suite alone is enough for the tools; projects are then optional.
    if (o.projects.empty() && o.suite.empty()) return step::status::failed("--compile-commands FILE or --suite DIR is needed");
    // Each project needs a compile database of its own, including an unnamed one begun by an
    // option that came before the first --name. The walk goes from the last project to the first,
    // so of several incomplete ones the last is named.
    for (auto p = o.projects.rbegin(); p != o.projects.rend(); ++p)
      if (p->compile_commands.empty())
        return step::status::failed("--compile-commands FILE is needed for " +
                                    (p->name.empty() ? std::string("the project") : p->name));
    return step::done();
  }
  // A second project can only come from --name, so once this test has passed there is at most one
  // project, and the copies in compile_commands and source_root stand for all of it.
  bool tools_only = !o.generator_out.empty() || std::any_of(o.projects.begin(), o.projects.end(), [](const project& p) {
                      return !p.name.empty() || !p.program.empty() || !p.profiled_program.empty();
                    });
  if (tools_only) return step::status::failed("--name, --program, --profiled-program and --generator-out go with --tools");
  if (!o.suite.empty() && (!o.compile_commands.empty() || !o.source_root.empty()))
    return step::status::failed("--suite takes no compile database or source root");
  if (!o.suite.empty() && !o.doxyfile.empty()) return step::status::failed("--suite takes no Doxyfile");
  if (!o.doxyfile.empty() && (!o.configurations.empty() || !o.only.empty() || !o.generators.empty()))
    return step::status::failed("--doxyfile is judged alone: it takes no --configurations, --only or --generator");
  // Reached by --doxyfile runs too: a Doxyfile does not replace the compile database, only a suite
  // does.
  if (o.compile_commands.empty() && o.suite.empty()) return step::status::failed("--compile-commands FILE is needed");
  return step::done();
}

}  // namespace

// Reads the arguments once, from left to right, and returns at the first one that cannot be taken,
// with the reason in the status; the values are then incomplete. The rules on combinations are
// applied only after the whole line has been read, so they do not depend on the order of the
// options.
parsed parse(const std::vector<std::string>& arguments) {
  parsed result;
  options& o = result.values;
  argument_reader reader(o);
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // Ends the reading at once: arguments after --help are not looked at, while a bad one before
    // it has already been reported.
    if (a == "--help" || a == "-h") {
      o.help = true;
      return result;
    }
    // Flags are compared as whole arguments, so "--tools=x" does not match; it goes on to the
    // lookup below and is reported as unknown. Repeating a flag changes nothing.
    if (a == "--tools" || a == "--version" || a == "--advise" || a == "--reduce" || a == "--correct") {
      (a == "--tools"     ? o.tools
       : a == "--version" ? o.version
       : a == "--advise"  ? o.advise
       : a == "--correct" ? o.correct
                          : o.reduce) = true;
      continue;
    }
    std::string name = a, value;
    bool joined = false;
    // Only an argument that starts with two dashes is split, and at its first equals sign:
    // "--generator-out=suite=out" becomes the name "--generator-out" and the value "suite=out".
    if (std::size_t equals = a.find('='); a.rfind("--", 0) == 0 && equals != std::string::npos) {
      name = a.substr(0, equals);
      value = a.substr(equals + 1);
      joined = true;
    }
    if (std::find(std::begin(with_value), std::end(with_value), name) == std::end(with_value)) {
      result.status = step::status::failed(a.rfind("-", 0) == 0 ? "unknown option " + shown(a) : "unexpected argument " + shown(a));
      return result;
    }
    if (!joined) {
      if (i + 1 == arguments.size()) {
        result.status = step::status::failed(name + " needs a value");
        return result;
      }
      // Steps over the value so that the loop does not read it as an option. It is taken whatever
      // it looks like: after "--out", the text "--tools" is a folder name.
      value = arguments[++i];
    }
    // Covers both "--out=" and an empty argument after "--out". The later tests that read an empty
    // string as "not given" depend on this.
    if (value.empty()) {
      result.status = step::status::failed(name + " needs a value");
      return result;
    }
    result.status = reader.take(name, value);
    if (!result.status) return result;
  }
  // The folder already in `out` stays unless --out was given.
  if (!o.out_given.empty()) o.out = o.out_given;
  // Runs without --tools use these two fields, which mirror the first project. The copy has to
  // come before combination_error, which reads them.
  if (!o.projects.empty()) {
    o.compile_commands = o.projects.front().compile_commands;
    o.source_root = o.projects.front().source_root;
  }
  // --version and --reduce-check stand on their own, so they need no project and the rules on
  // combinations are skipped. Every argument has still been read and checked by itself.
  if (o.version || !o.reduce_check.empty()) return result;
  result.status = combination_error(o, reader.given());
  return result;
}

}  // namespace options
