#include "reduce/declaration_cut.h"

#include "base/source_tokens.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <string_view>

namespace declaration_cut {

namespace {

constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

enum class kind { identifier, punctuation, literal, directive };
using decl_kind = kind;

struct token {
  kind k;
  std::size_t begin, end;
  int line;
};

using source_tokens::in_identifier;
using source_tokens::starts_identifier;

const std::set<std::string_view>& keywords() {
  static const std::set<std::string_view> k = {
      "alignas", "alignof", "asm", "auto", "bool", "break", "case", "catch", "char", "char8_t", "char16_t",
      "char32_t", "class", "concept", "const", "consteval", "constexpr", "constinit", "const_cast",
      "continue", "co_await", "co_return", "co_yield", "decltype", "default", "defined", "delete", "do",
      "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "final", "float",
      "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept",
      "nullptr", "operator", "override", "private", "protected", "public", "register",
      "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static", "static_assert",
      "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true", "try",
      "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
      "wchar_t", "while", "__attribute__", "__extension__", "__restrict", "__restrict__"};
  return k;
}

// Tokens of C++ with its comments left out, a preprocessor line one token: the tokenizer every
// reader shares, its literals of every form one kind here.
std::vector<token> lex(const std::string& t) {
  std::vector<token> out;
  for (const source_tokens::token& read : source_tokens::tokens_of(t)) {
    using source_tokens::kind;
    out.push_back({read.k == kind::identifier    ? decl_kind::identifier
                   : read.k == kind::punctuation ? decl_kind::punctuation
                   : read.k == kind::directive   ? decl_kind::directive
                                                 : decl_kind::literal,
                   read.begin, read.end, read.line});
  }
  return out;
}

// The text with each comment made a blank: they cost the reducer's checks and say nothing of
// the fault.
std::string without_comments(const std::string& t) { return source_tokens::without_comments(t); }

}  // namespace

struct unit::item {
  // A group: #if to its #endif, kept while anything in it is.
  enum class type { file, directive, scope, group, declaration } t = type::file;
  std::size_t first = 0, last = 0;  // its tokens, both ends in
  std::size_t parent = none;
  std::vector<std::size_t> children;
  std::vector<std::string> declares, refers;  // refers: its own tokens', not its children's
  bool keep_always = false;  // kept wherever its scope is: #include, #if, public:, using namespace
  bool weak = false;         // a friend or an operator: kept where a kept declaration is named in it
  bool marked = false;
  bool is_class = false;  // a class, struct or union, defined or declared
  std::string owner;      // the class an out-of-class member is defined for
  // A macro call's single-word arguments, what TEST(Suite, Name) or GTEST_FLAG(name) may make of
  // them: kept where an error names them, as they are or pasted into a longer name.
  std::vector<std::string> made;
  std::size_t body_first = none, body_last = none;  // a class's members' tokens
  // A function's body with its initializers: tokens, then its text. Left out where the function
  // is only named, so that what it alone names goes too.
  std::size_t function_body = none, function_body_end = none;
  std::vector<std::string> body_refers;
  bool whole = false;  // kept with its body
  std::size_t open_end = none, close_begin = none;  // a group's #if line's end, its #endif's start
  std::size_t begin = 0, end = 0;                   // its text, with what comes before it
  int first_line = 0, last_line = 0;
};

namespace {

using item = unit::item;

class parser {
 public:
  parser(const std::string& text, const std::vector<token>& tokens, std::vector<item>& items)
      : text_(text), tokens_(tokens), items_(items) {
    for (const token& t : tokens_)
      if (t.k == kind::directive) {
        std::vector<std::string_view> w = directive_words(t);
        if (w.size() >= 2 && w[0] == "define" && w[1].data() + w[1].size() < text_.data() + t.end &&
            w[1].data()[w[1].size()] == '(')
          function_macros_.insert(std::string(w[1]));
      }
  }

  void parse() {
    items_.emplace_back();
    items_.back().t = item::type::file;
    scope(0, 0, false);
    for (std::size_t i = 1; i < items_.size(); ++i) names_of(i);
    std::set<std::string> macros;
    for (const item& it : items_)
      if (it.t == item::type::directive) macros.insert(it.declares.begin(), it.declares.end());
    for (item& it : items_)
      if (it.t != item::type::directive)
        std::erase_if(it.declares, [&](const std::string& n) { return macros.count(n) > 0; });
  }

 private:
  std::string_view s(std::size_t k) const {
    return std::string_view(text_).substr(tokens_[k].begin, tokens_[k].end - tokens_[k].begin);
  }
  bool is(std::size_t k, std::string_view what) const { return k < tokens_.size() && s(k) == what; }
  bool identifier(std::size_t k) const {
    return k < tokens_.size() && tokens_[k].k == kind::identifier && !keywords().count(s(k));
  }

  // The words of a preprocessor line: "#  define X(a) a" -> define, X, a, a; none of its
  // literals or comments.
  std::vector<std::string_view> directive_words(const token& t) const {
    std::vector<std::string_view> words;
    source_tokens::directive_line d =
        source_tokens::directive_of(std::string_view(text_).substr(t.begin, t.end - t.begin));
    if (!d.name.empty()) words.push_back(d.name);
    for (const source_tokens::token& w : source_tokens::tokens_of(d.rest))
      if (w.k == source_tokens::kind::identifier) words.push_back(d.rest.substr(w.begin, w.end - w.begin));
    return words;
  }

  // The bracket that closes the one at `k`; the last token where none does.
  std::size_t matching(std::size_t k) const {
    int depth = 0;
    for (std::size_t i = k; i < tokens_.size(); ++i) {
      if (tokens_[i].k != kind::punctuation) continue;
      char c = text_[tokens_[i].begin];
      if (c == '(' || c == '[' || c == '{') ++depth;
      else if ((c == ')' || c == ']' || c == '}') && --depth == 0) return i;
    }
    return tokens_.size() - 1;
  }

  // The `>` that closes the `<` at `k`, brackets skipped; `none` where it is not found in a head.
  std::size_t closing_angle(std::size_t k, std::size_t end) const {
    int depth = 0;
    for (std::size_t i = k; i <= end && i < tokens_.size(); ++i) {
      if (is(i, "(") || is(i, "[")) {
        i = matching(i);
        continue;
      }
      if (is(i, "{") || is(i, ";")) return none;
      if (is(i, "<")) ++depth;
      else if (is(i, ">") && --depth == 0) return i;
    }
    return none;
  }

  // "operator<<" for the tokens `operator` `<` `<` at `k`; empty for a conversion.
  std::string operator_name(std::size_t k) const {
    std::string name = "operator";
    for (std::size_t j = k + 1; j < tokens_.size() && tokens_[j].k == kind::punctuation; ++j) {
      if (is(j, "(") && j > k + 1) break;
      name += s(j);
      if (is(j, "(") && is(j + 1, ")")) return name + ")";
    }
    return name.size() > 8 ? name : "";
  }

  std::size_t add(item::type t, std::size_t first, std::size_t parent) {
    items_.emplace_back();
    item& it = items_.back();
    it.t = t;
    it.first = it.last = first;
    it.parent = parent;
    items_[parent].children.push_back(items_.size() - 1);
    return items_.size() - 1;
  }

  // Past a declaration's template heads, attributes and leading macros.
  std::size_t after_prefix(std::size_t k, std::size_t end) const {
    while (k <= end) {
      if (is(k, "template") && is(k + 1, "<")) {
        std::size_t close = closing_angle(k + 1, end);
        if (close == none) return k;
        k = close + 1;
      } else if (is(k, "[") && is(k + 1, "[")) {
        k = matching(k) + 1;
      } else if ((is(k, "alignas") || is(k, "__attribute__") || is(k, "__declspec")) && is(k + 1, "(")) {
        k = matching(k + 1) + 1;
      } else if (is(k, "export") || is(k, "extern") || is(k, "__extension__")) {
        ++k;
      } else {
        return k;
      }
    }
    return k;
  }

  // The children of a scope from token `k` to its closing brace, or of a group to its #endif
  // (returned; the number of tokens where neither comes).
  std::size_t scope(std::size_t k, std::size_t parent, bool class_body, bool in_group = false) {
    while (k < tokens_.size()) {
      if (is(k, "}")) return k;
      if (tokens_[k].k == kind::directive) {
        std::vector<std::string_view> w = directive_words(tokens_[k]);
        std::string_view d = w.empty() ? "" : w[0];
        if (d == "if" || d == "ifdef" || d == "ifndef") {
          std::size_t g = add(item::type::group, k, parent);
          std::size_t end = scope(k + 1, g, class_body, true);
          bool closed = end < tokens_.size() && tokens_[end].k == kind::directive;
          items_[g].last = closed ? end : end - 1;
          k = closed ? end + 1 : end;
          continue;
        }
        if (d == "endif" && in_group) return k;
        add(item::type::directive, k, parent);
        // What an #include brings is not seen by name: its groups stay.
        if (d == "include")
          for (std::size_t g = parent; items_[g].t == item::type::group; g = items_[g].parent)
            items_[g].keep_always = true;
        ++k;
        continue;
      }
      std::size_t n = k;
      if (is(n, "inline") && is(n + 1, "namespace")) ++n;
      if (is(n, "namespace") ||
          (is(n, "extern") && n + 1 < tokens_.size() && tokens_[n + 1].k == kind::literal && is(n + 2, "{"))) {
        std::size_t open = n + 1;
        while (open < tokens_.size() && !is(open, "{") && !is(open, ";") && !is(open, "=")) ++open;
        if (is(open, "{")) {
          std::size_t i = add(item::type::scope, k, parent);
          std::size_t close = std::min(scope(open + 1, i, false), tokens_.size() - 1);
          items_[i].last = close;
          k = close + 1;
          continue;
        }
      }
      if (class_body && (is(k, "public") || is(k, "private") || is(k, "protected")) && is(k + 1, ":")) {
        std::size_t i = add(item::type::declaration, k, parent);
        items_[i].last = k + 1;
        items_[i].keep_always = true;
        k += 2;
        continue;
      }
      k = declaration(k, parent) + 1;
    }
    return tokens_.size();
  }

  // A declaration from token `k`: its last token.
  std::size_t declaration(std::size_t k, std::size_t parent) {
    std::size_t i = add(item::type::declaration, k, parent);
    std::size_t last = tokens_.size() - 1;
    std::size_t p = after_prefix(k, last);
    bool typedef_ = is(p, "typedef");
    bool class_like = false, is_enum = is(p, "enum");
    if (is(p, "class") || is(p, "struct") || is(p, "union") || is_enum) {
      for (std::size_t j = p + 1; j < tokens_.size(); ++j) {
        if (is(j, "<")) {
          std::size_t close = closing_angle(j, last);
          if (close == none) break;
          j = close;
          continue;
        }
        if (is(j, "{") || is(j, ";")) class_like = true;
        if (is(j, "{") || is(j, ";") || is(j, "(") || is(j, "=")) break;
      }
    }
    // A function-like macro's call on a line of its own ends there: GTEST_..._PUSH_(4251)
    std::size_t macro_close = none;
    if (tokens_[k].k == kind::identifier && function_macros_.count(std::string(s(k))) && is(k + 1, "("))
      macro_close = matching(k + 1);
    bool assigned = false, had_body = false;
    std::size_t parameters = none, initializers = none;
    for (std::size_t j = k; j < tokens_.size(); ++j) {
      if (macro_close != none && j == macro_close + 1 && tokens_[j].k == kind::directive) {
        last = j - 1;
        break;
      }
      if (tokens_[j].k == kind::directive) continue;
      if (macro_close != none && j == macro_close + 1 && tokens_[j].line > tokens_[j - 1].line && !is(j, ";") && !is(j, "{") &&
          !is(j, ",") && !is(j, ")") && !is(j, ":") && !is(j, "=") && !is(j, "const")) {
        last = j - 1;
        break;
      }
      if (is(j, "(") || is(j, "[")) {
        if (is(j, "(") && parameters == none) parameters = j;
        j = matching(j);
        continue;
      }
      if (is(j, ":") && parameters != none && initializers == none) initializers = j;
      // An initializer's `=`: not a template head's default, nor part of `operator==` or `<=`.
      if (is(j, "=") && j > p && !is(j - 1, "operator") && !is(j + 1, "=") &&
          !(tokens_[j - 1].k == kind::punctuation && tokens_[j - 1].end == tokens_[j].begin &&
            std::string_view("=!<>+-*/%&|^").find(text_[tokens_[j - 1].begin]) != std::string_view::npos))
        assigned = true;
      if (is(j, ";")) {
        last = j;
        break;
      }
      if (is(j, "}")) {
        last = j - 1;
        break;
      }
      if (j > k && is(j, "namespace")) {
        last = j - 1;
        break;
      }
      if (is(j, "{")) {
        if (class_like && !is_enum && !had_body && !typedef_) {
          had_body = true;
          items_[i].body_first = j + 1;
          std::size_t close = std::min(scope(j + 1, i, true), tokens_.size() - 1);
          items_[i].body_last = close;
          j = close;
          continue;
        }
        std::size_t close = matching(j);
        if (assigned || class_like || typedef_ || had_body) {
          j = close;
          continue;
        }
        last = is(close + 1, ";") ? close + 1 : close;
        items_[i].function_body = initializers != none ? initializers : j;
        items_[i].function_body_end = close;
        break;
      }
    }
    if (last < k) last = k;  // a stray token
    items_[i].last = last;
    return last;
  }

  void declare(item& it, std::string_view name) {
    if (!name.empty() && !keywords().count(name)) it.declares.emplace_back(name);
  }

  // What an item declares and refers to, by name.
  void names_of(std::size_t i) {
    item& it = items_[i];
    if (it.t == item::type::directive || it.t == item::type::group) return names_of_directive(it);
    if (it.t == item::type::scope) return;  // kept for what it holds
    refers_of_own_tokens(it);
    if (it.keep_always) return;
    declared_by_head(it);
  }

  // A directive's: a macro it defines and the names its body refers to; any other, kept.
  void names_of_directive(item& it) {
    if (it.t == item::type::directive) {
      std::vector<std::string_view> w = directive_words(tokens_[it.first]);
      if (w.empty()) return;
      if (w[0] == "define" && w.size() >= 2) {
        declare(it, w[1]);
        std::set<std::string_view> parameters;
        std::string_view d = std::string_view(text_).substr(tokens_[it.first].begin,
                                                            tokens_[it.first].end - tokens_[it.first].begin);
        std::size_t after = d.find(w[1]) + w[1].size();
        std::size_t body = after;
        if (after < d.size() && d[after] == '(') {
          body = d.find(')', after);
          for (std::size_t k = 2; k < w.size() && w[k].data() < d.data() + body; ++k) parameters.insert(w[k]);
        }
        for (std::size_t k = 2; k < w.size(); ++k)
          if (w[k].data() >= d.data() + body && !parameters.count(w[k]) && !keywords().count(w[k]))
            it.refers.emplace_back(w[k]);
        return;
      }
      it.keep_always = true;
      if (w[0] != "include")
        for (std::size_t k = 1; k < w.size(); ++k)
          if (!keywords().count(w[k])) it.refers.emplace_back(w[k]);
      return;
    }
    if (it.t == item::type::group) {
      std::vector<std::string_view> w = directive_words(tokens_[it.first]);
      for (std::size_t k = 1; k < w.size(); ++k)
        if (!keywords().count(w[k])) it.refers.emplace_back(w[k]);
    }
  }

  // The names its own tokens refer to (a class's members are their own items), in its body apart.
  void refers_of_own_tokens(item& it) {
    std::set<std::string_view> template_parameters;
    std::vector<std::size_t> own;
    for (std::size_t k = it.first; k <= it.last; ++k) {
      if (it.body_first != none && k >= it.body_first && k < it.body_last) continue;
      own.push_back(k);
    }
    std::size_t end = it.last;
    for (std::size_t k : own)
      if (is(k, "template") && is(k + 1, "<")) {
        std::size_t close = closing_angle(k + 1, end);
        for (std::size_t j = k + 2; close != none && j < close; ++j)
          if ((is(j, "typename") || is(j, "class")) && identifier(j + 1)) template_parameters.insert(s(j + 1));
      }
    for (std::size_t k : own) {
      bool body = it.function_body != none && k >= it.function_body && k <= it.function_body_end;
      std::vector<std::string>& into = body ? it.body_refers : it.refers;
      if (tokens_[k].k == kind::identifier && !keywords().count(s(k)) && !template_parameters.count(s(k)))
        into.emplace_back(s(k));
      else if (is(k, "operator") && !operator_name(k).empty())
        into.push_back(operator_name(k));
      else if (tokens_[k].k == kind::directive)
        for (std::string_view w : directive_words(tokens_[k]))
          if (!keywords().count(w)) into.emplace_back(w);
    }
  }

  // What its head declares: past the macro calls before it, an operator, a using, a typedef, a
  // class, or the declarator's name.
  void declared_by_head(item& it) {
    std::size_t end = it.last;
    std::size_t p = after_prefix(it.first, end);
    // Leading macro calls: their single-word arguments are what they declare (TEST(Suite, Name)).
    while (p <= end && tokens_[p].k == kind::identifier && function_macros_.count(std::string(s(p))) &&
           is(p + 1, "(")) {
      std::size_t close = matching(p + 1);
      for (std::size_t a = p + 2; a < close; ++a)
        if (identifier(a) && (is(a - 1, "(") || is(a - 1, ",")) && (is(a + 1, ")") || is(a + 1, ",")))
          it.made.emplace_back(s(a));
      p = after_prefix(close + 1, end);
    }
    if (p > end) return;
    // Where the head ends: the first bracket, `=`, `;` or `:` outside template arguments.
    std::size_t head_end = none;
    bool head_friend = false, head_operator = false;
    for (std::size_t k = p; k <= end; ++k) {
      if (is(k, "friend")) head_friend = true;
      if (is(k, "operator")) {
        head_operator = true;
        if (!operator_name(k).empty()) it.declares.push_back(operator_name(k));
        break;
      }
      if (is(k, "<") && k > p && (identifier(k - 1) || is(k - 1, "template"))) {
        std::size_t close = closing_angle(k, end);
        if (close != none) {
          k = close;
          continue;
        }
      }
      if (is(k, "(") || is(k, "=") || is(k, ";") || is(k, "[") || is(k, "{") || is(k, ":")) {
        head_end = k;
        break;
      }
    }
    if (head_friend || head_operator) it.weak = true;
    // A conversion is called by no name: it stays with its class.
    if (head_operator && it.declares.empty() && !head_friend) it.keep_always = true;
    if (head_operator) return;
    if (is(p, "using")) {
      if (is(p + 1, "namespace")) it.keep_always = true;
      else if (identifier(p + 1) && is(p + 2, "=")) declare(it, s(p + 1));
      else if (end > p && identifier(is(end, ";") ? end - 1 : end)) declare(it, s(is(end, ";") ? end - 1 : end));
      return;
    }
    if (is(p, "typedef")) {
      int braces = 0;
      for (std::size_t k = p + 1; k <= end; ++k) {
        if (is(k, "{")) ++braces;
        if (is(k, "}")) --braces;
        if (braces == 0 && identifier(k) && (is(k + 1, ")") || is(k + 1, ";") || is(k + 1, "[") || is(k + 1, ","))) {
          declare(it, s(k));
          break;
        }
      }
      return;
    }
    if (is(p, "static_assert")) return;
    if (class_declared(it, p, end)) return;
    declared_by_declarator(it, p, end, head_end);
  }

  // A class, struct, union or enum: its name, an enum's values and the variables declared with it.
  // True where that is all it declares.
  bool class_declared(item& it, std::size_t p, std::size_t end) {
    if (is(p, "class") || is(p, "struct") || is(p, "union") || is(p, "enum")) {
      std::size_t name = none;
      for (std::size_t k = p + 1; k <= end; ++k) {
        if (is(k, "{") || is(k, ":") || is(k, ";") || is(k, "<") || is(k, "final") || is(k, "(") || is(k, "=")) break;
        if (identifier(k)) name = k;
      }
      if (name != none) declare(it, s(name));
      it.is_class = !is(p, "enum");
      if (is(p, "enum")) {
        std::size_t open = p;
        while (open <= end && !is(open, "{")) ++open;
        for (std::size_t k = open + 1; k < end; ++k) {
          if (is(k, "(") || is(k, "[") || is(k, "{")) {
            k = matching(k);
            continue;
          }
          if (identifier(k) && (is(k - 1, "{") || is(k - 1, ",")) && (is(k + 1, ",") || is(k + 1, "=") || is(k + 1, "}")))
            declare(it, s(k));
        }
      }
      // struct {...} a, b;
      if (it.body_last != none)
        for (std::size_t k = it.body_last + 1; k <= end; ++k)
          if (identifier(k) && (is(k + 1, ";") || is(k + 1, ",") || is(k + 1, "=") || is(k + 1, "[")))
            declare(it, s(k));
      if (name != none || it.body_last != none) return true;
    }
    return false;
  }

  // The declarator's name: a pointer to a function or member, or the name before the head's end,
  // and the class a member's definition names.
  void declared_by_declarator(item& it, std::size_t p, std::size_t end, std::size_t head_end) {
    if (head_end == none) head_end = end + 1;
    std::size_t before = head_end - 1;
    if (before >= p && is(before, ">")) {
      int depth = 0;
      for (std::size_t k = before; k > p; --k) {
        if (is(k, ">")) ++depth;
        else if (is(k, "<") && --depth == 0) {
          before = k - 1;
          break;
        }
      }
    }
    if (head_end <= end && is(head_end, "(")) {
      // void (Class::*name)(int), int (*name)[4]
      std::size_t close = matching(head_end), name = none;
      bool pointer = false;
      for (std::size_t k = head_end + 1; k < close; ++k) {
        if (is(k, "*") || is(k, "&")) pointer = true;
        if (identifier(k)) name = k;
      }
      if (pointer && name != none && (is(close + 1, "(") || is(close + 1, "["))) {
        declare(it, s(name));
        return;
      }
    }
    if (before >= p && before < tokens_.size() && is(before, ")")) {
      // int (*name)(int)
      for (std::size_t k = before; k > p; --k)
        if (is(k, "(")) break;
        else if (identifier(k)) {
          declare(it, s(k));
          break;
        }
      return;
    }
    if (before >= p && before < tokens_.size() && identifier(before)) {
      declare(it, s(before));
      // Foo<T>::bar: Foo
      std::size_t q = before;
      if (q > p && is(q - 1, "~")) --q;
      if (q > p + 1 && is(q - 1, "::")) {
        std::size_t o = q - 2;
        if (is(o, ">")) {
          int depth = 0;
          for (; o > p; --o) {
            if (is(o, ">")) ++depth;
            else if (is(o, "<") && --depth == 0) break;
          }
          --o;
        }
        if (identifier(o)) it.owner = std::string(s(o));
      }
    }
  }

  const std::string& text_;
  const std::vector<token>& tokens_;
  std::vector<item>& items_;
  std::set<std::string> function_macros_;
};

}  // namespace

unit::unit(const std::string& text) : text_(text) {
  std::vector<token> tokens = lex(text_);
  parser(text_, tokens, items_).parse();
  // An item goes with the blanks and comments before it, but not with a preprocessor line's end.
  for (std::size_t i = 1; i < items_.size(); ++i) {
    item& it = items_[i];
    it.begin = it.first == 0 ? 0 : tokens[it.first - 1].end;
    if (it.first > 0 && tokens[it.first - 1].k == kind::directive && it.begin < text_.size()) ++it.begin;
    it.end = tokens[it.last].end;
    it.first_line = tokens[it.first].line;
    it.last_line = tokens[it.last].line;
    // A group with no #else or #elif of its own can lose its two lines and keep what it holds.
    if (it.t == item::type::group && it.last != it.first && tokens[it.last].k == kind::directive &&
        std::none_of(it.children.begin(), it.children.end(), [&](std::size_t c) {
          const item& d = items_[c];
          if (d.t != item::type::directive) return false;
          std::string_view line(text_.data() + tokens[d.first].begin, tokens[d.first].end - tokens[d.first].begin);
          line.remove_prefix(std::min(line.size(), line.find_first_not_of("# \t")));
          return line.starts_with("el");
        })) {
      it.open_end = tokens[it.first].end;
      it.close_begin = tokens[it.last].begin;
    }
    if (it.function_body != none) {
      it.function_body = tokens[it.function_body].begin;
      it.function_body_end = tokens[it.function_body_end].end;
    }
  }
}

unit::~unit() = default;

namespace {

bool makes(const unit::item& it, std::string_view name);

// Marks what a cut keeps: each item named from what is kept, its scopes, the directives they
// need; a member named somewhere only once its class is kept (`impl` is named in many classes).
class keeper {
 public:
  explicit keeper(std::vector<unit::item>& items) : items_(items) {
    for (std::size_t i = 1; i < items_.size(); ++i)
      for (const std::string& n : items_[i].declares) {
        by_name_[n].push_back(i);
        if (items_[i].is_class) classes_.insert(n);
      }
  }

  // The innermost declaration that holds each line, whole.
  void keep_lines(const std::vector<int>& lines) {
    for (int line : lines) {
      std::size_t best = none;
      for (std::size_t i = 1; i < items_.size(); ++i) {
        const unit::item& it = items_[i];
        if (it.t == unit::item::type::declaration && it.first_line <= line && line <= it.last_line) best = i;
      }
      if (best != none) to_mark_.push_back(best);
    }
  }

  // The declarations of each name, and what makes it, whole.
  void keep_names(const std::set<std::string>& names) {
    for (const std::string& n : names) {
      if (auto found = by_name_.find(n); found != by_name_.end())
        to_mark_.insert(to_mark_.end(), found->second.begin(), found->second.end());
      for (std::size_t i = 1; i < items_.size(); ++i)
        if (makes(items_[i], n)) to_mark_.push_back(i);
    }
    for (std::size_t root : to_mark_) items_[root].whole = true;
    mark_all();
  }

  // What errors name is kept as any name is: a member where its class is.
  void keep_named(const std::set<std::string>& names) {
    for (const std::string& n : names) {
      if (auto found = by_name_.find(n); found != by_name_.end())
        for (std::size_t y : found->second) named(y);
      for (std::size_t i = 1; i < items_.size(); ++i)
        if (makes(items_[i], n)) named(i);
    }
    mark_all();
  }

  // Each class of those names with all its members, those within its #if groups too.
  void keep_whole_classes(const std::set<std::string>& names) {
    for (const std::string& n : names)
      if (auto found = by_name_.find(n); found != by_name_.end())
        for (std::size_t y : found->second) {
          if (!items_[y].is_class) continue;
          named(y);
          for (std::vector<std::size_t> members = items_[y].children; !members.empty();) {
            std::size_t m = members.back();
            members.pop_back();
            named(m);
            if (items_[m].t == unit::item::type::group)
              members.insert(members.end(), items_[m].children.begin(), items_[m].children.end());
          }
        }
    mark_all();
  }

  // A weak item (a friend, an operator) whose scope is kept stays where a name it refers to is
  // kept.
  void keep_weak() {
    for (bool changed = true; changed;) {
      changed = false;
      for (std::size_t i = 1; i < items_.size(); ++i) {
        unit::item& it = items_[i];
        if (!it.weak || it.marked || !items_[it.parent].marked) continue;
        bool kept_name = std::any_of(it.refers.begin(), it.refers.end(), [&](const std::string& r) {
          auto found = by_name_.find(r);
          return found != by_name_.end() &&
                 std::any_of(found->second.begin(), found->second.end(), [&](std::size_t y) { return items_[y].marked; });
        });
        if (kept_name) {
          to_mark_.push_back(i);
          mark_all();
          changed = true;
        }
      }
    }
  }

 private:
  std::size_t class_of(std::size_t i) const {
    std::size_t p = items_[i].parent;
    while (p != none && items_[p].t == unit::item::type::group) p = items_[p].parent;
    return p != none && items_[p].t == unit::item::type::declaration ? p : none;
  }

  void named(std::size_t y) {
    if (items_[y].marked) return;
    if (std::size_t c = class_of(y); c != none && !items_[c].marked) {
      waiting_[c].push_back(y);
      return;
    }
    const std::string& owner = items_[y].owner;
    if (!owner.empty() && classes_.count(owner) && !kept_classes_.count(owner)) {
      waiting_name_[owner].push_back(y);
      return;
    }
    to_mark_.push_back(y);
  }

  void mark_all() {
    while (!to_mark_.empty()) {
      std::size_t x = to_mark_.back();
      to_mark_.pop_back();
      unit::item& it = items_[x];
      if (it.marked) continue;
      it.marked = true;
      if (it.parent != none) to_mark_.push_back(it.parent);
      for (std::size_t c : it.children)
        if (items_[c].keep_always) to_mark_.push_back(c);
      wake(x);
      bool directive = (it.t == unit::item::type::directive && it.keep_always) || it.t == unit::item::type::group;
      std::vector<std::string> refers = it.refers;
      if (it.whole) refers.insert(refers.end(), it.body_refers.begin(), it.body_refers.end());
      for (const std::string& r : refers) {
        if (std::find(it.declares.begin(), it.declares.end(), r) != it.declares.end()) continue;
        if (auto found = by_name_.find(r); found != by_name_.end())
          for (std::size_t y : found->second)
            // #if and its kin test macros, not declarations.
            if (!directive || items_[y].t == unit::item::type::directive) named(y);
      }
    }
  }

  // The members that waited on `x`, or on a class of its name, kept now.
  void wake(std::size_t x) {
    const unit::item& it = items_[x];
    auto wake_all = [&](const std::vector<std::size_t>& members) {
      to_mark_.insert(to_mark_.end(), members.begin(), members.end());
    };
    if (auto w = waiting_.find(x); w != waiting_.end()) {
      wake_all(w->second);
      waiting_.erase(w);
    }
    if (it.is_class)
      for (const std::string& n : it.declares)
        if (kept_classes_.insert(n).second)
          if (auto w = waiting_name_.find(n); w != waiting_name_.end()) {
            wake_all(w->second);
            waiting_name_.erase(w);
          }
  }

  std::vector<unit::item>& items_;
  std::map<std::string_view, std::vector<std::size_t>> by_name_;
  std::set<std::string_view> classes_;
  std::map<std::size_t, std::vector<std::size_t>> waiting_;           // on a class kept
  std::map<std::string_view, std::vector<std::size_t>> waiting_name_;  // on a class of the name kept
  std::set<std::string_view> kept_classes_;
  std::vector<std::size_t> to_mark_ = {0};
};

// The text without each unmarked item whose scope is kept, and without the bodies of the
// functions kept for their declaration alone.
std::string kept_text(const std::string& text, const std::vector<unit::item>& items) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t i = 1; i < items.size(); ++i) {
    const unit::item& it = items[i];
    if (it.t == unit::item::type::directive && it.keep_always) continue;
    if (!it.marked && items[it.parent].marked) {
      if (it.begin >= at) {
        out.append(text, at, it.begin - at);
        at = it.end;
      }
    } else if (it.marked) {
      if (!it.whole && it.function_body != none && it.function_body >= at) {
        out.append(text, at, it.function_body - at);
        out += ';';
        at = it.function_body_end;
        if (at < text.size() && text[at] == ';') ++at;
      }
    }
  }
  out.append(text, at, std::string::npos);
  return without_comments(out);
}

}  // namespace

std::string unit::cut(const std::vector<int>& lines, const std::set<std::string>& names,
                      const std::set<std::string>& mended, bool bodies,
                      const std::set<std::string>& whole_classes) {
  for (item& it : items_) {
    it.marked = false;
    it.whole = bodies;
  }
  keeper k(items_);
  k.keep_lines(lines);
  k.keep_names(names);
  k.keep_named(mended);
  k.keep_whole_classes(whole_classes);
  k.keep_weak();
  return kept_text(text_, items_);
}

const std::vector<std::size_t>& unit::parts_of(std::size_t part) const { return items_.at(part).children; }

std::string unit::text_of(std::size_t part) const {
  const item& it = items_.at(part);
  std::string_view t = std::string_view(text_).substr(it.begin, it.end - it.begin);
  std::size_t first = t.find_first_not_of(" \t\r\n"), last = t.find_last_not_of(" \t\r\n");
  return first == std::string_view::npos ? "" : std::string(t.substr(first, last + 1 - first));
}

bool unit::has_body(std::size_t part) const { return items_.at(part).function_body != none; }

bool unit::can_unwrap(std::size_t part) const { return items_.at(part).open_end != none; }

std::string unit::without(const std::set<std::size_t>& gone, const std::set<std::size_t>& bodiless,
                          const std::set<std::size_t>& unwrapped) const {
  struct replaced {
    std::size_t begin, end;
    const char* by;
  };
  std::vector<replaced> spans;
  for (std::size_t i = 1; i < items_.size(); ++i) {
    const item& it = items_[i];
    if (gone.count(i)) {
      spans.push_back({it.begin, it.end, ""});
    } else if (bodiless.count(i) && it.function_body != none) {
      std::size_t end = it.function_body_end;
      if (end < text_.size() && text_[end] == ';') ++end;
      spans.push_back({it.function_body, end, ";"});
    } else if (unwrapped.count(i) && it.open_end != none) {
      spans.push_back({it.begin, it.open_end, ""});
      spans.push_back({it.close_begin, it.end, ""});
    }
  }
  std::stable_sort(spans.begin(), spans.end(), [](const replaced& x, const replaced& y) { return x.begin < y.begin; });
  std::string out;
  std::size_t at = 0;  // what is written, or left out
  for (const replaced& r : spans) {
    if (r.begin < at) continue;  // within what went already
    out.append(text_, at, r.begin - at);
    out += r.by;
    at = r.end;
  }
  out.append(text_, at, std::string::npos);
  return without_comments(out);
}

namespace {

// The statements of the block whose `{` is at `open` in `text` (its code only: literals and
// comments blanks), and of the blocks they open, into `out`; returns where the block's `}` ends.
std::size_t block_statements(const std::string& text, std::size_t open,
                             std::vector<std::pair<std::size_t, std::size_t>>& out) {
  auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
  auto word_at = [&](std::size_t i, std::string_view w) {
    return text.compare(i, w.size(), w) == 0 && (i + w.size() >= text.size() || !in_identifier(text[i + w.size()]));
  };
  auto skip_blanks = [&](std::size_t i) {
    while (i < text.size() && blank(text[i])) ++i;
    return i;
  };
  // Whether the word just before `i`, blanks between, is `w`.
  auto word_before = [&](std::size_t i, std::string_view w) {
    while (i > 0 && blank(text[i - 1])) --i;
    return i >= w.size() && text.compare(i - w.size(), w.size(), w) == 0 &&
           (i == w.size() || !in_identifier(text[i - w.size() - 1]));
  };
  std::size_t i = open + 1, start = skip_blanks(i);
  int parens = 0;
  char last = '{';  // the last character that is no blank, before `i`
  // Of each open parenthesis, whether a statement's keyword comes before it; of the last closed.
  std::vector<bool> conditions;
  bool condition = false;
  auto end_statement = [&](std::size_t end) {
    std::size_t after = end;
    while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) ++after;
    if (after < text.size() && text[after] == '\n') end = after + 1;
    out.push_back({start, end});
    start = skip_blanks(end);
    i = end;
    last = ';';
  };
  while (i < text.size()) {
    char ch = text[i];
    if (blank(ch)) {
      ++i;
      continue;
    }
    if (ch == '#' && (i == 0 || text[i - 1] == '\n')) return text.size();  // a directive: left whole
    if (ch == '(' || ch == '[') {
      ++parens;
      conditions.push_back(ch == '(' && (word_before(i, "if") || word_before(i, "for") || word_before(i, "while") ||
                                         word_before(i, "switch") || word_before(i, "catch")));
    }
    if ((ch == ')' || ch == ']') && parens > 0) {
      --parens;
      condition = conditions.back();
      conditions.pop_back();
    }
    if (ch == '}') return i + 1;
    if (ch == '{') {
      // A block a statement opens (after a condition, else, do, try, or as the statement) holds
      // statements of its own; an initializer's or a lambda's braces are only skipped.
      bool own = parens == 0 && (i == start || (last == ')' && condition) || last == ':' ||
                                 word_before(i, "else") || word_before(i, "do") || word_before(i, "try"));
      std::size_t at = out.size();
      std::size_t close = block_statements(text, i, out);
      if (close >= text.size()) return text.size();
      if (!own) out.resize(at);
      i = close;
      last = '}';
      if (own && parens == 0) {
        std::size_t next = skip_blanks(i);
        bool goes_on = next < text.size() && (word_at(next, "else") || word_at(next, "catch") ||
                                              word_at(next, "while") || text[next] == ';');
        if (!goes_on) end_statement(i);
      }
      continue;
    }
    if (ch == ';' && parens == 0) {
      end_statement(i + 1);
      continue;
    }
    last = ch;
    ++i;
  }
  return text.size();
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> unit::body_statements() const {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  // Read where literals and comments are blanks: no quote in them opens or ends anything.
  std::string code = source_tokens::code_only(text_);
  for (const item& it : items_) {
    if (it.function_body == none || it.function_body >= text_.size() || text_[it.function_body] != '{') continue;
    std::vector<std::pair<std::size_t, std::size_t>> mine;
    if (block_statements(code, it.function_body, mine) <= it.function_body_end)
      out.insert(out.end(), mine.begin(), mine.end());
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  return out;
}

namespace {

// Each word pasted into it, one at an end: FLAGS_gtest_##name, CmpHelper##op,
// Suite##_##Name##_Test.
bool makes(const unit::item& it, std::string_view name) {
  if (it.made.empty()) return false;
  bool at_an_end = false;
  for (const std::string& m : it.made) {
    if (name == m) return true;
    if (m.size() < 2 || name.find(m) == std::string_view::npos) return false;
    at_an_end = at_an_end || name.starts_with(m) || name.ends_with(m);
  }
  return at_an_end;
}

}  // namespace

std::set<std::string> unit::declared_and_left_out(const std::set<std::string>& wanted) const {
  std::set<std::string> found;
  for (std::size_t i = 1; i < items_.size(); ++i)
    if (!items_[i].marked) {
      for (const std::string& n : items_[i].declares)
        if (wanted.count(n)) found.insert(n);
      for (const std::string& n : wanted)
        if (makes(items_[i], n)) found.insert(n);
    }
  return found;
}

namespace {

// "#define X", "  #  define X(a) a".
bool is_define(std::string_view line) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string_view::npos || line[at] != '#') return false;
  std::size_t word = line.find_first_not_of(" \t", at + 1);
  return word != std::string_view::npos && line.substr(word).starts_with("define");
}

}  // namespace

bool defines_a_macro(const std::string& text) {
  for (std::size_t begin = 0; begin < text.size();) {
    std::size_t end = std::min(text.find('\n', begin), text.size());
    if (is_define(std::string_view(text).substr(begin, end - begin))) return true;
    begin = end + 1;
  }
  return false;
}

std::vector<int> lines_read_as_body(const std::string& text, int first, int last, const std::string& word) {
  auto names_word = [&](std::string_view line) { return source_tokens::names_word(line, word); };
  std::vector<int> lines;
  bool named = false;
  int number = 1;
  for (std::size_t begin = 0; begin < text.size(); ++number) {
    std::size_t end = std::min(text.find('\n', begin), text.size());
    std::string_view line = std::string_view(text).substr(begin, end - begin);
    begin = end + 1;
    if (number < first) continue;
    if (number <= last) {
      lines.push_back(number);
      named |= names_word(line);
    } else if (named) {
      break;
    } else if (names_word(line)) {
      lines.push_back(number);
      break;
    }
  }
  return lines;
}

std::vector<std::pair<std::size_t, std::size_t>> macro_statements(const std::string& text) {
  std::vector<std::pair<std::size_t, std::size_t>> statements;
  bool in_define = false;       // the line before was a #define's, continued
  std::size_t open = none;      // where the statement being read began
  for (std::size_t begin = 0; begin < text.size();) {
    std::size_t end = std::min(text.find('\n', begin), text.size());
    std::string_view line(text.data() + begin, end - begin);
    bool continued = line.ends_with('\\');
    std::string_view code = line.substr(0, line.size() - (continued ? 1 : 0));
    code.remove_suffix(code.size() - (code.find_last_not_of(" \t") + 1));
    if (!in_define) {
      in_define = continued && is_define(code);
      open = none;
    } else if (!continued) {
      // Its last statement runs to its last line, whose newline stays: the line before, still
      // continued, then continues the macro into an empty line.
      statements.push_back({open == none ? begin : open, end});
      in_define = false;
      open = none;
    } else {
      if (open == none) open = begin;
      bool ends = code.empty() || code.ends_with(';') || code.ends_with('{') || code.ends_with('}') ||
                  (code.ends_with(':') && !code.ends_with("::"));
      if (ends) {
        statements.push_back({open, std::min(end + 1, text.size())});
        open = none;
      }
    }
    begin = end + 1;
  }
  return statements;
}

std::set<std::string> names_in_errors(const std::string& diagnostics, std::set<std::string>& bodies,
                                      std::set<std::string>& classes) {
  std::set<std::string> all;
  std::size_t begin = 0;
  while (begin < diagnostics.size()) {
    std::size_t end = diagnostics.find('\n', begin);
    if (end == std::string::npos) end = diagnostics.size();
    std::string_view line(diagnostics.data() + begin, end - begin);
    begin = end + 1;
    // The notes name every candidate and every instantiation on the way: far more than is missing.
    if (line.find(" error: ") == std::string_view::npos) continue;
    bool body = line.find("deduction") != std::string_view::npos || line.find("constexpr") != std::string_view::npos ||
                line.find("constant expression") != std::string_view::npos ||
                line.find("before its definition") != std::string_view::npos;
    std::set<std::string>& names = body ? bodies : all;
    // A class initialized by position names none of its members: the last word of its name.
    if (std::size_t at = line.find("too many initializers for "); at != std::string_view::npos) {
      std::string_view quoted = line.substr(at + 26);
      std::size_t open = quoted.starts_with('\'') ? 1 : quoted.starts_with("\xe2\x80\x98") ? 3 : 0;
      std::size_t close = quoted.find(open == 1 ? "'" : "\xe2\x80\x99", open);
      if (open > 0 && close != std::string_view::npos) {
        std::string_view name = quoted.substr(open, close - open);
        int depth = 0;
        std::size_t word = 0;
        for (std::size_t k = 0; k < name.size(); ++k) {
          if (name[k] == '<') ++depth;
          else if (name[k] == '>' && depth > 0) --depth;
          else if (depth == 0 && !in_identifier(name[k])) word = k + 1;
        }
        std::size_t end = word;
        while (end < name.size() && in_identifier(name[end])) ++end;
        if (end > word) classes.emplace(name.substr(word, end - word));
      }
    }
    // Quoted as 'x' in the C locale, as ‘x’ in others.
    for (std::size_t i = 0; i < line.size(); ++i) {
      std::size_t open = std::string_view::npos, close = std::string_view::npos;
      if (line[i] == '\'') {
        open = i + 1;
        close = line.find('\'', open);
      } else if (line.compare(i, 3, "\xe2\x80\x98") == 0) {
        open = i + 3;
        close = line.find("\xe2\x80\x99", open);
      }
      if (open == std::string_view::npos || close == std::string_view::npos) continue;
      std::string_view quoted = line.substr(open, close - open);
      for (std::size_t k = 0; k < quoted.size();) {
        if (!starts_identifier(quoted[k])) {
          ++k;
          continue;
        }
        std::size_t b = k;
        while (k < quoted.size() && in_identifier(quoted[k])) ++k;
        std::string_view word = quoted.substr(b, k - b);
        if (word == "operator") {
          std::size_t e = k;
          while (e < quoted.size() && !in_identifier(quoted[e]) && quoted[e] != ' ' &&
                 (quoted[e] != '(' || e == k || quoted.compare(e, 2, "()") == 0))
            e += quoted.compare(e, 2, "()") == 0 ? 2 : 1;
          if (e > k) names.emplace(std::string(word) + std::string(quoted.substr(k, e - k)));
          k = e;
        } else if (!keywords().count(word)) {
          names.emplace(word);
        }
      }
      i = close + (line[close] == '\'' ? 0 : 2);
    }
  }
  return all;
}

}  // namespace declaration_cut
