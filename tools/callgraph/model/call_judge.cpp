#include "model/call_judge.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

#include "base/source_tokens.h"
#include "model/names.h"

namespace call_judge {

namespace {

using dot_graph::graph_kind;

// The code views below are source_tokens::code_lines(): literals and comments are blanks.
using source_tokens::find_word;
using source_tokens::in_identifier;
using source_tokens::names_word;

// `text` calls a constructor of the class named `word`: the name followed by the brackets of a
// call or of a list.
bool names_construction(const std::string& line, const std::string& word) {
  for (std::size_t at = find_word(line, word); at != std::string::npos; at = find_word(line, word, at + 1)) {
    std::size_t end = at + word.size();
    std::size_t next = line.find_first_not_of(' ', end);
    if (next != std::string::npos && (line[next] == '(' || line[next] == '{')) return true;
  }
  return false;
}

// `text` takes the address of a member named `word` by its class: "&Base::word". An address
// taken otherwise is GCC's to record; "&word" alone is as likely a local's of that name.
bool takes_address(const std::string& line, const std::string& word) {
  for (std::size_t at = find_word(line, word); at != std::string::npos; at = find_word(line, word, at + 1)) {
    // Back over the scopes that qualify it, then blanks.
    std::size_t i = at;
    bool qualified = false;
    for (;;) {
      std::size_t j = i;
      while (j > 0 && line[j - 1] == ' ') --j;
      if (j >= 2 && line[j - 1] == ':' && line[j - 2] == ':') {
        j -= 2;
        while (j > 0 && line[j - 1] == ' ') --j;
        while (j > 0 && in_identifier(line[j - 1])) --j;
        i = j;
        qualified = true;
        continue;
      }
      i = j;
      break;
    }
    if (qualified && i > 0 && line[i - 1] == '&' && (i < 2 || line[i - 2] != '&')) return true;
  }
  return false;
}

// The code of the statement that line `line` of `lines` is part of: back to the end of the
// statement before it (no earlier than line `earliest`) and on to its own end, at most 30 lines
// either way. The compiler places a call written over several lines on one of them, not always
// the one that names the callee.
std::string statement_at(const std::vector<std::string>& lines, int line, int earliest) {
  constexpr int most_lines = 30;
  if (line < 1 || static_cast<std::size_t>(line) > lines.size()) return "";
  auto code_at = [&](int l) -> const std::string& { return lines[static_cast<std::size_t>(l) - 1]; };
  std::string statement = code_at(line);
  for (int l = line - 1; l >= 1 && l > line - most_lines && l >= earliest; --l) {
    std::string code = code_at(l);
    std::size_t end = code.find_last_of(";{}");
    statement = (end == std::string::npos ? code : code.substr(end + 1)) + " " + statement;
    if (end != std::string::npos) break;
  }
  for (int l = line; l < line + most_lines && static_cast<std::size_t>(l) < lines.size() &&
                     code_at(l).find_first_of(";{}") == std::string::npos;
       ++l) {
    std::string code = code_at(l + 1);
    statement += " " + code.substr(0, code.find_first_of(";{}"));
  }
  return statement;
}

// The code of the call that opens on line `line` of `lines` and its arguments, to the bracket that
// closes them, at most 60 lines on: GCC places every call written in a macro's arguments where the
// macro is called, and those arguments may hold blocks of their own.
std::string call_opened_at(const std::vector<std::string>& lines, int line) {
  constexpr int most_lines = 60;
  if (line < 1 || static_cast<std::size_t>(line) > lines.size()) return "";
  std::string call;
  source_tokens::nesting parentheses('(', ')');
  for (int l = line; l < line + most_lines && static_cast<std::size_t>(l) <= lines.size(); ++l) {
    const std::string& code = lines[static_cast<std::size_t>(l) - 1];
    if (std::size_t closes = parentheses.over(code); closes != std::string::npos)
      return call + code.substr(0, closes + 1);
    call += code + ' ';
    if (!parentheses.opened()) return "";
  }
  return call;
}

// The word a call of `name` is written with: "ns::Box::set" -> "set", "S::~S" -> "S". A
// conversion goes by the name of its type alone: the compiler names the type with its scope and
// arguments ("operator ns::Base"), the source and the generator as written ("operator Base").
std::string spelled(const std::string& name) {
  std::string bare = names::without_template_arguments(name);
  std::string last = names::last_component(bare);
  if (!last.empty() && last[0] == '~') last.erase(0, 1);
  static const std::string conversion = "operator ";
  std::size_t at = bare.rfind(conversion);
  if (at != std::string::npos && (at == 0 || (at >= 2 && bare.compare(at - 2, 2, "::") == 0)) &&
      bare.find('(', at) == std::string::npos && at + conversion.size() < bare.size()) {
    static const std::set<std::string> allocations = {"new", "new[]", "delete", "delete[]"};
    std::string type = bare.substr(at + conversion.size());
    bool named = source_tokens::starts_identifier(type[0]) || type[0] == ':';
    if (named && !allocations.count(type))
      last = conversion + names::last_component(names::without_template_arguments(type));
  }
  return last;
}

// The lines of a definition's body, from the line it starts on to the brace that closes it, that
// name `word`, but the line that starts it where the definition's own name is that word; at
// most one line the preprocessor kept and every line it left out before it.
struct naming_lines {
  std::string kept;                   // "src/x.cpp:12"; empty where no kept line names it
  std::vector<std::string> left_out;  // the lines that name it in code the preprocessor leaves out
};

// The sources' code views (source_tokens::code_lines), by shown path.
using code_map = std::map<std::string, std::vector<std::string>>;

naming_lines lines_naming(const code_map& code_of_file, const truth::program& truth, const truth::function& f,
                    const std::string& word) {
  naming_lines found;
  auto file = code_of_file.find(f.file);
  if (file == code_of_file.end() || f.line <= 0) return found;
  source_tokens::nesting braces('{', '}');
  for (std::size_t i = static_cast<std::size_t>(f.line) - 1; i < file->second.size(); ++i) {
    const std::string& code = file->second[i];
    int number = static_cast<int>(i) + 1;
    bool directive = code.find_first_not_of(" \t") != std::string::npos &&
                     code[code.find_first_not_of(" \t")] == '#';
    bool gone = !directive && truth::left_out(truth, f.file, number);
    if (names_word(code, word) && !(number == f.line && spelled(f.name) == word)) {
      std::string where = f.file + ":" + std::to_string(number);
      if (!gone) {
        found.kept = where;
        return found;
      }
      found.left_out.push_back(where);
    }
    // Braces in code the preprocessor leaves out do not count: its #else may hold the others.
    if (!gone) braces.over(code);
    if (braces.closed()) break;
  }
  return found;
}

// The lines of `f`'s body name `word` only as a variable (a parameter, a local, a member):
// never followed by the brackets of a call or of a template's arguments.
bool names_only_as_variable(const code_map& code_of_file, const truth::function& f, const std::string& word) {
  auto file = code_of_file.find(f.file);
  if (file == code_of_file.end() || f.line <= 0 || word.empty()) return false;
  source_tokens::nesting braces('{', '}');
  bool named = false;
  for (std::size_t i = static_cast<std::size_t>(f.line) - 1; i < file->second.size(); ++i) {
    const std::string& code = file->second[i];
    for (std::size_t at = find_word(code, word); at != std::string::npos; at = find_word(code, word, at + 1)) {
      std::size_t end = at + word.size();
      std::size_t next = code.find_first_not_of(" \t", end);
      if (next != std::string::npos && (code[next] == '(' || code[next] == '<')) return false;
      named = true;
    }
    braces.over(code);
    if (braces.closed()) break;
  }
  return named;
}

// A #define whose text holds an odd number of digit separators (0xFF'FF'FF'FF): the generator's
// preprocessor reads the last as a character literal that never ends.
bool defines_with_digit_separators(const std::string& line) {
  std::size_t hash = line.find_first_not_of(" \t");
  if (hash == std::string::npos || line[hash] != '#' ||
      line.find("define", hash) != line.find_first_not_of(" \t", hash + 1))
    return false;
  std::size_t quotes = 0;
  bool separator = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\'') continue;
    ++quotes;
    separator |= i > 0 && i + 1 < line.size() && std::isxdigit(static_cast<unsigned char>(line[i - 1])) &&
                 std::isxdigit(static_cast<unsigned char>(line[i + 1]));
  }
  return separator && quotes % 2 == 1;
}

// A cause of a file no unit of the database compiles.
bool uncompiled(edge_cause cause) {
  return cause == edge_cause::unread_file || cause == edge_cause::not_compiled_by_any_entry;
}

// For each line of `lines` (element n for line n), the innermost #if group it is in: the line of
// its #if and the condition it tests there ("defined A && B"); {0, ""} where it is in none but
// an include guard (an #ifndef X followed by #define X).
std::vector<std::pair<int, std::string>> conditional_groups(const std::vector<std::string>& lines) {
  struct group {
    int opened;
    std::string condition;
    bool guard;
  };
  std::vector<group> open;
  std::vector<std::pair<int, std::string>> groups(lines.size() + 1);
  auto innermost = [&]() -> std::pair<int, std::string> {
    for (auto g = open.rbegin(); g != open.rend(); ++g)
      if (!g->guard) return {g->opened, g->condition};
    return {0, ""};
  };
  for (int l = 1; static_cast<std::size_t>(l) <= lines.size(); ++l) {
    groups[static_cast<std::size_t>(l)] = innermost();
    source_tokens::directive_line d = source_tokens::directive_of(lines[static_cast<std::size_t>(l) - 1]);
    std::string name(d.name), rest(d.rest);
    if (name == "if" || name == "ifdef" || name == "ifndef") {
      open.push_back({l, (name == "if" ? "" : name == "ifdef" ? "defined " : "!defined ") + rest, false});
    } else if ((name == "elif" || name == "else") && !open.empty()) {
      open.back().condition = name == "else" ? "!(" + open.back().condition + ")" : rest;
    } else if (name == "endif" && !open.empty()) {
      open.pop_back();
    } else if (name == "define" && !open.empty() && open.back().opened == l - 1) {
      std::string guarded = open.back().condition, defined;
      std::istringstream words(rest);
      words >> defined;
      open.back().guard = guarded.rfind("!defined ", 0) == 0 && guarded.find(defined) != std::string::npos;
    }
  }
  return groups;
}

// The macros a condition tests, by name.
std::vector<std::string> macros_tested(const std::string& condition) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < condition.size();) {
    if (!source_tokens::starts_identifier(condition[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < condition.size() && in_identifier(condition[end])) ++end;
    std::string name = condition.substr(i, end - i);
    if (name != "defined" && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    i = end;
  }
  return names;
}

// Whether an #if condition is false where no macro is defined, as a preprocessor that is not
// told the build's definitions reads it: each name 0, "defined NAME" 0. False too where the
// condition is more than ! && || ( ) defined, names, numbers and comparisons.
class condition_reader {
 public:
  explicit condition_reader(const std::string& text) : text_(text) {}
  bool false_without_definitions() {
    long value = 0;
    if (!either(value)) return false;
    skip();
    return at_ == text_.size() && value == 0;
  }

 private:
  void skip() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  bool take(const char* token) {
    skip();
    std::size_t n = std::char_traits<char>::length(token);
    if (text_.compare(at_, n, token) != 0) return false;
    at_ += n;
    return true;
  }
  bool either(long& value) {
    if (!both(value)) return false;
    while (take("||")) {
      long right = 0;
      if (!both(right)) return false;
      value = value || right;
    }
    return true;
  }
  bool both(long& value) {
    if (!compared(value)) return false;
    while (take("&&")) {
      long right = 0;
      if (!compared(right)) return false;
      value = value && right;
    }
    return true;
  }
  bool compared(long& value) {
    if (!single(value)) return false;
    for (const char* op : {"==", "!=", "<=", ">=", "<", ">"})
      if (take(op)) {
        long right = 0;
        if (!single(right)) return false;
        std::string o = op;
        value = o == "==" ? value == right : o == "!=" ? value != right : o == "<=" ? value <= right
              : o == ">=" ? value >= right : o == "<" ? value < right : value > right;
        break;
      }
    return true;
  }
  bool single(long& value) {
    skip();
    if (take("!")) {
      if (!single(value)) return false;
      value = !value;
      return true;
    }
    if (take("(")) return either(value) && take(")");
    if (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
      value = std::strtol(text_.c_str() + at_, nullptr, 0);
      while (at_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[at_]))) ++at_;
      return true;
    }
    std::size_t start = at_;
    while (at_ < text_.size() && in_identifier(text_[at_])) ++at_;
    if (start == at_) return false;
    if (text_.compare(start, at_ - start, "defined") == 0) {
      bool bracketed = take("(");
      skip();
      std::size_t name = at_;
      while (at_ < text_.size() && in_identifier(text_[at_])) ++at_;
      if (name == at_ || (bracketed && !take(")"))) return false;
    }
    value = 0;
    return true;
  }

  const std::string& text_;
  std::size_t at_ = 0;
};


// What a documented function stands for in the truth.
struct function_match {
  std::vector<std::size_t> definitions;  // the truth's functions; empty where none
  bool judged = true;                    // false: not emitted or not compiled
  bool no_function = false;              // no function of the code at all
  bool deleted = false;                  // declared deleted: never defined, never called
  bool pure_virtual = false;             // declared pure virtual, defined nowhere
  bool never_emitted = false;            // its body was compiled, but never made a function
  edge_cause cause = edge_cause::none;   // where not judged, or no function: the group
  std::string why;                       // the same of this function, with its place
  std::string where;                     // its place, "src/x.h:4"
};


}  // namespace

const char* name_of(edge_verdict v) {
  switch (v) {
    case edge_verdict::drawn:
      return "drawn";
    case edge_verdict::missed:
      return "missed";
    case edge_verdict::no_graph:
      return "no-graph";
    case edge_verdict::reference:
      return "reference";
    case edge_verdict::invented:
      return "invented";
    case edge_verdict::not_judged:
      break;
  }
  return "not-judged";
}

namespace {

// Each cause's text, by its place in edge_cause.
constexpr const char* cause_texts[] = {
    "",
    "a name that is no function",
    "an overload taken for another",
    "a function of the same name in another scope taken for it",
    "a function drawn calling itself",
    "a call a local class's member makes, drawn as the enclosing function's",
    "a local class's member defined there, read as the enclosing function's call",
    "a name read as a call (a variable, member, parameter or macro)",
    "no line of the caller names it",
    "a pure virtual member, not called through a pointer there",
    "a deleted function, which is never called",
    "a variable taken for a function",
    "an address taken, not a call",
    "a call not written by its name (an operator, a conversion, a constructor, a destructor or a macro)",
    "a call written by name, not seen",
    "merged definitions: the calls of the one not documented",
    "the caller is not documented",
    "the callee is not documented",
    "the documented caller got no such graph",
    "the documented callee got no such graph",
    "a friend defined in its class, which the generator gives no graph",
    "cut by a limit of the graph's size (DOT_GRAPH_MAX_NODES or MAX_DOT_GRAPH_DEPTH)",
    "bodies of one name merged into one node",
    "code the generator's preprocessor leaves out (an #if on a macro the build defines)",
    "after a raw string literal, where the generator stops reading the file",
    "after a digit separator in a #define, where the generator stops reading the file",
    "in a file whose name the generator gives another file too",
    "code the preprocessor leaves out",
    ("no definition the compiler emitted (a template never instantiated, or an inline function never "
     "called or written into every caller)"),
    "declared, and defined nowhere the compiler saw (outside the source root, or in a unit not compiled)",
    "declared, and defined in a file the generator is not given",
    "in a file no compiled unit reads",
    "not compiled by any entry of the database",
    "did not compile",
    "its call-graph file cannot be read",
    "a node that names no member of the generator's XML",
};
static_assert(std::size(cause_texts) == static_cast<std::size_t>(edge_cause::unmatched_node) + 1);

// Each cause's key, by its place in edge_cause: short, stable, and free of blanks, for the
// command line and the reproducers' folders.
constexpr const char* cause_keys[] = {
    "",
    "no-function",
    "overload",
    "other-scope",
    "self-call",
    "local-class-call",
    "local-class-definition",
    "name-read-as-call",
    "no-line-names-it",
    "pure-virtual",
    "deleted",
    "variable",
    "address-taken",
    "not-written-by-name",
    "written-not-seen",
    "merged-definitions",
    "caller-not-documented",
    "callee-not-documented",
    "caller-got-no-graph",
    "callee-got-no-graph",
    "friend-in-class",
    "graph-limit",
    "bodies-merged",
    "generator-preprocessor",
    "after-raw-string",
    "after-digit-separator",
    "shared-name",
    "preprocessor",
    "never-emitted",
    "declared-nowhere",
    "defined-apart",
    "unread-file",
    "not-compiled",
    "did-not-compile",
    "call-graph-unreadable",
    "unmatched-node",
};
static_assert(std::size(cause_keys) == std::size(cause_texts));

}  // namespace

const char* text_of(edge_cause c) { return cause_texts[static_cast<std::size_t>(c)]; }

const char* key_of(edge_cause c) { return cause_keys[static_cast<std::size_t>(c)]; }

edge_cause cause_keyed(std::string_view key) {
  for (std::size_t i = 1; i < std::size(cause_keys); ++i)
    if (key == cause_keys[i]) return static_cast<edge_cause>(i);
  return edge_cause::none;
}

bool verdict_named(std::string_view name, edge_verdict& v) {
  for (edge_verdict each : verdicts)
    if (name == name_of(each)) {
      v = each;
      return true;
    }
  return false;
}

edge_cause cause_named(std::string_view text) {
  for (std::size_t i = 0; i < std::size(cause_texts); ++i)
    if (text == cause_texts[i]) return static_cast<edge_cause>(i);
  return edge_cause::none;
}

namespace {

std::string position_of(const truth::function& f) { return f.file + ":" + std::to_string(f.line); }

std::string site_of(const truth::call& c) {
  return c.file.empty() ? std::string() : c.file + ":" + std::to_string(c.line);
}

// "src/x.cpp:12" as its file and line; line 0 where there is none.
std::pair<std::string, std::size_t> file_and_line(const std::string& where) {
  std::size_t colon = where.rfind(':');
  if (colon == std::string::npos) return {"", 0};
  return {where.substr(0, colon), std::stoul(where.substr(colon + 1))};
}

template <typename Relation>
bool any_pair(const std::vector<std::size_t>& from, const std::vector<std::size_t>& to, const Relation& relation) {
  for (std::size_t a : from)
    for (std::size_t b : to)
      if (relation.count({a, b})) return true;
  return false;
}

// One judgement in its stages: the truth indexed, each documented function matched to the
// truth's, what the generator did not read found, each drawn edge classified, each true call
// judged, the verdicts counted. The stages run in that order from judge(); each reads what the
// ones before it found.
class edge_judge {
 public:
  edge_judge(const std::vector<dot_graph::graph>& graphs, const std::vector<callgraph_xml::function>& functions,
             const truth::program& truth, const context& with, const reading& also)
      : graphs_(graphs), functions_(functions), truth_(truth), with_(with), also_(also),
        none_(functions.size()) {}

  void index_truth();
  void match_documented();
  void merge_copies();
  void merge_platform_definitions();
  void name_ends();
  void find_reading_cuts();
  void find_left_out_by_generator();
  void find_merged_bodies();
  void find_graphs();
  void judge_drawn();
  void judge_true_calls();
  void collect_documented_calls();
  judgement count();

 private:
  using end_key = std::pair<std::vector<std::size_t>, std::string>;  // definitions, or a label

  int body_end_of(const callgraph_xml::function& f, const std::string& file) const;
  std::vector<std::size_t> macro_written(const callgraph_xml::function& f, const std::string& file) const;
  void match_definition(std::size_t m, const std::string& file, const std::string& described);
  void match_declaration(std::size_t m, const std::string& file);
  void not_judged(std::size_t m, edge_cause cause, const std::string& detail, const std::string& described);
  std::string member_name(std::size_t m) const;
  std::size_t member_of(const std::string& page) const;
  bool documented(std::size_t t) const;
  end_key key_of(std::size_t m, const std::string& label) const;
  edge_cause cut_before(const std::string& file, int line) const;
  std::string call_through_pointer(const std::vector<std::size_t>& callers, const std::string& word) const;
  std::string line_at(const std::string& where) const;
  bool is_virtual(std::size_t m) const;
  bool calls_overload(const std::vector<std::size_t>& callers, std::size_t m) const;
  naming_lines caller_lines(std::size_t a, const std::string& callee_word) const;
  void remember_invented(graph_kind kind, const std::vector<std::size_t>& callers, const std::string& word,
                         bool other_scope);
  struct ends_found {
    bool unknown = false;                          // a node no member stands for
    const function_match* no_function = nullptr;  // an end that is no function of the code
    const function_match* unjudged = nullptr;     // the first end that cannot be judged
  };
  ends_found ends_of(std::size_t a, std::size_t b, const dot_graph::call& c);
  edge classify(graph_kind kind, const dot_graph::call& c);
  void classify_invented(graph_kind kind, std::size_t a, std::size_t b, const std::string& callee_word, edge& e);
  edge true_call(graph_kind kind, std::size_t caller, std::size_t callee, const std::string& site) const;
  edge_cause cause_of_missed(graph_kind kind, std::size_t caller, std::size_t callee, const std::string& site) const;

  const std::vector<dot_graph::graph>& graphs_;
  const std::vector<callgraph_xml::function>& functions_;
  const truth::program& truth_;
  const context& with_;
  const reading& also_;
  const std::size_t none_;  // no documented function
  judgement result_;

  // The truth indexed.
  code_map code_of_file_;  // what of each source names things, by one tokenizer's rules
  std::set<std::pair<std::string, int>> friends_at_;  // where each friend documented in its class is
  std::set<std::string> files_shared_;
  // The truth's functions by file and the word they are called by, by name and by file; every
  // call by its caller.
  std::map<std::pair<std::string, std::string>, std::vector<std::size_t>> by_place_;
  std::map<std::string, std::vector<std::size_t>> by_name_, by_file_;
  std::vector<std::vector<const truth::call*>> made_by_;
  // The true calls, each pair of definitions once with its first call site, and the addresses.
  std::map<std::pair<std::size_t, std::size_t>, std::string> calls_;
  std::map<std::size_t, std::vector<std::size_t>> callees_of_;
  std::set<std::pair<std::size_t, std::size_t>> references_;

  // The documented functions matched: each one's match, and each truth function's members.
  std::vector<function_match> matches_;
  std::vector<std::vector<std::size_t>> members_;
  std::set<std::size_t> merged_away_;  // definitions another one's member stands for
  std::vector<std::string> truth_names_;
  std::map<std::string, std::vector<std::size_t>> members_named_;
  std::map<std::string, std::size_t> member_at_;  // by page

  // What the generator did not read.
  std::map<std::string, std::pair<int, edge_cause>> reading_cut_;  // by shown file: line, cause
  std::set<std::size_t> left_out_by_generator_;
  std::set<std::size_t> merged_bodies_;
  std::map<graph_kind, std::vector<bool>> has_graph_;  // which functions got a graph of each kind
  std::map<graph_kind, std::vector<bool>> cut_graph_;  // whose graph of each kind a size limit cut
  std::set<std::size_t> drawn_as_node_;                // the functions some graph has a node of

  // The drawn edges, as judged so far.
  std::set<std::tuple<graph_kind, end_key, end_key>> seen_;
  std::set<std::tuple<graph_kind, std::size_t, std::size_t>> drawn_calls_;
  std::set<std::string> unmatched_;
  // The ends of the edges invented between functions: the caller's definitions and the word the
  // callee is called by, to tell among the missed calls one whose callee was taken for another;
  // and whether that other is of another scope (else an overload).
  std::map<std::tuple<graph_kind, std::size_t, std::string>, bool> invented_ends_;
};

void edge_judge::index_truth() {
  for (const auto& [name, files] : also_.shared_names) files_shared_.insert(files.begin(), files.end());
  for (const auto& [file, lines] : with_.sources) code_of_file_.emplace(file, source_tokens::code_lines(lines));
  for (const callgraph_xml::function& f : also_.friends)
    friends_at_.insert({paths::shown_path(f.file, with_.source_root), f.line});
  for (std::size_t t = 0; t < truth_.functions.size(); ++t) {
    by_place_[{truth_.functions[t].file, spelled(truth_.functions[t].name)}].push_back(t);
    by_name_[truth_.functions[t].name].push_back(t);
    by_file_[truth_.functions[t].file].push_back(t);
  }
  made_by_.resize(truth_.functions.size());
  for (const truth::call& c : truth_.calls) made_by_[c.caller].push_back(&c);
  for (const truth::call& c : truth_.calls)
    if (c.kind == truth::call_kind::direct && calls_.emplace(std::make_pair(c.caller, c.callee), site_of(c)).second)
      callees_of_[c.caller].push_back(c.callee);
  for (const truth::reference& r : truth_.references) references_.insert({r.from, r.to});
}

// The last line of a documented function's body: to the end of its file where the generator
// could not end it (a raw string literal in it), since its reading stops there.
int edge_judge::body_end_of(const callgraph_xml::function& f, const std::string& file) const {
  if (f.body_ended) return f.body_end;
  auto lines = with_.sources.find(file);
  return lines == with_.sources.end() ? std::numeric_limits<int>::max() : static_cast<int>(lines->second.size());
}

// A function whose head a macro writes around the body that follows it (TEST(Suite, Name)
// { ... }): the compiler's function defined on the node's head lines under a name those lines
// do not spell, which makes its calls inside the node's body; the macro's own plumbing (a
// constructor, a registration) makes its calls where the macro is written.
std::vector<std::size_t> edge_judge::macro_written(const callgraph_xml::function& f, const std::string& file) const {
  int head = f.declaration_line > 0 ? std::min(f.declaration_line, f.line) : f.line;
  int body_end = body_end_of(f, file);
  auto lines = code_of_file_.find(file);
  auto spelt_on_head = [&](const std::string& word) {
    if (lines == code_of_file_.end()) return true;
    for (int l = head; l <= f.line && l <= static_cast<int>(lines->second.size()); ++l)
      if (l >= 1 && names_word(lines->second[static_cast<std::size_t>(l) - 1], word)) return true;
    return false;
  };
  std::vector<std::size_t> candidates, holding, quiet;
  auto found = by_file_.find(file);
  if (found == by_file_.end()) return candidates;
  for (std::size_t t : found->second) {
    const truth::function& d = truth_.functions[t];
    if (d.line < head || d.line > f.line || spelt_on_head(spelled(d.name))) continue;
    candidates.push_back(t);
    bool holds = false;
    for (const truth::call* c : made_by_[t])
      holds |= c->file == file && c->line >= f.line && c->line <= body_end &&
               !(c->line == d.line && c->column == d.column);
    if (holds) holding.push_back(t);
    if (made_by_[t].empty()) quiet.push_back(t);
  }
  if (holding.size() == 1) return holding;
  if (holding.empty() && quiet.size() == 1) return quiet;
  return {};
}

void edge_judge::not_judged(std::size_t m, edge_cause cause, const std::string& detail, const std::string& described) {
  function_match& s = matches_[m];
  s.judged = false;
  s.cause = cause;
  s.why = described + ": " + (detail.empty() ? text_of(cause) : detail);
}

// A documented definition: the definitions whose position lies in its body and whose name is its
// own, or the one a macro writes around its body; else why there are none.
void edge_judge::match_definition(std::size_t m, const std::string& file, const std::string& described) {
  const callgraph_xml::function& f = functions_[m];
  function_match& s = matches_[m];
  auto place = by_place_.find({file, spelled(f.qualified_name)});
  if (place != by_place_.end()) {
    for (std::size_t t : place->second)
      if (truth_.functions[t].line >= f.line && truth_.functions[t].line <= body_end_of(f, file))
        s.definitions.push_back(t);
    // Two definitions in one body (overloads a macro writes on one line): the first line wins.
    std::vector<std::size_t> first;
    for (std::size_t t : s.definitions)
      if (truth_.functions[t].line == f.line) first.push_back(t);
    if (!first.empty() && first.size() < s.definitions.size()) s.definitions = first;
  }
  if (s.definitions.empty()) {
    s.definitions = macro_written(f, file);
    if (!s.definitions.empty())
      result_.macro_written.push_back(described + ": " + truth_.functions[s.definitions.front()].name);
  }
  if (!s.definitions.empty()) return;
  const std::vector<std::string>& macros = also_.macros;
  int head = f.declaration_line > 0 ? f.declaration_line : f.line;
  if (auto skipped = with_.files_not_judged.find(file); skipped != with_.files_not_judged.end()) {
    not_judged(m, skipped->second.cause, skipped->second.detail, described);
  } else if (truth::left_out(truth_, file, head)) {
    not_judged(m, edge_cause::preprocessor, "", described);
  } else if (std::binary_search(macros.begin(), macros.end(), f.name)) {
    s.no_function = true;
    s.cause = edge_cause::no_function;
    s.why = described + ": no function of the code: a call of the macro " + f.name + " read as a function's definition";
    result_.macros_read_as_functions.push_back(f.name);
  } else if (!truth_.kept_lines.empty() && !truth_.kept_lines.count(file)) {
    not_judged(m, edge_cause::unread_file, "", described);
  } else {
    // An inline function called only where the optimiser writes it into its callers is never
    // emitted either.
    not_judged(m, edge_cause::never_emitted, "", described);
    s.never_emitted = true;
  }
}

// Only declared where the generator saw it: the definition of that name, where there is one. Its
// parameters decide; where they are spelt past recognition, the one of its name with as many. A
// deleted function is never defined.
void edge_judge::match_declaration(std::size_t m, const std::string& file) {
  const callgraph_xml::function& f = functions_[m];
  function_match& s = matches_[m];
  std::string qualified = names::without_template_arguments(f.qualified_name);
  std::string described = f.qualified_name + " (" + s.where + ")";
  auto named = by_name_.find(qualified);
  s.deleted = f.arguments.ends_with("=delete");
  if (named != by_name_.end() && !s.deleted) {
    std::string wanted = names::comparable_parameters(f.arguments);
    int count = names::parameter_count(f.arguments);
    std::vector<std::size_t> counted;
    for (std::size_t t : named->second) {
      if (names::comparable_parameters(truth_.functions[t].parameters) == wanted) s.definitions.push_back(t);
      if (names::parameter_count(truth_.functions[t].parameters) == count) counted.push_back(t);
    }
    if (s.definitions.empty() && counted.size() == 1) s.definitions = counted;
    // A C function's parameters are in no symbol, and C has no overloads: the one of its name.
    if (s.definitions.empty() && named->second.size() == 1 && truth_.functions[named->second.front()].parameters.empty())
      s.definitions = named->second;
  }
  s.pure_virtual = s.definitions.empty() && f.virtuality == "pure-virtual";
  if (!s.definitions.empty() || s.deleted || s.pure_virtual) return;
  if (auto skipped = with_.files_not_judged.find(file); skipped != with_.files_not_judged.end()) {
    not_judged(m, skipped->second.cause, skipped->second.detail, described);
  } else if (truth::left_out(truth_, file, f.line)) {
    not_judged(m, edge_cause::preprocessor, "", described);
  } else if (auto apart = with_.defined_apart.find(qualified); apart != with_.defined_apart.end()) {
    not_judged(m, edge_cause::defined_apart, "defined in " + apart->second + ", which the generator's input leaves out",
               described);
  } else {
    not_judged(m, edge_cause::declared_nowhere, "", described);
  }
}

void edge_judge::match_documented() {
  matches_.resize(functions_.size());
  members_.resize(truth_.functions.size());
  for (std::size_t m = 0; m < functions_.size(); ++m) {
    const callgraph_xml::function& f = functions_[m];
    std::string file = paths::shown_path(f.file, with_.source_root);
    matches_[m].where = file + ":" + std::to_string(f.line);
    std::string described = f.qualified_name + " (" + matches_[m].where + ")";
    if (also_.shared_names.count(f.file))
      not_judged(m, edge_cause::shared_name, "", described);
    else if (f.has_body)
      match_definition(m, file, described);
    else
      match_declaration(m, file);
    for (std::size_t t : matches_[m].definitions) members_[t].push_back(m);
    if (!f.has_body && (f.page_written || f.described)) {
      judgement::declaration d{f.qualified_name, matches_[m].where, {}, f.page_written};
      for (std::size_t t : matches_[m].definitions) d.defined_in.push_back(truth_.functions[t].file);
      if (auto apart = with_.defined_apart.find(names::without_template_arguments(f.qualified_name));
          d.defined_in.empty() && apart != with_.defined_apart.end())
        d.defined_in.push_back(apart->second);
      result_.declarations.push_back(std::move(d));
    }
  }
  std::sort(result_.macro_written.begin(), result_.macro_written.end());
  // A macro that writes a function's head (TEST) is no fault where its nodes are matched: only
  // the macros none of whose nodes is a function are read as functions.
  const std::vector<std::string>& macros = also_.macros;
  std::set<std::string> writing;
  for (std::size_t m = 0; m < functions_.size(); ++m)
    if (!matches_[m].definitions.empty() && std::binary_search(macros.begin(), macros.end(), functions_[m].name))
      writing.insert(functions_[m].name);
  std::vector<std::string>& read = result_.macros_read_as_functions;
  std::erase_if(read, [&](const std::string& name) { return writing.count(name) > 0; });
  std::sort(read.begin(), read.end());
  read.erase(std::unique(read.begin(), read.end()), read.end());
}

// A function documented twice, once in a file no unit compiles (a library's amalgamated copy of
// itself): one function, where its name, parameters and body's length are the other's.
void edge_judge::merge_copies() {
  std::map<std::string, std::vector<std::size_t>> judged_by_signature;
  for (std::size_t m = 0; m < functions_.size(); ++m)
    if (!matches_[m].definitions.empty() && functions_[m].has_body)
      judged_by_signature[functions_[m].qualified_name + functions_[m].arguments].push_back(m);
  for (std::size_t m = 0; m < functions_.size(); ++m) {
    const callgraph_xml::function& copy = functions_[m];
    if (matches_[m].judged || !copy.has_body || !uncompiled(matches_[m].cause)) continue;
    auto twins = judged_by_signature.find(copy.qualified_name + copy.arguments);
    if (twins == judged_by_signature.end()) continue;
    for (std::size_t twin : twins->second)
      if (functions_[twin].body_end - functions_[twin].line == copy.body_end - copy.line &&
          functions_[twin].file != copy.file) {
        result_.copies.push_back(copy.qualified_name + " (" + matches_[m].where + "): the function of " +
                                 matches_[twin].where);
        matches_[m] = matches_[twin];
        for (std::size_t t : matches_[m].definitions) members_[t].push_back(m);
        break;
      }
  }
}

// A definition no documented function stands for, in another file than one of its name and
// parameters that has its own: the generator has merged the two (one per platform file). And the
// definitions documented twice.
void edge_judge::merge_platform_definitions() {
  std::map<std::string, std::vector<std::size_t>> members_by_name;
  for (std::size_t m = 0; m < functions_.size(); ++m)
    members_by_name[names::without_template_arguments(functions_[m].qualified_name)].push_back(m);
  for (std::size_t t = 0; t < truth_.functions.size(); ++t) {
    if (!members_[t].empty()) continue;
    for (std::size_t m : members_by_name[truth_.functions[t].name]) {
      if (matches_[m].definitions.empty() ||
          truth_.functions[matches_[m].definitions.front()].file == truth_.functions[t].file ||
          names::comparable_parameters(functions_[m].arguments) !=
              names::comparable_parameters(truth_.functions[t].parameters))
        continue;
      result_.merged.push_back(functions_[m].qualified_name + ": one function for " +
                               position_of(truth_.functions[matches_[m].definitions.front()]) + " and " +
                               position_of(truth_.functions[t]));
      matches_[m].definitions.push_back(t);
      members_[t].push_back(m);
      break;
    }
  }
  for (std::size_t m = 0; m < functions_.size(); ++m)
    for (std::size_t i = 1; i < matches_[m].definitions.size(); ++i)
      if (truth_.functions[matches_[m].definitions[i]].file != truth_.functions[matches_[m].definitions[0]].file)
        merged_away_.insert(matches_[m].definitions[i]);
  for (std::size_t t = 0; t < truth_.functions.size(); ++t) {
    std::string pages;
    std::size_t written = 0;
    for (std::size_t m : members_[t])
      if (functions_[m].page_written) pages += (written++ ? " and " : "") + functions_[m].page;
    if (written < 2) continue;
    result_.twice.push_back(truth_.functions[t].name + " (" + position_of(truth_.functions[t]) + "): on " + pages);
  }
  std::sort(result_.twice.begin(), result_.twice.end());
  result_.twice.erase(std::unique(result_.twice.begin(), result_.twice.end()), result_.twice.end());
}

// Names: a name two functions share gets their parameters, and where those are the same too
// (static functions of two files), the file.
void edge_judge::name_ends() {
  truth_names_ = truth::shown_names(truth_);
  for (std::size_t m = 0; m < functions_.size(); ++m) members_named_[functions_[m].qualified_name].push_back(m);
  for (std::size_t m = 0; m < functions_.size(); ++m)
    if (!functions_[m].page.empty()) member_at_.emplace(functions_[m].page, m);
}

std::string edge_judge::member_name(std::size_t m) const {
  if (!matches_[m].definitions.empty()) return truth_names_[matches_[m].definitions.front()];
  for (std::size_t other : members_named_.at(functions_[m].qualified_name))
    if (functions_[other].arguments != functions_[m].arguments) return functions_[m].qualified_name + functions_[m].arguments;
  return functions_[m].qualified_name;
}

// Whether the generator documents truth function `t` on a page it wrote.
bool edge_judge::documented(std::size_t t) const {
  return std::any_of(members_[t].begin(), members_[t].end(), [&](std::size_t m) { return functions_[m].page_written; });
}

std::size_t edge_judge::member_of(const std::string& page) const {
  auto found = member_at_.find(page);
  return found == member_at_.end() ? none_ : found->second;
}

// Where the generator stopped reading a file: at a raw string literal in a body it could not end;
// or, where it documents none of a file's functions, at its first #define with a digit separator
// that it reads as a character literal.
void edge_judge::find_reading_cuts() {
  std::set<std::string> files_documented;
  for (const callgraph_xml::function& f : functions_) {
    std::string file = paths::shown_path(f.file, with_.source_root);
    files_documented.insert(file);
    auto lines = with_.sources.find(file);
    if (f.body_ended || lines == with_.sources.end()) continue;
    std::vector<bool> raw = source_tokens::raw_strings_at(lines->second);
    for (std::size_t l = static_cast<std::size_t>(std::max(f.line, 1)); l <= lines->second.size(); ++l)
      if (raw[l - 1]) {
        auto [cut, fresh] = reading_cut_.try_emplace(file, static_cast<int>(l), edge_cause::after_raw_string);
        if (!fresh && cut->second.first > static_cast<int>(l)) cut->second.first = static_cast<int>(l);
        break;
      }
  }
  for (const auto& [file, defined] : by_file_) {
    auto lines = with_.sources.find(file);
    if (files_documented.count(file) || lines == with_.sources.end()) continue;
    for (std::size_t l = 1; l <= lines->second.size(); ++l)
      if (defines_with_digit_separators(lines->second[l - 1])) {
        reading_cut_[file] = {static_cast<int>(l), edge_cause::after_digit_separator};
        break;
      }
  }
}

// The functions no documented function stands for, in an #if group of a file the generator
// documents others of, where it documents nothing of that group: its preprocessor left the group
// out, not knowing a macro the build defines.
void edge_judge::find_left_out_by_generator() {
  std::map<std::string, std::set<int>> documented_groups;  // by shown file
  std::map<std::string, std::vector<std::pair<int, std::string>>> groups_of;
  // Read from the code, where a comment after a condition is blanks.
  auto groups_in = [&](const std::string& file) -> const std::vector<std::pair<int, std::string>>* {
    auto lines = code_of_file_.find(file);
    if (lines == code_of_file_.end()) return nullptr;
    auto [found, fresh] = groups_of.try_emplace(file);
    if (fresh) found->second = conditional_groups(lines->second);
    return &found->second;
  };
  // A file it read documents the groups its functions are in; none, where it documents nothing of it.
  for (const std::string& f : also_.files) documented_groups.try_emplace(paths::shown_path(f, with_.source_root));
  for (const callgraph_xml::function& f : functions_) {
    std::string file = paths::shown_path(f.file, with_.source_root);
    if (const auto* groups = groups_in(file); groups && f.line >= 1 && static_cast<std::size_t>(f.line) < groups->size())
      documented_groups[file].insert((*groups)[static_cast<std::size_t>(f.line)].first);
  }
  // A definition the generator read has a member with a body (another file's, where it merged
  // one per platform); its declaration documented alone is no sign that it read the definition.
  auto definition_read = [&](std::size_t t) {
    return std::any_of(members_[t].begin(), members_[t].end(), [&](std::size_t m) { return functions_[m].has_body; });
  };
  std::vector<std::string>& tested = result_.macros_the_build_defines;
  for (std::size_t t = 0; t < truth_.functions.size(); ++t) {
    const truth::function& d = truth_.functions[t];
    auto documented = documented_groups.find(d.file);
    if (definition_read(t) || documented == documented_groups.end() || d.line < 1) continue;
    const auto* groups = groups_in(d.file);
    if (!groups || static_cast<std::size_t>(d.line) >= groups->size()) continue;
    const auto& [opened, condition] = (*groups)[static_cast<std::size_t>(d.line)];
    if (opened == 0 || documented->second.count(opened) || !condition_reader(condition).false_without_definitions())
      continue;
    left_out_by_generator_.insert(t);
    for (const std::string& macro : macros_tested(condition)) tested.push_back(macro);
  }
  std::sort(tested.begin(), tested.end());
  tested.erase(std::unique(tested.begin(), tested.end()), tested.end());
}

// The functions a macro writes (TEST_F(Suite, Name) { ... }) that the generator documents none
// of, though it documents others the same macro writes in the same file: its argument matching
// tells the macro's calls apart by what it reads as types, and keeps one body of those it takes
// for one function.
void edge_judge::find_merged_bodies() {
  const std::vector<std::string>& macros = also_.macros;
  std::map<std::string, std::set<std::string>> macro_nodes;  // by shown file: the macros' names
  std::set<std::pair<std::string, int>> node_heads;           // where each node's head is
  for (const callgraph_xml::function& f : functions_) {
    std::string file = paths::shown_path(f.file, with_.source_root);
    if (f.has_body && std::binary_search(macros.begin(), macros.end(), f.name)) macro_nodes[file].insert(f.name);
    node_heads.insert({file, f.declaration_line > 0 ? f.declaration_line : f.line});
    node_heads.insert({file, f.line});
  }
  for (std::size_t t = 0; t < truth_.functions.size(); ++t) {
    const truth::function& d = truth_.functions[t];
    auto names = macro_nodes.find(d.file);
    auto lines = with_.sources.find(d.file);
    // The macro's own plumbing (a registration, a constructor) is written on a head that has
    // its node.
    if (!members_[t].empty() || names == macro_nodes.end() || lines == with_.sources.end() || d.line < 1 ||
        static_cast<std::size_t>(d.line) > lines->second.size() || node_heads.count({d.file, d.line}))
      continue;
    const std::string& head = lines->second[static_cast<std::size_t>(d.line) - 1];
    std::size_t start = head.find_first_not_of(" \t"), end = start;
    while (end < head.size() && in_identifier(head[end])) ++end;
    std::size_t open = end < head.size() ? head.find_first_not_of(" \t", end) : std::string::npos;
    if (start != std::string::npos && open != std::string::npos && head[open] == '(' &&
        names->second.count(head.substr(start, end - start)))
      merged_bodies_.insert(t);
  }
}

void edge_judge::find_graphs() {
  for (graph_kind k : {graph_kind::call, graph_kind::caller}) {
    has_graph_[k].assign(truth_.functions.size(), false);
    cut_graph_[k].assign(truth_.functions.size(), false);
  }
  for (const dot_graph::graph& g : graphs_) {
    if (std::size_t m = member_of(g.page); m != none_)
      for (std::size_t t : matches_[m].definitions) {
        has_graph_[g.kind][t] = true;
        if (g.truncated) cut_graph_[g.kind][t] = true;
      }
    for (const dot_graph::call& c : g.calls)
      for (const std::string* page : {&c.caller_page, &c.callee_page})
        if (std::size_t m = member_of(*page); m != none_)
          drawn_as_node_.insert(matches_[m].definitions.begin(), matches_[m].definitions.end());
  }
}

// The cause of a true call left out where the generator read no further than before it.
edge_cause edge_judge::cut_before(const std::string& file, int line) const {
  auto cut = reading_cut_.find(file);
  return cut != reading_cut_.end() && line > cut->second.first ? cut->second.second : edge_cause::none;
}

// Where one of `callers` calls through a pointer in a statement that names `word`: a virtual
// call of a member of that name. Empty where none does.
std::string edge_judge::call_through_pointer(const std::vector<std::size_t>& callers, const std::string& word) const {
  for (std::size_t x : callers)
    for (const truth::call* c : made_by_[x]) {
      if (c->kind != truth::call_kind::indirect) continue;
      auto lines = code_of_file_.find(c->file);
      if (lines != code_of_file_.end() && names_word(statement_at(lines->second, c->line, truth_.functions[x].line), word))
        return site_of(*c);
    }
  return "";
}

// The code of a line given as "file:line".
std::string edge_judge::line_at(const std::string& where) const {
  auto [file, line] = file_and_line(where);
  auto lines = line == 0 ? code_of_file_.end() : code_of_file_.find(file);
  return lines == code_of_file_.end() || line > lines->second.size() ? std::string() : lines->second[line - 1];
}

// A member that the compiler binds only at run time: virtual, overriding one, or pure.
bool edge_judge::is_virtual(std::size_t m) const {
  if (functions_[m].virtuality == "virtual" || functions_[m].virtuality == "pure-virtual") return true;
  for (std::size_t t : matches_[m].definitions)
    if (truth_.functions[t].is_virtual) return true;
  return false;
}

// Whether one of `callers` calls a function of the member's name (an overload of it).
bool edge_judge::calls_overload(const std::vector<std::size_t>& callers, std::size_t m) const {
  std::string name = names::without_template_arguments(functions_[m].qualified_name);
  for (std::size_t x : callers)
    if (auto callees = callees_of_.find(x); callees != callees_of_.end())
      for (std::size_t y : callees->second)
        if (truth_.functions[y].name == name) return true;
  return false;
}

// The lines of the caller's definitions that name the callee's word.
naming_lines edge_judge::caller_lines(std::size_t a, const std::string& callee_word) const {
  naming_lines found;
  if (a == none_) return found;
  for (std::size_t t : matches_[a].definitions) {
    naming_lines one = lines_naming(code_of_file_, truth_, truth_.functions[t], callee_word);
    found.left_out.insert(found.left_out.end(), one.left_out.begin(), one.left_out.end());
    if (!one.kept.empty()) {
      found.kept = one.kept;
      break;
    }
  }
  return found;
}

void edge_judge::remember_invented(graph_kind kind, const std::vector<std::size_t>& callers, const std::string& word,
                                   bool other_scope) {
  for (std::size_t x : callers) {
    auto [end, fresh] = invented_ends_.insert({{kind, x, word}, other_scope});
    if (!fresh) end->second = end->second && other_scope;
  }
}

edge_judge::end_key edge_judge::key_of(std::size_t m, const std::string& label) const {
  if (m != none_ && !matches_[m].definitions.empty()) return {matches_[m].definitions, ""};
  return {{}, m == none_ ? "label:" + label : "page:" + functions_[m].page};
}

// Every edge drawn, once per kind and pair of ends.
void edge_judge::judge_drawn() {
  for (const dot_graph::graph& g : graphs_)
    for (const dot_graph::call& c : g.calls) {
      std::size_t a = member_of(c.caller_page), b = member_of(c.callee_page);
      if (!seen_.insert({g.kind, key_of(a, c.caller), key_of(b, c.callee)}).second) continue;
      result_.edges.push_back(classify(g.kind, c));
    }
  result_.unmatched.assign(unmatched_.begin(), unmatched_.end());
}

// What of an edge's two ends decides its verdict before any call is looked for; each node no
// member stands for said.
edge_judge::ends_found edge_judge::ends_of(std::size_t a, std::size_t b, const dot_graph::call& c) {
  ends_found found;
  for (std::size_t m : {a, b}) {
    const std::string& label = m == a ? c.caller : c.callee;
    if (m == none_) {
      found.unknown = true;
      unmatched_.insert(label + ": no function the generator documents");
    } else if (matches_[m].no_function) {
      found.no_function = &matches_[m];
    } else if (!matches_[m].judged && !found.unjudged) {
      found.unjudged = &matches_[m];
    }
  }
  return found;
}

// One drawn edge: its verdict, its cause, and where the code makes the call or names the callee.
edge edge_judge::classify(graph_kind kind, const dot_graph::call& c) {
  std::size_t a = member_of(c.caller_page), b = member_of(c.callee_page);
  edge e{kind, a == none_ ? c.caller : member_name(a), b == none_ ? c.callee : member_name(b),
         edge_verdict::drawn, "", edge_cause::none, ""};
  auto [unknown, no_function, unjudged] = ends_of(a, b, c);
  std::string callee_word = spelled(b == none_ ? c.callee : functions_[b].qualified_name);
  // The caller's line that names the callee, looked for once, where a cause needs it.
  std::optional<std::string> naming;
  auto named_line = [&]() -> const std::string& {
    if (!naming) naming = caller_lines(a, callee_word).kept;
    return *naming;
  };
  // A node is the member its link names; one that names none is not judged at all.
  if (unknown) {
    e.verdict = edge_verdict::not_judged;
    e.cause = edge_cause::unmatched_node;
    return e;
  }
  if (no_function) {
    unmatched_.insert(no_function->why);
    e.verdict = edge_verdict::invented;
    e.cause = edge_cause::no_function;
    e.where = named_line();
    return e;
  }
  const function_match& caller = matches_[a];
  const function_match& callee = matches_[b];
  // A function the compiler never emitted, called by an emitted one.
  bool never_emitted_callee = unjudged == &callee && callee.never_emitted && !caller.definitions.empty();
  if (std::string named = never_emitted_callee && calls_overload(caller.definitions, b)
                              ? named_line()
                              : "";
      !named.empty()) {
    // It is called by no emitted one: where the caller calls an overload of it at a line that
    // names it, that is the call drawn.
    e.verdict = edge_verdict::invented;
    e.cause = edge_cause::overload;
    e.where = named;
    remember_invented(kind, caller.definitions, callee_word, false);
  } else if (std::string named = never_emitted_callee ? named_line() : "";
             !named.empty() && takes_address(line_at(named), callee_word)) {
    // The address of a member no unit emits (of a class never made): taken, not called.
    e.verdict = edge_verdict::reference;
    e.cause = edge_cause::address_taken;
    e.where = named;
    e.call_site = named;
  } else if (never_emitted_callee &&
             names_only_as_variable(code_of_file_, truth_.functions[caller.definitions.front()], callee_word)) {
    // A template no unit instantiates, named in the caller only as a variable: what the
    // generator read as its call is the variable.
    e.verdict = edge_verdict::invented;
    e.cause = edge_cause::variable;
    e.where = named_line();
  } else if (unjudged) {
    unmatched_.insert(unjudged->why);
    e.verdict = edge_verdict::not_judged;
    e.cause = unjudged->cause;
    e.where = unjudged->where;
  } else if (any_pair(caller.definitions, callee.definitions, calls_)) {
    for (std::size_t x : caller.definitions)
      for (std::size_t y : callee.definitions)
        if (drawn_calls_.insert({kind, x, y}).second && calls_.count({x, y})) ++e.true_calls;
    for (std::size_t x : caller.definitions)
      for (std::size_t y : callee.definitions)
        if (auto found = calls_.find({x, y}); found != calls_.end() && e.call_site.empty()) e.call_site = found->second;
  } else if (any_pair(caller.definitions, callee.definitions, references_)) {
    e.verdict = edge_verdict::reference;
    e.cause = edge_cause::address_taken;
    e.where = named_line();
    e.call_site = e.where;
  } else if (std::string named = is_virtual(b) ? named_line() : "";
             !named.empty() && takes_address(line_at(named), callee_word)) {
    // A pointer to a virtual member is no address of a function, so the compiler records none;
    // the code takes it all the same.
    e.verdict = edge_verdict::reference;
    e.cause = edge_cause::address_taken;
    e.where = named;
    e.call_site = named;
  } else if (caller.deleted || callee.deleted) {
    e.verdict = edge_verdict::invented;
    e.cause = edge_cause::deleted;
    e.where = named_line();
  } else if (std::string site = is_virtual(b) ? call_through_pointer(caller.definitions, callee_word) : "";
             !site.empty()) {
    // A virtual member called through a pointer or reference at a line that names it: the
    // compiler binds the call only at run time, to this member or one that overrides it.
    e.call_site = site;
    for (std::size_t x : caller.definitions)
      for (std::size_t y : callee.definitions) result_.virtual_calls.emplace_back(x, y);
  } else {
    classify_invented(kind, a, b, callee_word, e);
  }
  return e;
}

// A drawn edge between two functions of the truth that is neither a call nor an address taken:
// what the generator read as the call.
void edge_judge::classify_invented(graph_kind kind, std::size_t a, std::size_t b, const std::string& callee_word,
                                   edge& e) {
  const function_match& caller = matches_[a];
  const function_match& callee = matches_[b];
  e.verdict = edge_verdict::invented;
  naming_lines named = caller_lines(a, callee_word);
  e.where = named.kept;
  if (named.kept.empty() && !named.left_out.empty()) {
    // The caller names it only in code the preprocessor leaves out: no call to judge.
    e.verdict = edge_verdict::not_judged;
    e.cause = edge_cause::preprocessor;
    e.where = named.left_out.front();
    return;
  }
  if (callee.definitions.empty()) {
    e.cause = !e.where.empty() ? edge_cause::pure_virtual : edge_cause::no_line_names_it;
    return;
  }
  // Does the caller call another function that is written the same way?
  const truth::function& defined = truth_.functions[callee.definitions.front()];
  std::string word = spelled(defined.name);
  bool same_name = false, same_word = false;
  for (std::size_t x : caller.definitions)
    if (auto callees = callees_of_.find(x); callees != callees_of_.end())
      for (std::size_t y : callees->second) {
        same_name |= truth_.functions[y].name == defined.name;
        same_word |= spelled(truth_.functions[y].name) == word;
      }
  // Or takes the address of another overload.
  for (const truth::reference& r : truth_.references)
    if (std::find(caller.definitions.begin(), caller.definitions.end(), r.from) != caller.definitions.end())
      same_name |= truth_.functions[r.to].name == defined.name;
  // Or a function defined inside its body (a local class's member) is defined at the line that
  // names the callee, or makes a call of that name there.
  bool local_call = false, local_definition = false;
  if (auto [file, line] = file_and_line(e.where); line != 0)
    if (auto inside = by_file_.find(file); inside != by_file_.end())
      for (std::size_t x : caller.definitions)
        for (std::size_t y : inside->second) {
          const truth::function& inner = truth_.functions[y];
          if (inner.line <= truth_.functions[x].line || inner.line > static_cast<int>(line)) continue;
          local_definition |= inner.line == static_cast<int>(line) && spelled(inner.name) == word;
          for (const truth::call* c : made_by_[y])
            local_call |= c->kind == truth::call_kind::direct && c->line == static_cast<int>(line) &&
                          spelled(truth_.functions[c->callee].name) == word;
        }
  e.cause = same_name                                      ? edge_cause::overload
            : same_word                                    ? edge_cause::other_scope
            : caller.definitions == callee.definitions     ? edge_cause::self_call
            : local_definition                             ? edge_cause::local_class_definition
            : local_call                                   ? edge_cause::local_class_call
            : !e.where.empty()                             ? edge_cause::name_read_as_call
                                                           : edge_cause::no_line_names_it;
  remember_invented(kind, caller.definitions, word, !same_name && same_word);
}

// Each true call, in each kind of graph: drawn, missed from the graph drawn for it, or in no
// graph because none of that kind was drawn for its caller (callee).
void edge_judge::judge_true_calls() {
  for (const auto& [pair, site] : calls_) {
    const auto& [caller, callee] = pair;
    for (graph_kind k : {graph_kind::call, graph_kind::caller})
      if (!drawn_calls_.count({k, caller, callee})) result_.edges.push_back(true_call(k, caller, callee, site));
  }
}

edge edge_judge::true_call(graph_kind kind, std::size_t caller, std::size_t callee, const std::string& site) const {
  std::size_t owner = kind == graph_kind::call ? caller : callee;
  const truth::function& owning = truth_.functions[owner];
  edge e{kind, truth_names_[caller], truth_names_[callee], edge_verdict::missed, site, edge_cause::none, site, 1};
  if (has_graph_.at(kind)[owner]) {
    e.cause = cause_of_missed(kind, caller, callee, site);
    return e;
  }
  // A function the generator never read has no graph.
  e.verdict = edge_verdict::no_graph;
  bool call = kind == graph_kind::call;
  edge_cause unread_owner = cut_before(owning.file, owning.line);
  e.cause = unread_owner != edge_cause::none ? unread_owner
            : members_[owner].empty() && friends_at_.count({owning.file, owning.line}) ? edge_cause::friend_in_class
            : left_out_by_generator_.count(owner)                                       ? edge_cause::generator_preprocessor
            : merged_bodies_.count(owner)                                               ? edge_cause::bodies_merged
            : files_shared_.count(owning.file)                                          ? edge_cause::shared_name
            : !documented(owner) ? (call ? edge_cause::caller_not_documented : edge_cause::callee_not_documented)
                                      : (call ? edge_cause::caller_got_no_graph : edge_cause::callee_got_no_graph);
  return e;
}

// A true call left out of the graph drawn for it: what the generator may have not read, or not
// seen as a call.
edge_cause edge_judge::cause_of_missed(graph_kind kind, std::size_t caller, std::size_t callee,
                                       const std::string& site) const {
  auto [site_file, site_line] = file_and_line(site);
  if (edge_cause unread = site_line == 0 ? edge_cause::none : cut_before(site_file, static_cast<int>(site_line));
      unread != edge_cause::none)
    return unread;
  // The graph is drawn, and the other end has no node to be drawn with.
  std::size_t other = kind == graph_kind::call ? callee : caller;
  if (!documented(other) && !drawn_as_node_.count(other))
    return left_out_by_generator_.count(other) ? edge_cause::generator_preprocessor
           : kind == graph_kind::call          ? edge_cause::callee_not_documented
                                               : edge_cause::caller_not_documented;
  if (merged_away_.count(caller)) return edge_cause::merged_definitions;
  const truth::function& called = truth_.functions[callee];
  std::string word = spelled(called.name);
  if (auto other = invented_ends_.find({kind, caller, word}); other != invented_ends_.end())
    return other->second ? edge_cause::other_scope : edge_cause::overload;
  if (cut_graph_.at(kind)[kind == graph_kind::call ? caller : callee]) return edge_cause::graph_limit;
  // A destructor is written by name only where it is called as one: "x.~T()".
  std::string written = names::last_component(called.name);
  if (written.empty() || written[0] != '~') written = word;
  // A constructor is written by name where its class's name is called, "T(...)", "T{...}"; "T x;"
  // makes the call without writing one.
  std::string bare = names::without_template_arguments(called.name);
  std::size_t scope = bare.rfind("::");
  bool constructor =
      scope != std::string::npos && names::last_component(bare.substr(0, scope)) == names::last_component(bare);
  auto writes = [&](const std::string& text) {
    return constructor ? names_construction(text, written) : names_word(text, written);
  };
  auto file = site_line == 0 ? code_of_file_.end() : code_of_file_.find(site_file);
  bool spelt = file == code_of_file_.end() || site_line < 1 || site_line > file->second.size() ||
               writes(statement_at(file->second, static_cast<int>(site_line), truth_.functions[caller].line)) ||
               writes(call_opened_at(file->second, static_cast<int>(site_line)));
  return !spelt ? edge_cause::not_written_by_name : edge_cause::written_not_seen;
}

void edge_judge::collect_documented_calls() {
  std::vector<std::size_t> primary(truth_.functions.size(), none_);
  for (std::size_t t = 0; t < truth_.functions.size(); ++t) {
    for (std::size_t m : members_[t])
      if (primary[t] == none_ || std::pair(functions_[m].page_written, functions_[m].has_body) >
                                     std::pair(functions_[primary[t]].page_written, functions_[primary[t]].has_body))
        primary[t] = m;
  }
  result_.stands_for.assign(functions_.size(), none_);
  for (std::size_t m = 0; m < functions_.size(); ++m)
    if (matches_[m].judged && !matches_[m].definitions.empty())
      result_.stands_for[m] = primary[matches_[m].definitions.front()];
  std::map<std::pair<std::size_t, std::size_t>, std::string> pairs;
  auto add = [&](std::size_t x, std::size_t y, const std::string& site) {
    if (primary[x] == none_ || primary[y] == none_) return;
    auto [at, added] = pairs.emplace(std::make_pair(primary[x], primary[y]), site);
    if (!added && at->second.empty()) at->second = site;
  };
  for (const auto& [pair, site] : calls_) add(pair.first, pair.second, site);
  for (const auto& [x, y] : result_.virtual_calls) {
    auto site = calls_.find({x, y});
    add(x, y, site == calls_.end() ? std::string() : site->second);
  }
  for (const auto& [pair, site] : pairs) result_.documented_calls.push_back({pair.first, pair.second, site});
  // In the order the code makes them, as the generator draws a function's calls.
  std::stable_sort(result_.documented_calls.begin(), result_.documented_calls.end(),
                   [](const judgement::documented_call& a, const judgement::documented_call& b) {
                     auto [a_file, a_line] = file_and_line(a.site);
                     auto [b_file, b_line] = file_and_line(b.site);
                     return std::tie(a.caller, a_file, a_line) < std::tie(b.caller, b_file, b_line);
                   });
}

judgement edge_judge::count() {
  std::sort(result_.edges.begin(), result_.edges.end(), [](const edge& a, const edge& b) {
    return std::tie(a.graph, a.caller, a.callee, a.verdict, a.where) <
           std::tie(b.graph, b.caller, b.callee, b.verdict, b.where);
  });
  result_.edges.erase(std::unique(result_.edges.begin(), result_.edges.end(),
                                  [](const edge& a, const edge& b) {
                                    return std::tie(a.graph, a.caller, a.callee, a.verdict) ==
                                           std::tie(b.graph, b.caller, b.callee, b.verdict);
                                  }),
                      result_.edges.end());
  for (graph_kind k : {graph_kind::call, graph_kind::caller}) {
    counts& c = k == graph_kind::call ? result_.call : result_.caller;
    c.functions = truth_.functions.size();
    c.graphs = static_cast<std::size_t>(std::count(has_graph_[k].begin(), has_graph_[k].end(), true));
    for (edge_verdict v : verdicts) c.edges[v] = 0;
    for (const edge& e : result_.edges)
      if (e.graph == k) ++c.edges[e.verdict];
  }
  // A page the generator never wrote is no page to link.
  for (std::size_t m = 0; m < functions_.size(); ++m) {
    if (functions_[m].page.empty() || !functions_[m].page_written) continue;
    result_.pages.emplace(member_name(m), functions_[m].page);
    for (std::size_t t : matches_[m].definitions) result_.pages.emplace(truth_names_[t], functions_[m].page);
  }
  return std::move(result_);
}

}  // namespace

judgement judge(const std::vector<dot_graph::graph>& graphs,
                const std::vector<callgraph_xml::function>& functions, const truth::program& truth,
                const context& with, const reading& also) {
  edge_judge j(graphs, functions, truth, with, also);
  j.index_truth();
  j.match_documented();
  j.merge_copies();
  j.merge_platform_definitions();
  j.name_ends();
  j.find_reading_cuts();
  j.find_left_out_by_generator();
  j.find_merged_bodies();
  j.find_graphs();
  j.judge_drawn();
  j.judge_true_calls();
  j.collect_documented_calls();
  return j.count();
}

}  // namespace call_judge
