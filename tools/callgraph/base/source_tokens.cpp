/*
 * Cuts C++ text into tokens with one scanner, and derives the other views of a text from it. The
 * scanner has two switches: whether comments are given, and whether a preprocessor line is one
 * token or is scanned like other code. The blanking and stripping functions take the second way,
 * so that literals and comments inside such lines are found too. Functions that take a list of
 * lines first join them with newlines, scan the whole, and map the tokens back by line number or
 * offset, since a comment or raw string can span several lines.
 */
#include "base/source_tokens.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace source_tokens {

// The cast matters because std::isalpha is undefined for a negative char, which bytes of UTF-8
// text can be.
bool starts_identifier(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
bool in_identifier(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

directive_line directive_of(std::string_view line) {
  directive_line d;
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string_view::npos || line[at] != '#') return d;
  // With nothing after the '#', the search gives npos, which the minimum turns into the end of the
  // line, so the name and the rest come out empty.
  at = std::min(line.find_first_not_of(" \t", at + 1), line.size());
  std::size_t end = at;
  while (end < line.size() && in_identifier(line[end])) ++end;
  d.name = line.substr(at, end - at);
  d.rest = line.substr(end);
  return d;
}

bool include_of(std::string_view line, std::string& name, bool& angled) {
  directive_line d = directive_of(line);
  if (d.name != "include") return false;
  std::size_t at = d.rest.find_first_not_of(" \t");
  // An include that names its file through a macro has neither sign here and is refused.
  if (at == std::string_view::npos || (d.rest[at] != '"' && d.rest[at] != '<')) return false;
  angled = d.rest[at] == '<';
  std::size_t end = d.rest.find(angled ? '>' : '"', at + 1);
  if (end == std::string_view::npos) return false;
  name = d.rest.substr(at + 1, end - at - 1);
  return true;
}

std::size_t opening_parenthesis(std::string_view text, std::size_t close) {
  if (close >= text.size() || text[close] != ')') return std::string_view::npos;
  int depth = 0;
  // Counts down from `close` to 0 with an unsigned index, testing before it decrements. In
  // "f(a(b))" from 6 the depth goes 1, 2, 1 and reaches 0 at 1, which is returned.
  for (std::size_t i = close + 1; i-- > 0;) {
    if (text[i] == ')') ++depth;
    else if (text[i] == '(' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

std::size_t find_word(std::string_view text, std::string_view word, std::size_t from) {
  if (word.empty()) return std::string_view::npos;
  // Each side is checked only where the word itself ends in a name's character. Looking for "set"
  // in "reset set_x set" passes over 2 (an 'e' before it) and 6 (a '_' after it), and gives 12.
  bool front = in_identifier(word.front()), back = in_identifier(word.back());
  for (std::size_t at = text.find(word, from); at != std::string_view::npos; at = text.find(word, at + 1)) {
    std::size_t end = at + word.size();
    if ((!front || at == 0 || !in_identifier(text[at - 1])) && (!back || end == text.size() || !in_identifier(text[end])))
      return at;
  }
  return std::string_view::npos;
}

namespace {

// Where a raw string that opens with the quote at `quote` ends: R"delimiter( ... )delimiter".
std::size_t raw_string_end(std::string_view t, std::size_t quote) {
  std::size_t open = t.find('(', quote);
  // The delimiter is part of what closes the string: R"x(a)b)x" ends at its last quote, not at the
  // first parenthesis. A string that never closes takes the rest of the text.
  std::string close =
      ")" + std::string(t.substr(quote + 1, open == std::string_view::npos ? 0 : open - quote - 1)) + "\"";
  std::size_t end = open == std::string_view::npos ? t.size() : t.find(close, open);
  return end == std::string_view::npos ? t.size() : end + close.size();
}

// Where a number that starts at `i` ends: its digits, letters, points, digit separators and the
// sign of an exponent.
std::size_t number_end(std::string_view t, std::size_t i) {
  for (++i; i < t.size(); ++i) {
    char d = t[i];
    if (in_identifier(d) || d == '.') continue;
    if (d == '\'' && i + 1 < t.size() && in_identifier(t[i + 1])) continue;  // a digit separator
    // The sign belongs to the number only right after an exponent's letter: "2.5e+10f" is one
    // number, while "1+2" stops before the '+'.
    if ((d == '+' || d == '-') && (t[i - 1] == 'e' || t[i - 1] == 'E' || t[i - 1] == 'p' || t[i - 1] == 'P'))
      continue;
    break;
  }
  return i;
}

// The length of a backslash that ends its line (its newline CRLF or LF) at `at`; else 0.
std::size_t continuation_at(std::string_view t, std::size_t at) {
  if (t[at] != '\\' || at + 1 >= t.size()) return 0;
  if (t[at + 1] == '\n') return 2;
  return t[at + 1] == '\r' && at + 2 < t.size() && t[at + 2] == '\n' ? 3 : 0;
}

// The tokens of `t`; a preprocessor line one token where `directives_whole`, else its '#' a sign
// and the rest tokens of their own.
std::vector<token> scan(std::string_view t, bool with_comments, bool directives_whole) {
  // Each pass of the main loop starts at the first character not yet taken and moves forward by at
  // least one, so tokens come out in order and do not overlap; literals::past() relies on that
  // order for its search.
  std::vector<token> out;
  std::size_t i = 0, n = t.size();
  int line = 1;
  bool line_start = true;
  auto count_lines = [&](std::size_t from, std::size_t to) {
    line += static_cast<int>(std::count(t.begin() + static_cast<std::ptrdiff_t>(from),
                                        t.begin() + static_cast<std::ptrdiff_t>(to), '\n'));
  };
  auto comment_end = [&](std::size_t at) {
    if (t[at + 1] == '*') {
      std::size_t end = t.find("*/", at + 2);
      return end == std::string_view::npos ? n : end + 2;
    }
    while (at < n && t[at] != '\n') at += std::max<std::size_t>(continuation_at(t, at), 1);
    return at;
  };
  while (i < n) {
    char c = t[i];
    if (c == '\n') {
      ++line;
      line_start = true;
      ++i;
      continue;
    }
    // A joined newline adds to the line count but does not set line_start, so a '#' on the
    // continued line after other code is not taken for a directive.
    if (std::size_t joined = continuation_at(t, i); joined || std::isspace(static_cast<unsigned char>(c))) {
      i += joined ? joined : 1;
      line += joined ? 1 : 0;
      continue;
    }
    std::size_t begin = i;
    int at = line;
    if (c == '/' && i + 1 < n && (t[i + 1] == '/' || t[i + 1] == '*')) {
      i = comment_end(i);
      count_lines(begin, i);
      if (with_comments) out.push_back({kind::comment, begin, i, at});
      continue;
    }
    if (c == '#' && line_start && directives_whole) {
      // Stops before the newline that ends the directive, which the main loop then counts. A block
      // comment is stepped over whole, since newlines inside it do not end the directive.
      while (i < n && t[i] != '\n') {
        if (std::size_t joined = continuation_at(t, i)) {
          i += joined;
          ++line;
        } else if (t[i] == '/' && i + 1 < n && t[i + 1] == '*') {
          std::size_t end = comment_end(i);
          count_lines(i, end);
          i = end;
        } else {
          ++i;
        }
      }
      out.push_back({kind::directive, begin, i, at});
      continue;
    }
    line_start = false;
    auto quoted = [&](char quote) {
      // A bare newline ends the literal as well as its quote does, so a stray apostrophe, as in
      // the text of an #error line, does not swallow the lines below.
      for (++i; i < n && t[i] != quote && t[i] != '\n'; ++i)
        if (t[i] == '\\') ++i;
      if (i < n && t[i] == quote) ++i;
    };
    if (starts_identifier(c)) {
      while (i < n && in_identifier(t[i])) ++i;
      std::string_view word = t.substr(begin, i - begin);
      // A name that touches a quote may be an encoding prefix, which makes it part of the literal:
      // L"x" is one string token. After any other name the quote starts a token of its own on the
      // next pass.
      if (i < n && (t[i] == '"' || t[i] == '\'')) {
        static const std::set<std::string_view> prefixes = {"L", "u", "U", "u8"};
        static const std::set<std::string_view> raw = {"R", "LR", "uR", "UR", "u8R"};
        if (t[i] == '"' && raw.count(word)) {
          std::size_t end = raw_string_end(t, i);
          count_lines(i, end);
          i = end;
          out.push_back({kind::string, begin, i, at});
          continue;
        }
        if (prefixes.count(word)) {
          char quote = t[i];
          quoted(quote);
          out.push_back({quote == '"' ? kind::string : kind::character, begin, i, at});
          continue;
        }
      }
      out.push_back({kind::identifier, begin, i, at});
      continue;
    }
    // Names were taken above, so the digit in "x1" does not get here. A point starts a number only
    // before a digit: ".5" is a number, the '.' of "a.b" a sign.
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(t[i + 1])))) {
      i = number_end(t, i);
      out.push_back({kind::number, begin, i, at});
      continue;
    }
    if (c == '"' || c == '\'') {
      quoted(c);
      out.push_back({c == '"' ? kind::string : kind::character, begin, i, at});
      continue;
    }
    // Other operators of several signs are split, so ">>" gives two tokens.
    i += (c == ':' && i + 1 < n && t[i + 1] == ':') || (c == '-' && i + 1 < n && t[i + 1] == '>') ? 2 : 1;
    out.push_back({kind::punctuation, begin, i, at});
  }
  return out;
}

}  // namespace

std::vector<token> tokens_of(std::string_view text, bool with_comments) { return scan(text, with_comments, true); }

std::string code_only(std::string_view text) {
  std::string code(text);
  // Directives are not taken whole here, since a whole one would hide the comments and literals
  // inside it. Newlines stay and other characters are overwritten in place, which keeps offsets
  // valid in both texts.
  for (const token& t : scan(text, true, false))
    if (t.k == kind::comment || t.k == kind::string || t.k == kind::character)
      for (std::size_t i = t.begin; i < t.end; ++i)
        if (code[i] != '\n') code[i] = ' ';
  return code;
}

literals::literals(std::string_view text) {
  for (const token& t : scan(text, true, false))
    if (t.k == kind::comment || t.k == kind::string || t.k == kind::character) spans_.emplace_back(t.begin, t.end);
}

std::size_t literals::past(std::size_t at) const {
  // A span that begins at `at` ends after 0, so it sorts no earlier than (at, 0) and is the one
  // found. With a span [4, 9), past(4) is 9, but past(6) stays 6, as nothing begins there.
  auto found = std::lower_bound(spans_.begin(), spans_.end(), std::make_pair(at, std::size_t{0}));
  return found != spans_.end() && found->first == at ? found->second : at;
}

std::string without_comments(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (const token& t : scan(text, true, false)) {
    if (t.k != kind::comment) continue;
    out.append(text.substr(at, t.begin - at));
    out += ' ';
    at = t.end;
  }
  out.append(text.substr(at));
  return out;
}

namespace {

// The lines as one text, each ended by a newline, as the scanner reads a file.
std::string joined_lines(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) {
    joined += line;
    joined += '\n';
  }
  return joined;
}

}  // namespace

std::vector<std::string> code_lines(const std::vector<std::string>& lines) {
  std::string joined = joined_lines(lines);
  std::string code = code_only(joined);
  std::vector<std::string> out;
  out.reserve(lines.size());
  std::size_t at = 0;
  for (const std::string& line : lines) {
    // The same offsets hold in the blanked text because its length is unchanged; the 1 is the
    // newline added in joining. For "ab" and "c" the lines begin at 0 and 3. An element must hold
    // no newline of its own.
    out.push_back(code.substr(at, line.size()));
    at += line.size() + 1;
  }
  return out;
}

std::vector<bool> directives_at(const std::vector<std::string>& lines) {
  std::string joined = joined_lines(lines);
  std::vector<bool> at(lines.size(), false);
  for (const token& t : scan(joined, false, true))
    if (t.k == kind::directive && t.line >= 1 && static_cast<std::size_t>(t.line) <= lines.size())
      at[static_cast<std::size_t>(t.line) - 1] = true;
  return at;
}

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t begin = 0; begin < text.size();) {
    // A last line without a newline ends at the text's end. "a\n\nb" gives "a", "" and "b", while
    // a final newline adds no empty line.
    std::size_t end = std::min(text.find('\n', begin), text.size());
    lines.emplace_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

std::vector<bool> raw_strings_at(const std::vector<std::string>& lines) {
  std::string joined = joined_lines(lines);
  std::vector<bool> at(lines.size(), false);
  for (const token& t : scan(joined, false, false)) {
    if (t.k != kind::string) continue;
    // The token's first quote follows its prefix, so an 'R' just before it, as in u8R"(a)", marks
    // a raw string. An ordinary string has its quote at the token's start or after a prefix
    // without 'R'.
    std::size_t quote = joined.find('"', t.begin);
    if (quote > t.begin && joined[quote - 1] == 'R' && t.line >= 1 && static_cast<std::size_t>(t.line) <= lines.size())
      at[static_cast<std::size_t>(t.line) - 1] = true;
  }
  return at;
}

// The depth carries over from call to call, while the place returned is within this call's `code`.
// For parentheses, "f(a," gives npos and leaves depth 1; "b) (c)" then gives 1, and the later pair
// is still counted.
std::size_t nesting::over(std::string_view code) {
  std::size_t closes = std::string_view::npos;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code[i] == open_) ++depth_, opened_ = true;
    else if (code[i] == close_ && --depth_ == 0 && opened_ && closes == std::string_view::npos) closes = i;
  }
  return closes;
}

}  // namespace source_tokens
