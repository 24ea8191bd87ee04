#include "model/call_judge.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "base/source_tokens.h"
#include "model/names.h"

namespace call_judge {

namespace {

using dot_graph::graph_kind;

// The code views below are source_tokens::code_lines(): literals and comments are blanks.
bool names_word(const std::string& line, const std::string& word) {
  if (word.empty()) return false;
  auto part_of_name = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1)) {
    bool starts = at == 0 || !part_of_name(line[at - 1]) || !part_of_name(word.front());
    bool ends = at + word.size() == line.size() || !part_of_name(line[at + word.size()]) ||
                !part_of_name(word.back());
    if (starts && ends) return true;
  }
  return false;
}

// `text` calls a constructor of the class named `word`: the name followed by the brackets of a
// call or of a list.
bool names_construction(const std::string& line, const std::string& word) {
  auto part_of_name = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1)) {
    std::size_t end = at + word.size();
    if ((at > 0 && part_of_name(line[at - 1])) || (end < line.size() && part_of_name(line[end]))) continue;
    std::size_t next = line.find_first_not_of(' ', end);
    if (next != std::string::npos && (line[next] == '(' || line[next] == '{')) return true;
  }
  return false;
}

// `text` takes the address of a member named `word` by its class: "&Base::word". An address
// taken otherwise is GCC's to record; "&word" alone is as likely a local's of that name.
bool takes_address(const std::string& line, const std::string& word) {
  auto part_of_name = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1)) {
    if ((at > 0 && part_of_name(line[at - 1])) ||
        (at + word.size() < line.size() && part_of_name(line[at + word.size()])))
      continue;
    // Back over the scopes that qualify it, then blanks.
    std::size_t i = at;
    bool qualified = false;
    for (;;) {
      std::size_t j = i;
      while (j > 0 && line[j - 1] == ' ') --j;
      if (j >= 2 && line[j - 1] == ':' && line[j - 2] == ':') {
        j -= 2;
        while (j > 0 && line[j - 1] == ' ') --j;
        while (j > 0 && part_of_name(line[j - 1])) --j;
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
  int depth = 0;
  bool opened = false;
  for (int l = line; l < line + most_lines && static_cast<std::size_t>(l) <= lines.size(); ++l) {
    const std::string& code = lines[static_cast<std::size_t>(l) - 1];
    for (char c : code) {
      call += c;
      if (c == '(') ++depth, opened = true;
      else if (c == ')' && --depth == 0 && opened) return call;
    }
    call += ' ';
    if (!opened) return "";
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
    bool named = std::isalpha(static_cast<unsigned char>(type[0])) || type[0] == '_' || type[0] == ':';
    if (named && !allocations.count(type))
      last = conversion + names::last_component(names::without_template_arguments(type));
  }
  return last;
}

// The lines of a definition's body, from the line it starts on to the brace that closes it, that
// name `word`, but the line that starts it where the definition's own name is that word; at
// most one line the preprocessor kept and every line it left out before it.
struct naming {
  std::string kept;                   // "src/x.cpp:12"; empty where no kept line names it
  std::vector<std::string> left_out;  // the lines that name it in code the preprocessor leaves out
};

// The sources' code views (source_tokens::code_lines), by shown path.
using code_map = std::map<std::string, std::vector<std::string>>;

naming lines_naming(const code_map& code_of_file, const truth::program& truth, const truth::function& f,
                    const std::string& word) {
  naming found;
  auto file = code_of_file.find(f.file);
  if (file == code_of_file.end() || f.line <= 0) return found;
  int depth = 0;
  bool opened = false;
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
    if (!gone)
      for (char c : code) {
        if (c == '{') ++depth, opened = true;
        else if (c == '}') --depth;
      }
    if (opened && depth <= 0) break;
  }
  return found;
}

// The lines of `f`'s body name `word` only as a variable (a parameter, a local, a member):
// never followed by the brackets of a call or of a template's arguments.
bool names_only_as_variable(const code_map& code_of_file, const truth::function& f, const std::string& word) {
  auto file = code_of_file.find(f.file);
  if (file == code_of_file.end() || f.line <= 0 || word.empty()) return false;
  auto part_of_name = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  int depth = 0;
  bool opened = false, named = false;
  for (std::size_t i = static_cast<std::size_t>(f.line) - 1; i < file->second.size(); ++i) {
    const std::string& code = file->second[i];
    for (std::size_t at = code.find(word); at != std::string::npos; at = code.find(word, at + 1)) {
      std::size_t end = at + word.size();
      if ((at > 0 && part_of_name(code[at - 1])) || (end < code.size() && part_of_name(code[end]))) continue;
      std::size_t next = code.find_first_not_of(" \t", end);
      if (next != std::string::npos && (code[next] == '(' || code[next] == '<')) return false;
      named = true;
    }
    for (char c : code) {
      if (c == '{') ++depth, opened = true;
      else if (c == '}') --depth;
    }
    if (opened && depth <= 0) break;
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
bool uncompiled(const std::string& cause) {
  return cause == "in a file no compiled unit reads" || cause == "not compiled by any entry of the database";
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
  auto directive = [](const std::string& text, std::string& rest) {
    std::size_t hash = text.find_first_not_of(" \t");
    if (hash == std::string::npos || text[hash] != '#') return std::string();
    std::size_t word = text.find_first_not_of(" \t", hash + 1);
    if (word == std::string::npos) return std::string();
    std::size_t end = word;
    while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
    rest = end < text.size() ? text.substr(end) : "";
    return text.substr(word, end - word);
  };
  std::vector<std::pair<int, std::string>> groups(lines.size() + 1);
  auto innermost = [&]() -> std::pair<int, std::string> {
    for (auto g = open.rbegin(); g != open.rend(); ++g)
      if (!g->guard) return {g->opened, g->condition};
    return {0, ""};
  };
  for (int l = 1; static_cast<std::size_t>(l) <= lines.size(); ++l) {
    groups[static_cast<std::size_t>(l)] = innermost();
    std::string rest, name = directive(lines[static_cast<std::size_t>(l) - 1], rest);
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
    if (!std::isalpha(static_cast<unsigned char>(condition[i])) && condition[i] != '_') {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < condition.size() && (std::isalnum(static_cast<unsigned char>(condition[end])) || condition[end] == '_'))
      ++end;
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
    while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) ++at_;
    if (start == at_) return false;
    if (text_.compare(start, at_ - start, "defined") == 0) {
      bool bracketed = take("(");
      skip();
      std::size_t name = at_;
      while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) ++at_;
      if (name == at_ || (bracketed && !take(")"))) return false;
    }
    value = 0;
    return true;
  }

  const std::string& text_;
  std::size_t at_ = 0;
};

constexpr char generator_preprocessor_cause[] =
    "code the generator's preprocessor leaves out (an #if on a macro the build defines)";

constexpr char raw_string_cause[] = "after a raw string literal, where the generator stops reading the file";
constexpr char digit_separator_cause[] =
    "after a digit separator in a #define, where the generator stops reading the file";

// What a documented function stands for in the truth.
struct standing {
  std::vector<std::size_t> definitions;  // the truth's functions; empty where none
  bool judged = true;                    // false: not emitted or not compiled
  bool no_function = false;              // no function of the code at all
  bool deleted = false;                  // declared deleted: never defined, never called
  bool pure_virtual = false;             // declared pure virtual, defined nowhere
  bool never_emitted = false;            // its body was compiled, but never made a function
  std::string cause;                     // where not judged, or no function: the group
  std::string why;                       // the same of this function, with its place
  std::string where;                     // its place, "src/x.h:4"
};

constexpr char no_function_cause[] = "a name that is no function";
constexpr char preprocessor_cause[] = "code the preprocessor leaves out";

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

const char shared_name_cause[] = "in a file whose name the generator gives another file too";

judgement judge(const std::vector<dot_graph::graph>& graphs,
                const std::vector<callgraph_xml::function>& functions, const truth::program& truth,
                const context& with, const reading& also) {
  const std::vector<std::string>& macros = also.macros;
  const std::map<std::string, std::vector<std::string>>& shared_names = also.shared_names;
  std::set<std::string> files_shared;
  for (const auto& [name, files] : shared_names) files_shared.insert(files.begin(), files.end());
  // What of each source names things, by one tokenizer's rules for literals and comments.
  code_map code_of_file;
  for (const auto& [file, lines] : with.sources) code_of_file.emplace(file, source_tokens::code_lines(lines));
  // Where each friend the generator documents in its class is defined.
  std::set<std::pair<std::string, int>> friends_at;
  for (const callgraph_xml::function& f : also.friends)
    friends_at.insert({paths::shown_path(f.file, with.source_root), f.line});
  judgement result;
  const std::size_t none = functions.size();
  auto position = [&](std::size_t t) {
    return truth.functions[t].file + ":" + std::to_string(truth.functions[t].line);
  };
  auto site_of = [](const truth::call& c) {
    return c.file.empty() ? std::string() : c.file + ":" + std::to_string(c.line);
  };

  // The truth's functions by file and the word they are called by, by name and by file; every
  // call's place by its caller.
  std::map<std::pair<std::string, std::string>, std::vector<std::size_t>> by_place;
  std::map<std::string, std::vector<std::size_t>> by_name, by_file;
  for (std::size_t t = 0; t < truth.functions.size(); ++t) {
    by_place[{truth.functions[t].file, spelled(truth.functions[t].name)}].push_back(t);
    by_name[truth.functions[t].name].push_back(t);
    by_file[truth.functions[t].file].push_back(t);
  }
  std::vector<std::vector<const truth::call*>> made_by(truth.functions.size());
  for (const truth::call& c : truth.calls) made_by[c.caller].push_back(&c);

  // A function whose head a macro writes around the body that follows it (TEST(Suite, Name)
  // { ... }): the compiler's function defined on the node's head lines under a name those lines
  // do not spell, which makes its calls inside the node's body; the macro's own plumbing (a
  // constructor, a registration) makes its calls where the macro is written.
  // The last line of a documented function's body: to the end of its file where the generator
  // could not end it (a raw string literal in it), since its reading stops there.
  auto body_end_of = [&](const callgraph_xml::function& f, const std::string& file) {
    if (f.body_ended) return f.body_end;
    auto lines = with.sources.find(file);
    return lines == with.sources.end() ? std::numeric_limits<int>::max()
                                       : static_cast<int>(lines->second.size());
  };
  auto macro_written = [&](const callgraph_xml::function& f, const std::string& file) {
    int head = f.declaration_line > 0 ? std::min(f.declaration_line, f.line) : f.line;
    int body_end = body_end_of(f, file);
    auto lines = code_of_file.find(file);
    auto spelt_on_head = [&](const std::string& word) {
      if (lines == code_of_file.end()) return true;
      for (int l = head; l <= f.line && l <= static_cast<int>(lines->second.size()); ++l)
        if (l >= 1 && names_word(lines->second[static_cast<std::size_t>(l) - 1], word)) return true;
      return false;
    };
    std::vector<std::size_t> candidates, holding, quiet;
    auto found = by_file.find(file);
    if (found == by_file.end()) return candidates;
    for (std::size_t t : found->second) {
      const truth::function& d = truth.functions[t];
      if (d.line < head || d.line > f.line || spelt_on_head(spelled(d.name))) continue;
      candidates.push_back(t);
      bool holds = false;
      for (const truth::call* c : made_by[t])
        holds |= c->file == file && c->line >= f.line && c->line <= body_end &&
                 !(c->line == d.line && c->column == d.column);
      if (holds) holding.push_back(t);
      if (made_by[t].empty()) quiet.push_back(t);
    }
    if (holding.size() == 1) return holding;
    if (holding.empty() && quiet.size() == 1) return quiet;
    return std::vector<std::size_t>{};
  };

  // Each documented function: the definitions whose position lies in its body and whose name is
  // its own, or the one a macro writes around its body; else why there are none.
  std::vector<standing> stands(functions.size());
  std::vector<std::vector<std::size_t>> members(truth.functions.size());
  for (std::size_t m = 0; m < functions.size(); ++m) {
    const callgraph_xml::function& f = functions[m];
    standing& s = stands[m];
    std::string file = paths::shown_path(f.file, with.source_root);
    std::string qualified = names::without_template_arguments(f.qualified_name);
    s.where = file + ":" + std::to_string(f.line);
    std::string described = f.qualified_name + " (" + s.where + ")";
    auto not_judged = [&](const std::string& cause, const std::string& detail) {
      s.judged = false;
      s.cause = cause;
      s.why = described + ": " + (detail.empty() ? cause : detail);
    };
    auto skipped = with.files_not_judged.find(file);
    int head = f.declaration_line > 0 ? f.declaration_line : f.line;
    if (shared_names.count(f.file)) {
      not_judged(shared_name_cause, "");
    } else if (f.has_body) {
      auto place = by_place.find({file, spelled(f.qualified_name)});
      if (place != by_place.end()) {
        for (std::size_t t : place->second)
          if (truth.functions[t].line >= f.line && truth.functions[t].line <= body_end_of(f, file))
            s.definitions.push_back(t);
        // Two definitions in one body (overloads a macro writes on one line): the first line wins.
        std::vector<std::size_t> first;
        for (std::size_t t : s.definitions)
          if (truth.functions[t].line == f.line) first.push_back(t);
        if (!first.empty() && first.size() < s.definitions.size()) s.definitions = first;
      }
      if (s.definitions.empty()) {
        s.definitions = macro_written(f, file);
        if (!s.definitions.empty())
          result.macro_written.push_back(described + ": " + truth.functions[s.definitions.front()].name);
      }
      bool macro = std::binary_search(macros.begin(), macros.end(), f.name);
      if (!s.definitions.empty()) {
      } else if (skipped != with.files_not_judged.end()) {
        not_judged(skipped->second.substr(0, skipped->second.find(" (")), skipped->second);
      } else if (truth::left_out(truth, file, head)) {
        not_judged(preprocessor_cause, "");
      } else if (macro) {
        s.no_function = true;
        s.cause = no_function_cause;
        s.why = described + ": no function of the code: a call of the macro " + f.name +
                " read as a function's definition";
        result.macros_read_as_functions.push_back(f.name);
      } else if (!truth.kept_lines.empty() && !truth.kept_lines.count(file)) {
        not_judged("in a file no compiled unit reads", "");
      } else {
        // An inline function called only where the optimiser writes it into its callers is never
        // emitted either.
        not_judged("no definition the compiler emitted (a template never instantiated, or an "
                   "inline function never called or written into every caller)",
                   "");
        s.never_emitted = true;
      }
    } else {
      // Only declared where the generator saw it: the definition of that name, where there is one.
      // Its parameters decide; where they are spelt past recognition, the one of its name with
      // as many. A deleted function is never defined.
      auto named = by_name.find(qualified);
      s.deleted = f.arguments.ends_with("=delete");
      if (named != by_name.end() && !s.deleted) {
        std::string wanted = names::comparable_parameters(f.arguments);
        int count = names::parameter_count(f.arguments);
        std::vector<std::size_t> counted;
        for (std::size_t t : named->second) {
          if (names::comparable_parameters(truth.functions[t].parameters) == wanted)
            s.definitions.push_back(t);
          if (names::parameter_count(truth.functions[t].parameters) == count) counted.push_back(t);
        }
        if (s.definitions.empty() && counted.size() == 1) s.definitions = counted;
      }
      s.pure_virtual = s.definitions.empty() && f.virtuality == "pure-virtual";
      if (!s.definitions.empty() || s.deleted || s.pure_virtual) {
      } else if (skipped != with.files_not_judged.end()) {
        not_judged(skipped->second.substr(0, skipped->second.find(" (")), skipped->second);
      } else if (truth::left_out(truth, file, f.line)) {
        not_judged(preprocessor_cause, "");
      } else if (auto apart = with.defined_apart.find(qualified); apart != with.defined_apart.end()) {
        not_judged("declared, and defined in a file the generator is not given",
                   "defined in " + apart->second + ", which the generator's input leaves out");
      } else {
        not_judged("declared, and defined nowhere the compiler saw (outside the source root, or "
                   "in a unit not compiled)",
                   "");
      }
    }
    for (std::size_t t : s.definitions) members[t].push_back(m);
  }
  std::sort(result.macro_written.begin(), result.macro_written.end());
  // A macro that writes a function's head (TEST) is no fault where its nodes are matched: only
  // the macros none of whose nodes is a function are read as functions.
  std::set<std::string> writing;
  for (std::size_t m = 0; m < functions.size(); ++m)
    if (!stands[m].definitions.empty() && std::binary_search(macros.begin(), macros.end(), functions[m].name))
      writing.insert(functions[m].name);
  std::erase_if(result.macros_read_as_functions, [&](const std::string& m) { return writing.count(m) > 0; });
  std::sort(result.macros_read_as_functions.begin(), result.macros_read_as_functions.end());
  result.macros_read_as_functions.erase(
      std::unique(result.macros_read_as_functions.begin(), result.macros_read_as_functions.end()),
      result.macros_read_as_functions.end());

  // A function documented twice, once in a file no unit compiles (a library's amalgamated copy of
  // itself): one function, where its name, parameters and body's length are the other's.
  std::map<std::string, std::vector<std::size_t>> judged_by_signature;
  for (std::size_t m = 0; m < functions.size(); ++m)
    if (!stands[m].definitions.empty() && functions[m].has_body)
      judged_by_signature[functions[m].qualified_name + functions[m].arguments].push_back(m);
  for (std::size_t m = 0; m < functions.size(); ++m) {
    const callgraph_xml::function& copy = functions[m];
    if (stands[m].judged || !copy.has_body || !uncompiled(stands[m].cause)) continue;
    auto twins = judged_by_signature.find(copy.qualified_name + copy.arguments);
    if (twins == judged_by_signature.end()) continue;
    for (std::size_t twin : twins->second)
      if (functions[twin].body_end - functions[twin].line == copy.body_end - copy.line &&
          functions[twin].file != copy.file) {
        result.copies.push_back(copy.qualified_name + " (" + stands[m].where + "): the function of " +
                                stands[twin].where);
        stands[m] = stands[twin];
        for (std::size_t t : stands[m].definitions) members[t].push_back(m);
        break;
      }
  }

  // A definition no documented function stands for, in another file than one of its name and
  // parameters that has its own: the generator has merged the two (one per platform file).
  std::map<std::string, std::vector<std::size_t>> members_by_name;
  for (std::size_t m = 0; m < functions.size(); ++m)
    members_by_name[names::without_template_arguments(functions[m].qualified_name)].push_back(m);
  for (std::size_t t = 0; t < truth.functions.size(); ++t) {
    if (!members[t].empty()) continue;
    for (std::size_t m : members_by_name[truth.functions[t].name]) {
      if (stands[m].definitions.empty() ||
          truth.functions[stands[m].definitions.front()].file == truth.functions[t].file ||
          names::comparable_parameters(functions[m].arguments) !=
              names::comparable_parameters(truth.functions[t].parameters))
        continue;
      result.merged.push_back(functions[m].qualified_name + ": one function for " +
                              position(stands[m].definitions.front()) + " and " + position(t));
      stands[m].definitions.push_back(t);
      members[t].push_back(m);
      break;
    }
  }
  std::set<std::size_t> merged_away;  // definitions another one's member stands for
  for (std::size_t m = 0; m < functions.size(); ++m)
    for (std::size_t i = 1; i < stands[m].definitions.size(); ++i)
      if (truth.functions[stands[m].definitions[i]].file !=
          truth.functions[stands[m].definitions[0]].file)
        merged_away.insert(stands[m].definitions[i]);
  for (std::size_t t = 0; t < truth.functions.size(); ++t) {
    if (members[t].size() < 2) continue;
    std::string pages;
    for (std::size_t m : members[t]) pages += (pages.empty() ? "" : " and ") + functions[m].page;
    result.twice.push_back(truth.functions[t].name + " (" + position(t) + "): on " + pages);
  }
  std::sort(result.twice.begin(), result.twice.end());
  result.twice.erase(std::unique(result.twice.begin(), result.twice.end()), result.twice.end());

  // Names: a name two functions share gets their parameters, and where those are the same too
  // (static functions of two files), the file.
  std::vector<std::string> truth_names = truth::shown_names(truth);
  std::map<std::string, std::vector<std::size_t>> members_named;
  for (std::size_t m = 0; m < functions.size(); ++m)
    members_named[functions[m].qualified_name].push_back(m);
  auto member_name = [&](std::size_t m) {
    if (!stands[m].definitions.empty()) return truth_names[stands[m].definitions.front()];
    for (std::size_t other : members_named[functions[m].qualified_name])
      if (functions[other].arguments != functions[m].arguments)
        return functions[m].qualified_name + functions[m].arguments;
    return functions[m].qualified_name;
  };
  std::map<std::string, std::size_t> member_at;
  for (std::size_t m = 0; m < functions.size(); ++m)
    if (!functions[m].page.empty()) member_at.emplace(functions[m].page, m);
  auto member_of = [&](const std::string& page) {
    auto found = member_at.find(page);
    return found == member_at.end() ? none : found->second;
  };

  // Where the generator stopped reading a file: at a raw string literal in a body it could not
  // end; or, where it documents none of a file's functions, at its first #define with a digit
  // separator that it reads as a character literal. By shown file: the line, and the cause.
  std::map<std::string, std::pair<int, const char*>> reading_cut;
  std::set<std::string> files_documented;
  for (const callgraph_xml::function& f : functions) {
    std::string file = paths::shown_path(f.file, with.source_root);
    files_documented.insert(file);
    auto lines = with.sources.find(file);
    if (f.body_ended || lines == with.sources.end()) continue;
    std::vector<bool> raw = source_tokens::raw_strings_at(lines->second);
    for (std::size_t l = static_cast<std::size_t>(std::max(f.line, 1)); l <= lines->second.size(); ++l)
      if (raw[l - 1]) {
        auto [cut, fresh] = reading_cut.try_emplace(file, static_cast<int>(l), raw_string_cause);
        if (!fresh && cut->second.first > static_cast<int>(l)) cut->second.first = static_cast<int>(l);
        break;
      }
  }
  for (const auto& [file, defined] : by_file) {
    auto lines = with.sources.find(file);
    if (files_documented.count(file) || lines == with.sources.end()) continue;
    for (std::size_t l = 1; l <= lines->second.size(); ++l)
      if (defines_with_digit_separators(lines->second[l - 1])) {
        reading_cut[file] = {static_cast<int>(l), digit_separator_cause};
        break;
      }
  }
  // The functions no documented function stands for, in an #if group of a file the generator
  // documents others of, where it documents nothing of that group: its preprocessor left the
  // group out, not knowing a macro the build defines.
  std::set<std::size_t> left_out_by_generator;
  std::map<std::string, std::set<int>> documented_groups;  // by shown file
  std::map<std::string, std::vector<std::pair<int, std::string>>> groups_of;
  auto groups_in = [&](const std::string& file) -> const std::vector<std::pair<int, std::string>>* {
    auto lines = with.sources.find(file);
    if (lines == with.sources.end()) return nullptr;
    auto [found, fresh] = groups_of.try_emplace(file);
    if (fresh) found->second = conditional_groups(lines->second);
    return &found->second;
  };
  for (const callgraph_xml::function& f : functions) {
    std::string file = paths::shown_path(f.file, with.source_root);
    if (const auto* groups = groups_in(file); groups && f.line >= 1 && static_cast<std::size_t>(f.line) < groups->size())
      documented_groups[file].insert((*groups)[static_cast<std::size_t>(f.line)].first);
  }
  for (std::size_t t = 0; t < truth.functions.size(); ++t) {
    const truth::function& d = truth.functions[t];
    auto documented = documented_groups.find(d.file);
    if (!members[t].empty() || documented == documented_groups.end() || d.line < 1) continue;
    const auto* groups = groups_in(d.file);
    if (!groups || static_cast<std::size_t>(d.line) >= groups->size()) continue;
    const auto& [opened, condition] = (*groups)[static_cast<std::size_t>(d.line)];
    if (opened == 0 || documented->second.count(opened) || !condition_reader(condition).false_without_definitions())
      continue;
    left_out_by_generator.insert(t);
    for (const std::string& macro : macros_tested(condition)) result.macros_the_build_defines.push_back(macro);
  }
  std::sort(result.macros_the_build_defines.begin(), result.macros_the_build_defines.end());
  result.macros_the_build_defines.erase(
      std::unique(result.macros_the_build_defines.begin(), result.macros_the_build_defines.end()),
      result.macros_the_build_defines.end());

  // The functions a macro writes (TEST_F(Suite, Name) { ... }) that the generator documents none
  // of, though it documents others the same macro writes in the same file: its argument matching
  // tells the macro's calls apart by what it reads as types, and keeps one body of those it takes
  // for one function.
  std::map<std::string, std::set<std::string>> macro_nodes;  // by shown file: the macros' names
  std::set<std::pair<std::string, int>> node_heads;           // where each node's head is
  for (const callgraph_xml::function& f : functions) {
    std::string file = paths::shown_path(f.file, with.source_root);
    if (f.has_body && std::binary_search(macros.begin(), macros.end(), f.name)) macro_nodes[file].insert(f.name);
    node_heads.insert({file, f.declaration_line > 0 ? f.declaration_line : f.line});
    node_heads.insert({file, f.line});
  }
  std::set<std::size_t> merged_bodies;
  for (std::size_t t = 0; t < truth.functions.size(); ++t) {
    const truth::function& d = truth.functions[t];
    auto names = macro_nodes.find(d.file);
    auto lines = with.sources.find(d.file);
    // The macro's own plumbing (a registration, a constructor) is written on a head that has
    // its node.
    if (!members[t].empty() || names == macro_nodes.end() || lines == with.sources.end() || d.line < 1 ||
        static_cast<std::size_t>(d.line) > lines->second.size() || node_heads.count({d.file, d.line}))
      continue;
    const std::string& head = lines->second[static_cast<std::size_t>(d.line) - 1];
    std::size_t start = head.find_first_not_of(" \t"), end = start;
    while (end < head.size() && (std::isalnum(static_cast<unsigned char>(head[end])) || head[end] == '_')) ++end;
    std::size_t open = end < head.size() ? head.find_first_not_of(" \t", end) : std::string::npos;
    if (start != std::string::npos && open != std::string::npos && head[open] == '(' &&
        names->second.count(head.substr(start, end - start)))
      merged_bodies.insert(t);
  }

  // The cause of a true call left out where the generator read no further than before it.
  auto cut_before = [&](const std::string& file, int line) -> const char* {
    auto cut = reading_cut.find(file);
    return cut != reading_cut.end() && line > cut->second.first ? cut->second.second : nullptr;
  };

  // Which functions got a graph of each kind.
  std::map<graph_kind, std::vector<bool>> has_graph;
  for (graph_kind k : {graph_kind::call, graph_kind::caller})
    has_graph[k].assign(truth.functions.size(), false);
  for (const dot_graph::graph& g : graphs)
    if (std::size_t m = member_of(g.page); m != none)
      for (std::size_t t : stands[m].definitions) has_graph[g.kind][t] = true;

  // The true calls, each pair of definitions once with its first call site, and the addresses.
  std::map<std::pair<std::size_t, std::size_t>, std::string> calls;
  std::map<std::size_t, std::vector<std::size_t>> callees_of;
  for (const truth::call& c : truth.calls)
    if (c.kind == truth::call_kind::direct &&
        calls.emplace(std::make_pair(c.caller, c.callee), site_of(c)).second)
      callees_of[c.caller].push_back(c.callee);
  std::set<std::pair<std::size_t, std::size_t>> references;
  for (const truth::reference& r : truth.references) references.insert({r.from, r.to});
  // Where one of `callers` calls through a pointer in a statement that names `word`: a virtual
  // call of a member of that name. Empty where none does.
  auto call_through_pointer = [&](const std::vector<std::size_t>& callers, const std::string& word) {
    for (std::size_t x : callers)
      for (const truth::call* c : made_by[x]) {
        if (c->kind != truth::call_kind::indirect) continue;
        auto lines = code_of_file.find(c->file);
        if (lines != code_of_file.end() &&
            names_word(statement_at(lines->second, c->line, truth.functions[x].line), word))
          return site_of(*c);
      }
    return std::string();
  };
  auto any_pair = [&](const std::vector<std::size_t>& from, const std::vector<std::size_t>& to,
                      const auto& relation) {
    for (std::size_t a : from)
      for (std::size_t b : to)
        if (relation.count({a, b})) return true;
    return false;
  };
  // The text of a line given as "file:line".
  auto line_at = [&](const std::string& where) {
    std::size_t colon = where.rfind(':');
    auto lines = colon == std::string::npos ? code_of_file.end() : code_of_file.find(where.substr(0, colon));
    std::size_t line = colon == std::string::npos ? 0 : std::stoul(where.substr(colon + 1));
    return lines == code_of_file.end() || line < 1 || line > lines->second.size()
               ? std::string()
               : lines->second[line - 1];
  };
  // A member that the compiler binds only at run time: virtual, overriding one, or pure.
  auto is_virtual = [&](std::size_t m) {
    if (functions[m].virtuality == "virtual" || functions[m].virtuality == "pure-virtual") return true;
    for (std::size_t t : stands[m].definitions)
      if (truth.functions[t].is_virtual) return true;
    return false;
  };

  // Whether one of `callers` calls a function of the member's name (an overload of it).
  auto calls_overload = [&](const std::vector<std::size_t>& callers, std::size_t m) {
    std::string name = names::without_template_arguments(functions[m].qualified_name);
    for (std::size_t x : callers)
      for (std::size_t y : callees_of[x])
        if (truth.functions[y].name == name) return true;
    return false;
  };

  // Every edge drawn, once per kind and pair of ends.
  using end_key = std::pair<std::vector<std::size_t>, std::string>;  // definitions, or a label
  std::set<std::tuple<graph_kind, end_key, end_key>> seen;
  std::set<std::tuple<graph_kind, std::size_t, std::size_t>> drawn_calls;
  std::set<std::string> unmatched;
  // The ends of the edges invented between functions: the caller's definitions and the word the
  // callee is called by, to tell among the missed calls one whose callee was taken for another;
  // and whether that other is of another scope (else an overload).
  std::map<std::tuple<graph_kind, std::size_t, std::string>, bool> invented_ends;
  auto remember_invented = [&](graph_kind kind, const std::vector<std::size_t>& callers,
                               const std::string& word, bool other_scope) {
    for (std::size_t x : callers) {
      auto [end, fresh] = invented_ends.insert({{kind, x, word}, other_scope});
      if (!fresh) end->second = end->second && other_scope;
    }
  };
  for (const dot_graph::graph& g : graphs)
    for (const dot_graph::call& c : g.calls) {
      std::size_t a = member_of(c.caller_page), b = member_of(c.callee_page);
      auto key_of = [&](std::size_t m, const std::string& label) -> end_key {
        if (m != none && !stands[m].definitions.empty()) return {stands[m].definitions, ""};
        return {{}, m == none ? "label:" + label : "page:" + functions[m].page};
      };
      if (!seen.insert({g.kind, key_of(a, c.caller), key_of(b, c.callee)}).second) continue;
      edge e{g.kind, a == none ? c.caller : member_name(a), b == none ? c.callee : member_name(b),
             edge_verdict::drawn, "", "", ""};
      const standing* no_function = nullptr;
      const standing* unjudged = nullptr;
      bool unknown = false;
      for (std::size_t m : {a, b}) {
        const std::string& label = m == a ? c.caller : c.callee;
        if (m == none) {
          unknown = true;
          unmatched.insert(label + ": no function the generator documents");
        } else if (stands[m].no_function) {
          no_function = &stands[m];
        } else if (!stands[m].judged && !unjudged) {
          unjudged = &stands[m];
        }
      }
      const std::vector<std::size_t>* from = a == none ? nullptr : &stands[a].definitions;
      std::string callee_word = spelled(b == none ? c.callee : functions[b].qualified_name);
      auto caller_lines = [&]() {
        naming found;
        if (from)
          for (std::size_t t : *from) {
            naming one = lines_naming(code_of_file, truth, truth.functions[t], callee_word);
            found.left_out.insert(found.left_out.end(), one.left_out.begin(), one.left_out.end());
            if (!one.kept.empty()) {
              found.kept = one.kept;
              break;
            }
          }
        return found;
      };
      if (unknown || no_function) {
        if (no_function) unmatched.insert(no_function->why);
        e.verdict = edge_verdict::invented;
        e.cause = no_function_cause;
        e.where = caller_lines().kept;
      } else if (std::string named = unjudged == &stands[b] && stands[b].never_emitted &&
                                             !stands[a].definitions.empty() &&
                                             calls_overload(stands[a].definitions, b)
                                         ? caller_lines().kept
                                         : "";
                 !named.empty()) {
        // A function the compiler never emitted is called by no emitted one: where the caller
        // calls an overload of it at a line that names it, that is the call drawn.
        e.verdict = edge_verdict::invented;
        e.cause = "an overload taken for another";
        e.where = named;
        remember_invented(g.kind, stands[a].definitions, callee_word, false);
      } else if (std::string named = unjudged == &stands[b] && stands[b].never_emitted &&
                                             !stands[a].definitions.empty()
                                         ? caller_lines().kept
                                         : "";
                 !named.empty() && takes_address(line_at(named), callee_word)) {
        // The address of a member no unit emits (of a class never made): taken, not called.
        e.verdict = edge_verdict::reference;
        e.cause = "an address taken, not a call";
        e.where = named;
        e.call_site = named;
      } else if (unjudged == &stands[b] && stands[b].never_emitted && !stands[a].definitions.empty() &&
                 names_only_as_variable(code_of_file, truth.functions[stands[a].definitions.front()], callee_word)) {
        // A template no unit instantiates, named in the caller only as a variable: what the
        // generator read as its call is the variable.
        e.verdict = edge_verdict::invented;
        e.cause = "a variable taken for a function";
        e.where = caller_lines().kept;
      } else if (unjudged) {
        unmatched.insert(unjudged->why);
        e.verdict = edge_verdict::not_judged;
        e.cause = unjudged->cause;
        e.where = unjudged->where;
      } else if (any_pair(stands[a].definitions, stands[b].definitions, calls)) {
        for (std::size_t x : stands[a].definitions)
          for (std::size_t y : stands[b].definitions) drawn_calls.insert({g.kind, x, y});
        for (std::size_t x : stands[a].definitions)
          for (std::size_t y : stands[b].definitions)
            if (auto found = calls.find({x, y}); found != calls.end() && e.call_site.empty())
              e.call_site = found->second;
      } else if (any_pair(stands[a].definitions, stands[b].definitions, references)) {
        e.verdict = edge_verdict::reference;
        e.cause = "an address taken, not a call";
        e.where = caller_lines().kept;
        e.call_site = e.where;
      } else if (std::string named = is_virtual(b) ? caller_lines().kept : "";
                 !named.empty() && takes_address(line_at(named), callee_word)) {
        // A pointer to a virtual member is no address of a function, so the compiler records
        // none; the code takes it all the same.
        e.verdict = edge_verdict::reference;
        e.cause = "an address taken, not a call";
        e.where = named;
        e.call_site = named;
      } else if (stands[a].deleted || stands[b].deleted) {
        e.verdict = edge_verdict::invented;
        e.cause = "a deleted function, which is never called";
        e.where = caller_lines().kept;
      } else if (std::string site = is_virtual(b) ? call_through_pointer(stands[a].definitions,
                                                                         callee_word)
                                                  : "";
                 !site.empty()) {
        // A virtual member called through a pointer or reference at a line that names it: the
        // compiler binds the call only at run time, to this member or one that overrides it.
        e.call_site = site;
        for (std::size_t x : stands[a].definitions)
          for (std::size_t y : stands[b].definitions) result.virtual_calls.emplace_back(x, y);
      } else {
        e.verdict = edge_verdict::invented;
        naming named = caller_lines();
        e.where = named.kept;
        if (named.kept.empty() && !named.left_out.empty()) {
          // The caller names it only in code the preprocessor leaves out: no call to judge.
          e.verdict = edge_verdict::not_judged;
          e.cause = preprocessor_cause;
          e.where = named.left_out.front();
        } else if (stands[b].definitions.empty()) {
          e.cause = !e.where.empty() ? "a pure virtual member, not called through a pointer there"
                                     : "no line of the caller names it";
        } else {
          // Does the caller call another function that is written the same way?
          const truth::function& callee = truth.functions[stands[b].definitions.front()];
          std::string word = spelled(callee.name);
          bool same_name = false, same_word = false;
          for (std::size_t x : stands[a].definitions)
            for (std::size_t y : callees_of[x]) {
              same_name |= truth.functions[y].name == callee.name;
              same_word |= spelled(truth.functions[y].name) == word;
            }
          // Or takes the address of another overload.
          for (const truth::reference& r : truth.references)
            if (std::find(stands[a].definitions.begin(), stands[a].definitions.end(), r.from) !=
                stands[a].definitions.end())
              same_name |= truth.functions[r.to].name == callee.name;
          // Or a function defined inside its body (a local class's member) is defined at the
          // line that names the callee, or makes a call of that name there.
          bool local_call = false, local_definition = false;
          if (std::size_t colon = e.where.rfind(':'); colon != std::string::npos) {
            std::string file = e.where.substr(0, colon);
            int line = std::atoi(e.where.c_str() + colon + 1);
            for (std::size_t x : stands[a].definitions)
              for (std::size_t y : by_file[file]) {
                const truth::function& inner = truth.functions[y];
                if (inner.line <= truth.functions[x].line || inner.line > line) continue;
                local_definition |= inner.line == line && spelled(inner.name) == word;
                for (const truth::call* c : made_by[y])
                  local_call |= c->kind == truth::call_kind::direct && c->line == line &&
                                spelled(truth.functions[c->callee].name) == word;
              }
          }
          e.cause = same_name   ? "an overload taken for another"
                    : same_word ? "a function of the same name in another scope taken for it"
                    : stands[a].definitions == stands[b].definitions
                        ? "a function drawn calling itself"
                    : local_definition ? "a local class's member defined there, read as the enclosing function's call"
                    : local_call ? "a call a local class's member makes, drawn as the enclosing function's"
                    : !e.where.empty()
                        ? "a name read as a call (a variable, member, parameter or macro)"
                        : "no line of the caller names it";
          remember_invented(g.kind, stands[a].definitions, word, !same_name && same_word);
        }
      }
      result.edges.push_back(e);
    }
  result.unmatched.assign(unmatched.begin(), unmatched.end());

  // Each true call, in each kind of graph: drawn, missed from the graph drawn for it, or in no
  // graph because none of that kind was drawn for its caller (callee).
  for (const auto& [pair, site] : calls) {
    const auto& [caller, callee] = pair;
    for (graph_kind k : {graph_kind::call, graph_kind::caller}) {
      if (drawn_calls.count({k, caller, callee})) {
        continue;
      }
      std::size_t owner = k == graph_kind::call ? caller : callee;
      edge e{k, truth_names[caller], truth_names[callee], edge_verdict::missed, site, "",
             site};
      // A function the generator never read has no graph; a call it never read is missed.
      const char* unread_owner = cut_before(truth.functions[owner].file, truth.functions[owner].line);
      std::size_t site_colon = site.rfind(':');
      const char* unread_call = site_colon == std::string::npos
                                    ? nullptr
                                    : cut_before(site.substr(0, site_colon), std::atoi(site.c_str() + site_colon + 1));
      if (!has_graph[k][owner]) {
        e.verdict = edge_verdict::no_graph;
        e.cause = unread_owner ? unread_owner
                  : members[owner].empty() &&
                          friends_at.count({truth.functions[owner].file, truth.functions[owner].line})
                      ? "a friend defined in its class, which the generator gives no graph"
                  : left_out_by_generator.count(owner) ? generator_preprocessor_cause
                  : merged_bodies.count(owner) ? "bodies of one name merged into one node"
                  : files_shared.count(truth.functions[owner].file)
                      ? shared_name_cause
                      : std::string(members[owner].empty() ? "the " : "the documented ") +
                            (k == graph_kind::call ? "caller" : "callee") +
                            (members[owner].empty() ? " is not documented" : " got no such graph");
      } else if (unread_call) {
        e.cause = unread_call;
      } else if (std::size_t other_end = k == graph_kind::call ? callee : caller; members[other_end].empty()) {
        // The graph is drawn, and the other end has no node to be drawn with.
        e.cause = k == graph_kind::call ? "the callee is not documented" : "the caller is not documented";
      } else if (merged_away.count(caller)) {
        e.cause = "merged definitions: the calls of the one not documented";
      } else {
        std::string word = spelled(truth.functions[callee].name);
        // A destructor is written by name only where it is called as one: "x.~T()".
        std::string written = names::last_component(truth.functions[callee].name);
        if (written.empty() || written[0] != '~') written = word;
        auto other = invented_ends.find({k, caller, word});
        std::size_t colon = site.rfind(':');
        auto file = colon == std::string::npos ? code_of_file.end() : code_of_file.find(site.substr(0, colon));
        std::size_t line = colon == std::string::npos ? 0 : std::stoul(site.substr(colon + 1));
        // A constructor is written by name where its class's name is called, "T(...)", "T{...}";
        // "T x;" makes the call without writing one.
        std::string bare = names::without_template_arguments(truth.functions[callee].name);
        std::size_t scope = bare.rfind("::");
        bool constructor = scope != std::string::npos &&
                           names::last_component(bare.substr(0, scope)) == names::last_component(bare);
        auto writes = [&](const std::string& text) {
          return constructor ? names_construction(text, written) : names_word(text, written);
        };
        bool spelt = file == code_of_file.end() || line < 1 || line > file->second.size() ||
                     writes(statement_at(file->second, static_cast<int>(line), truth.functions[caller].line)) ||
                     writes(call_opened_at(file->second, static_cast<int>(line)));
        if (other != invented_ends.end())
          e.cause = other->second ? "a function of the same name in another scope taken for it"
                                  : "an overload taken for another";
        else
          e.cause = !spelt ? "a call not written by its name (an operator, a conversion, a "
                             "constructor, a destructor or a macro)"
                           : "a call written by name, not seen";
      }
      result.edges.push_back(e);
    }
  }

  std::sort(result.edges.begin(), result.edges.end(), [](const edge& a, const edge& b) {
    return std::tie(a.graph, a.caller, a.callee, a.verdict, a.where) <
           std::tie(b.graph, b.caller, b.callee, b.verdict, b.where);
  });
  result.edges.erase(std::unique(result.edges.begin(), result.edges.end(),
                                 [](const edge& a, const edge& b) {
                                   return std::tie(a.graph, a.caller, a.callee, a.verdict) ==
                                          std::tie(b.graph, b.caller, b.callee, b.verdict);
                                 }),
                     result.edges.end());

  for (graph_kind k : {graph_kind::call, graph_kind::caller}) {
    counts& c = k == graph_kind::call ? result.call : result.caller;
    c.functions = truth.functions.size();
    c.graphs = static_cast<std::size_t>(std::count(has_graph[k].begin(), has_graph[k].end(), true));
    for (edge_verdict v : verdicts) c.edges[v] = 0;
    for (const edge& e : result.edges)
      if (e.graph == k) ++c.edges[e.verdict];
  }
  return result;
}

}  // namespace call_judge
