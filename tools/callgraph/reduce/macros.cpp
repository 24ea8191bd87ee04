#include "reduce/macros.h"

#include "base/source_tokens.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

namespace macros {

namespace {

using source_tokens::in_identifier;
using source_tokens::starts_identifier;

// A directive, from its line's start to the end of its last continued line (the newline not in).
struct directive {
  // Offsets into the scanned text, valid only while that text is unchanged.
  std::size_t begin = 0, end = 0;
  bool is_define = false;
  std::string name;  // a #define's
  bool function_like = false;
  std::vector<std::string> parameters;  // "__VA_ARGS__" for the "..." of a variadic one
  bool usable = true;                   // parameters this cut can write out
  // The body starts right after the name, or after the parameter list's closing parenthesis; with
  // no such parenthesis it lies past `end`, and `usable` is false.
  std::size_t name_end = 0, body_begin = 0;
};

// A backslash before a line break counts as blank, so a continued line reads as one. Before "\r\n"
// the step of two lands on the '\n', which the next turn takes.
std::size_t skip_blanks(const std::string& t, std::size_t i, std::size_t end) {
  while (i < end) {
    if (t[i] == ' ' || t[i] == '\t' || t[i] == '\r' || t[i] == '\n') ++i;
    else if (t[i] == '\\' && i + 1 < end && (t[i + 1] == '\n' || t[i + 1] == '\r')) i += 2;
    else break;
  }
  return i;
}

// Returns `i` itself where no identifier character stands there, so callers then get an empty
// word.
std::size_t identifier_end(const std::string& t, std::size_t i) {
  while (i < t.size() && in_identifier(t[i])) ++i;
  return i;
}

// The preprocessor's lines of `t`, as the tokenizer finds them: never one inside a comment or
// a raw string.
std::vector<directive> directives_of(const std::string& t) {
  std::vector<directive> out;
  for (const source_tokens::token& line : source_tokens::tokens_of(t)) {
    if (line.k != source_tokens::kind::directive) continue;
    directive d;
    d.begin = line.begin == 0 ? 0 : t.rfind('\n', line.begin - 1) + 1;  // npos + 1 on the first line
    d.end = line.end;
    std::size_t end = line.end, i = skip_blanks(t, line.begin + 1, end);
    std::size_t word_end = identifier_end(t, i);
    if (t.compare(i, word_end - i, "define") == 0 && word_end - i == 6) {
      d.is_define = true;
      std::size_t name = skip_blanks(t, word_end, end);
      d.name_end = identifier_end(t, name);
      d.name = t.substr(name, d.name_end - name);
      d.body_begin = d.name_end;
      if (d.name_end < end && t[d.name_end] == '(') {
        d.function_like = true;
        std::size_t close = t.find(')', d.name_end);
        if (close == std::string::npos || close > end) {
          d.usable = false;
          close = end;
        }
        for (std::size_t p = d.name_end + 1; p < close;) {
          p = skip_blanks(t, p, close);
          if (p >= close) break;
          if (t.compare(p, 3, "...") == 0) {
            d.parameters.push_back("__VA_ARGS__");
            p += 3;
          } else if (starts_identifier(t[p])) {
            std::size_t q = identifier_end(t, p);
            d.parameters.push_back(t.substr(p, q - p));
            p = q;
          } else {
            ++p;
            continue;
          }
          p = skip_blanks(t, p, close);
          if (p < close && t[p] != ',') d.usable = false;  // "args..." and the like
          ++p;
        }
        d.body_begin = close + 1;
      }
    }
    out.push_back(d);
  }
  return out;
}

std::string trimmed(const std::string& s) {
  std::size_t b = skip_blanks(s, 0, s.size());
  std::size_t e = s.size();
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\n' || s[e - 1] == '\r' ||
                   (s[e - 1] == '\\' && e == s.size())))
    --e;
  return s.substr(b, e - b);
}

// An argument as # makes it a string literal: blanks run to one, quotes and backslashes escaped.
std::string stringized(const std::string& argument) {
  std::string out = "\"";
  bool blank = false;
  for (std::size_t i = 0; i < argument.size(); ++i) {
    char c = argument[i];
    if (c == '\\' && i + 1 < argument.size() && argument[i + 1] == '\n') {
      blank = true;
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      blank = true;
    } else {
      // A blank is written only once something follows it, and not right after the opening quote,
      // so blanks at either end vanish: ` a  "b" ` gives `"a \"b\""`.
      if (blank && out.size() > 1) out += ' ';
      blank = false;
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
  }
  return out + "\"";
}

// The definition's body with the arguments in place of its parameters; nothing where a # or ##
// would make something else of them inside another macro's definition (`outer`'s).
std::optional<std::string> substituted(const std::string& body, const directive& d,
                                       const std::vector<std::string>& arguments, const directive* outer) {
  std::map<std::string, std::string> by_parameter;
  // Needs an argument for each parameter: arguments_of has matched the counts, and an object-like
  // macro has no parameters.
  for (std::size_t k = 0; k < d.parameters.size(); ++k) by_parameter[d.parameters[k]] = arguments[k];
  auto is_outer_parameter = [&](const std::string& word) {
    return outer && std::find(outer->parameters.begin(), outer->parameters.end(), word) != outer->parameters.end();
  };
  std::string out;
  // Literals are copied whole, so a parameter's name inside a string is not replaced.
  source_tokens::literals in_body(body);
  for (std::size_t i = 0; i < body.size();) {
    std::size_t past = in_body.past(i);
    if (past != i) {
      out.append(body, i, past - i);
      i = past;
    } else if (body.compare(i, 2, "##") == 0) {
      // Pasted where it stands: in code the tokens join; in a definition the ## stays.
      std::size_t next = skip_blanks(body, i + 2, body.size());
      if (outer) {
        out += "##";
      } else {
        while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
      }
      // Blanks after the ## are dropped as well: in code, `a ## b` with x and 1 gives `x1`.
      i = next;
    } else if (body[i] == '#' && d.function_like) {
      // In a function-like macro # must stand before a parameter; in an object-like one it is an
      // ordinary character and is copied below.
      std::size_t p = skip_blanks(body, i + 1, body.size());
      std::size_t q = identifier_end(body, p);
      auto found = by_parameter.find(body.substr(p, q - p));
      if (found == by_parameter.end()) return std::nullopt;
      if (!outer) {
        out += stringized(found->second);
      } else if (is_outer_parameter(found->second)) {
        // The # can stay for the outer macro only if the argument is exactly one of its
        // parameters. With `x + 1` it would read `#x + 1` and make a string of x alone.
        out += "#" + found->second;
      } else {
        return std::nullopt;
      }
      i = q;
    } else if (starts_identifier(body[i])) {
      std::size_t q = identifier_end(body, i);
      std::string word = body.substr(i, q - i);
      // What it yields depends on whether the variadic arguments are empty, which is not worked
      // out here.
      if (word == "__VA_OPT__") return std::nullopt;
      auto found = by_parameter.find(word);
      // An argument pasted in a definition stays what the outer macro's ## makes of it only
      // where it is one of that macro's parameters or a single word.
      bool pasted = body.compare(skip_blanks(body, q, body.size()), 2, "##") == 0 ||
                    (out.size() >= 2 && trimmed(out).ends_with("##"));
      if (found != by_parameter.end() && outer && pasted && !is_outer_parameter(found->second) &&
          identifier_end(found->second, 0) != found->second.size())
        return std::nullopt;
      // Arguments go in as written, with no parentheses added and no second look at them: `a*a`
      // with `1+2` gives `1+2*1+2`, and an argument that names another parameter keeps that name.
      out += found == by_parameter.end() ? word : found->second;
      i = q;
    } else {
      out += body[i++];
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> defined_once(const std::string& text) {
  std::map<std::string, int> count;
  std::vector<std::string> order;
  for (const directive& d : directives_of(text))
    if (d.is_define && !d.name.empty() && count[d.name]++ == 0) order.push_back(d.name);
  // The first sighting put the name in the list; a later definition takes it out again, so A, B, A
  // leaves only B.
  std::erase_if(order, [&](const std::string& name) { return count[name] != 1; });
  return order;
}

namespace {

// The arguments of a use of the function-like macro `def` whose parentheses open at `open`, read
// no further than `limit`, and where they close, just after, in `end`: variadic ones as one.
// None where they do not close there or do not fit its parameters.
std::optional<std::vector<std::string>> arguments_of(const std::string& text, std::size_t open, std::size_t limit,
                                                     const source_tokens::literals& in_text, const directive& def,
                                                     std::size_t& end) {
  std::vector<std::string> arguments;
  int depth = 0;
  std::size_t from = open + 1, j = open;
  for (; j < limit; ++j) {
    std::size_t skip = in_text.past(j);
    if (skip != j) {
      // The loop's own increment then lands just past the literal, so parentheses and commas
      // inside it do not count.
      j = skip - 1;
      continue;
    }
    if (text[j] == '(') {
      ++depth;
    } else if (text[j] == ')' && --depth == 0) {
      // Only commas at depth 1 split: `F(g(a, b), c)` has the arguments `g(a, b)` and `c`.
      break;
    } else if (text[j] == ',' && depth == 1) {
      arguments.push_back(text.substr(from, j - from));
      from = j + 1;
    }
  }
  if (j >= limit) return std::nullopt;
  arguments.push_back(text.substr(from, j - from));
  end = j + 1;
  for (std::string& a : arguments) a = trimmed(a);
  // `F()` reads as one empty argument, which suits a macro with one parameter but must go for one
  // with none.
  if (def.parameters.empty() && arguments.size() == 1 && arguments[0].empty()) arguments.clear();
  bool variadic = !def.parameters.empty() && def.parameters.back() == "__VA_ARGS__";
  // With the parameters `fmt, ...`, the arguments `s, 1, 2` become `s` and `1, 2`.
  if (variadic && arguments.size() >= def.parameters.size()) {
    std::string rest;
    for (std::size_t k = def.parameters.size() - 1; k < arguments.size(); ++k)
      rest += (rest.empty() ? "" : ", ") + arguments[k];
    arguments.resize(def.parameters.size() - 1);
    arguments.push_back(rest);
  } else if (variadic && arguments.size() + 1 == def.parameters.size()) {
    // The variadic part may be left out altogether; it then counts as empty.
    arguments.push_back("");
  }
  if (arguments.size() != def.parameters.size()) return std::nullopt;
  return arguments;
}

}  // namespace

std::string written_out(const std::string& text, const std::string& name, bool in_code) {
  // `def` and `in` point into this vector, so it must not change below.
  std::vector<directive> all = directives_of(text);
  const directive* def = nullptr;
  for (const directive& d : all)
    if (d.is_define && d.name == name) {
      if (def) return "";
      def = &d;
    }
  // Must come before the body is taken: an unusable definition's body may start past its end, and
  // the length would wrap round.
  if (!def || !def->usable) return "";
  std::string body = trimmed(text.substr(def->body_begin, def->end - def->body_begin));
  struct replacement {
    std::size_t begin, end;
    std::string with;
  };
  std::vector<replacement> done;
  bool kept = false;  // a use left as it is
  // Moves forward only, in step with `i`.
  std::size_t at_directive = 0;
  source_tokens::literals in_text(text);
  for (std::size_t i = 0; i < text.size();) {
    while (at_directive < all.size() && all[at_directive].end < i) ++at_directive;
    // The directive that holds `i`, or null in code.
    const directive* in = at_directive < all.size() && all[at_directive].begin <= i ? &all[at_directive] : nullptr;
    std::size_t past = in_text.past(i);
    if (past != i) {
      i = past;
      continue;
    }
    if (!starts_identifier(text[i])) {
      ++i;
      continue;
    }
    std::size_t word_end = identifier_end(text, i);
    // Straight after an identifier character, the name is only the tail of a longer token.
    bool is_use = i == 0 || !in_identifier(text[i - 1]);
    if (!is_use || text.compare(i, word_end - i, name) != 0 || word_end - i != name.size()) {
      i = word_end;
      continue;
    }
    if (in == def) {
      // Written out, its body would bring the name back. Before the body, the name met is the
      // #define's own.
      if (i >= def->body_begin) return "";  // a macro that names itself
      i = word_end;
      continue;
    }
    // An #ifdef or #undef asks about the name itself, which no body can stand in for.
    if (in && !in->is_define) return "";
    // Another macro's parameter of the same name is no use.
    if (in && (i < in->body_begin ||
               std::find(in->parameters.begin(), in->parameters.end(), name) != in->parameters.end())) {
      i = word_end;
      continue;
    }
    bool in_definition = in != nullptr;
    // In a definition the arguments must close before the directive ends; in code they may run
    // over several lines.
    std::size_t limit = in ? in->end : text.size();
    std::size_t end = word_end;
    std::vector<std::string> arguments;
    if (def->function_like) {
      std::size_t open = skip_blanks(text, word_end, limit);
      if (open >= limit || text[open] != '(') {
        kept = true;  // the name alone is no use of a function-like macro
        i = word_end;
        continue;
      }
      // Read before `in_code` is looked at, so a use in code whose arguments do not fit ends the
      // job even when code is to be left alone.
      std::optional<std::vector<std::string>> read = arguments_of(text, open, limit, in_text, *def, end);
      if (!read) return "";
      arguments = std::move(*read);
    }
    if (in_definition || in_code) {
      std::optional<std::string> with = substituted(body, *def, arguments, in);
      if (!with) return "";
      if (!in_definition) {
        // Code has no continued lines.
        for (std::size_t c = with->find("\\\n"); c != std::string::npos; c = with->find("\\\n", c))
          with->erase(c, 1);
      }
      // Kept apart from what stands beside it, as the preprocessor keeps its tokens.
      if (end < text.size() && !with->empty() && in_identifier(with->back()) && in_identifier(text[end]))
        *with += ' ';
      // Offsets are those of the original text, which stays unchanged during the walk.
      done.push_back({i, end, *with});
    } else {
      kept = true;
    }
    i = end;
  }
  if (done.empty()) return "";
  // Takes the newline along, unless the text ends without one. With `in_code`, "#define N 3\nint
  // a[N];\n" gets the spans 18 to 19 and 0 to 12, and comes out as "int a[3];\n".
  if (!kept) done.push_back({def->begin, std::min(def->end + 1, text.size()), ""});
  // The #define was added last but may stand before the uses.
  std::sort(done.begin(), done.end(), [](const replacement& a, const replacement& b) { return a.begin < b.begin; });
  std::string out = text;
  // Applied from the back, so the offsets of those still to do stay right.
  for (auto r = done.rbegin(); r != done.rend(); ++r) out.replace(r->begin, r->end - r->begin, r->with);
  return out;
}

}  // namespace macros
