// C++ source text as its tokens, by one set of rules for every reader of source in the tool:
// comments, string and character literals (with their encoding prefixes, and raw strings),
// numbers (with digit separators), preprocessor lines, names and punctuation. A scanner that
// only needs to step over literals and comments reads code_only(), where they are blanks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace source_tokens {

enum class kind {
  identifier,
  number,       // 1'000, 0x1p-3, 2.5e+10f
  string,       // "...", u8"...", R"x(...)x"
  character,    // 'a', L'\n'
  punctuation,  // one sign, or :: and ->
  directive,    // a preprocessor line, to the end of its last continued line
  comment,
};

struct token {
  kind k;
  std::size_t begin, end;  // [begin, end) in the text
  int line;                // of `begin`, from 1
};

// Every token of `text`, in order; comments among them only where `with_comments`.
std::vector<token> tokens_of(std::string_view text, bool with_comments = false);

// `text` with every comment and literal made blanks but their newlines: of the same length, with
// its lines and columns where they were, so that what is left names things and its brackets are
// the code's own. A preprocessor line keeps its text, its comments made blanks.
std::string code_only(std::string_view text);

// `text` with each comment made one blank, the rest as it is.
std::string without_comments(std::string_view text);

// The same, a line at a time: `lines` joined by newlines and cut again.
std::vector<std::string> code_lines(const std::vector<std::string>& lines);

// The literals and comments of a text, inside preprocessor lines too, for a scanner that steps
// over them where they begin.
class literals {
 public:
  explicit literals(std::string_view text);
  // Past the literal or comment that begins at `at`; `at` itself where none does.
  std::size_t past(std::size_t at) const;

 private:
  std::vector<std::pair<std::size_t, std::size_t>> spans_;  // [begin, end), in order
};

// Whether each line (element n - 1 for line n) begins a preprocessor line of the code: not one
// inside a comment or a raw string.
std::vector<bool> directives_at(const std::vector<std::string>& lines);

// The lines of `text`, without their newlines.
std::vector<std::string> lines_of(std::string_view text);

// Whether a raw string literal begins on each line (element n - 1 for line n).
std::vector<bool> raw_strings_at(const std::vector<std::string>& lines);

bool starts_identifier(char c);
bool in_identifier(char c);

// A preprocessor line by its parts: "  #  define X 1" is name "define" and rest " X 1", the
// text after the name as it is. Both empty where the line is no directive.
struct directive_line {
  std::string_view name;
  std::string_view rest;
};
directive_line directive_of(std::string_view line);

// "#include <a/b.h>" -> ("a/b.h", true for angle brackets); false where the line is no include.
bool include_of(std::string_view line, std::string& name, bool& angled);

// The '(' that closes at `close` (a ')'), by parentheses alone: a name's parameter list read
// back from its end. npos where none does.
std::size_t opening_parenthesis(std::string_view text, std::size_t close);

// The nesting of one kind of bracket over a code view (code_lines()), read a line at a time: a
// block's braces, a call's parentheses.
class nesting {
 public:
  nesting(char open, char close) : open_(open), close_(close) {}
  // Counts the brackets of `code`, all of it. Where in it every bracket opened so far has first
  // closed, that place; npos where none.
  std::size_t over(std::string_view code);
  bool opened() const { return opened_; }
  // Opened, and each bracket opened has closed.
  bool closed() const { return opened_ && depth_ <= 0; }

 private:
  char open_, close_;
  int depth_ = 0;
  bool opened_ = false;
};

// Where `word` stands in `text`, at `from` or after, as a word of its own: not part of a longer
// name either side. An end of `word` that is no name's ("operator+", "~") needs nothing beside
// it. npos where it does not, or `word` is empty.
std::size_t find_word(std::string_view text, std::string_view word, std::size_t from = 0);
inline bool names_word(std::string_view text, std::string_view word) {
  return find_word(text, word) != std::string_view::npos;
}

}  // namespace source_tokens
