#include "base/name_brackets.h"
#include "base/source_tokens.h"

#include <gtest/gtest.h>

namespace {

using source_tokens::kind;

// Renders each token as kind:text@line, the text cut from the input by the token's own offsets, so
// a wrong begin or end shows as well as a wrong kind. The names are indexed by the numeric value
// of kind and must stay in its order.
std::string shown(const std::string& text, bool comments) {
  std::string out;
  for (const source_tokens::token& t : source_tokens::tokens_of(text, comments)) {
    static const char* const names[] = {"id", "num", "str", "chr", "punct", "dir", "comment"};
    out += (out.empty() ? "" : " ") + std::string(names[static_cast<int>(t.k)]) + ":" +
           text.substr(t.begin, t.end - t.begin) + "@" + std::to_string(t.line);
  }
  return out;
}

// Each form of literal and comment, as every reader of source takes it.
TEST(SourceTokens, EachLiteralAndCommentFormIsOneToken) {
  struct token_case {
    const char* name;
    std::string text;
    bool comments;
    std::string tokens;
  } cases[] = {
      {"a line comment", "a // c\nb", false, "id:a@1 id:b@2"},
      {"a line comment continued", "// a \\\n still\nq", false, "id:q@3"},
      {"a block comment over lines", "/* x\n */ y", false, "id:y@2"},
      {"comments kept where asked", "x /*c*/ // d", true, "id:x@1 comment:/*c*/@1 comment:// d@1"},
      {"a string with an escaped quote", "\"a\\\"b\" c", false, "str:\"a\\\"b\"@1 id:c@1"},
      {"a character that is a quote", "'\\'' d", false, "chr:'\\''@1 id:d@1"},
      {"encoding prefixes", "u8\"x\" U'y' L\"z\"", false, "str:u8\"x\"@1 chr:U'y'@1 str:L\"z\"@1"},
      {"a raw string holding a quote", "R\"(a \" b)\" e", false, "str:R\"(a \" b)\"@1 id:e@1"},
      {"a raw string with a delimiter, over lines", "uR\"xy(a )\"\n b)xy\" f", false,
       "str:uR\"xy(a )\"\n b)xy\"@1 id:f@2"},
      {"digit separators", "1'000 + 0xFF'FF'FFu", false, "num:1'000@1 punct:+@1 num:0xFF'FF'FFu@1"},
      {"an exponent's sign", "1.5e-3f - .5", false, "num:1.5e-3f@1 punct:-@1 num:.5@1"},
      {"a directive to its line's end", "#define X 1 /* c */\nint", false, "dir:#define X 1 /* c */@1 id:int@2"},
      {"a directive continued", "  #if A \\\n && B\nz", false, "dir:#if A \\\n && B@1 id:z@3"},
      {"two-sign punctuation", "a::b->c", false, "id:a@1 punct:::@1 id:b@1 punct:->@1 id:c@1"},
  };
  for (const token_case& c : cases) EXPECT_EQ(shown(c.text, c.comments), c.tokens) << c.name;
}

// What names things is left, at its place; literals and comments are blanks.
TEST(SourceTokens, CodeOnlyKeepsTheCodeWhereItWas) {
  auto blanks = [](std::size_t n) { return std::string(n, ' '); };
  // The 11 blanks are the length of the comment, whose apostrophe must not open a character
  // literal; the separator in 1'000 must not either, and numbers stay.
  EXPECT_EQ(source_tokens::code_only("total = 1'000 + f(x); /* don't */ f(y);"),
            "total = 1'000 + f(x); " + blanks(11) + " f(y);");
  // The line break after a blanked comment is kept, so later lines hold their numbers.
  EXPECT_EQ(source_tokens::code_only("s = R\"(a \" b)\"; g();\n// h();\nk('{');"),
            "s = " + blanks(10) + "; g();\n" + blanks(7) + "\nk(" + blanks(3) + ");");
  // Literals inside a directive are blanked too, though the tokenizer gives the directive as one
  // token.
  EXPECT_EQ(source_tokens::code_lines({"#define M(x) \"(\" x", "  m(1); // n()"}),
            (std::vector<std::string>{"#define M(x)     x", "  m(1);       "}));
  // Only the line on which the raw string opens is marked, not the one that closes it; an ordinary
  // string holding R is no match.
  EXPECT_EQ(source_tokens::raw_strings_at({"a();", "auto s = u8R\"(", ")\";", "b(\"R\");"}),
            (std::vector<bool>{false, true, false, false}));
}

// A word inside a longer name is not the word; an end of it that is no name's character needs
// nothing beside it. `$` is a name's character, as GCC takes it.
TEST(SourceTokens, AWordIsFoundOnlyWhereItStandsAlone) {
  struct word_case {
    const char* text;
    const char* word;
    std::size_t at;
  };
  constexpr std::size_t none = std::string_view::npos;
  const word_case cases[] = {
      {"run(); rerun();", "run", 0},       {"rerun(); run_all(); run();", "run", 20},
      {"x = a$run + run;", "run", 12},     {"run$ = 1;", "run", none},
      {"a.operator+=(b);", "operator+", 2}, {"xoperator+(b)", "operator+", none},
      {"~Base();", "~Base", 0},            {"", "run", none},
      {"run", "", none},                   {"r2d2(); d2();", "d2", 8},
  };
  for (const word_case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.word);
    EXPECT_EQ(source_tokens::find_word(c.text, c.word), c.at);
    EXPECT_EQ(source_tokens::names_word(c.text, c.word), c.at != none);
  }
  // From a place on: the next that stands alone.
  EXPECT_EQ(source_tokens::find_word("f(); g(f); ff();", "f", 1), 7u);
}

// A preprocessor line by its name and the rest; continued over LF and CRLF lines alike.
TEST(SourceTokens, APreprocessorLineIsReadByItsNameAndContinuesOverEitherNewline) {
  source_tokens::directive_line d = source_tokens::directive_of("  #  define X(a) a");
  EXPECT_EQ(d.name, "define");
  EXPECT_EQ(d.rest, " X(a) a");
  EXPECT_EQ(source_tokens::directive_of("#include\"a.h\"").name, "include");
  EXPECT_EQ(source_tokens::directive_of("#include_next <a.h>").name, "include_next");
  EXPECT_EQ(source_tokens::directive_of("x # y").name, "");
  EXPECT_EQ(source_tokens::directive_of("x # y").rest, "");
  std::string name;
  bool angled = false;
  EXPECT_TRUE(source_tokens::include_of(" #  include <a/b.h> // why", name, angled));
  EXPECT_EQ(name, "a/b.h");
  EXPECT_TRUE(angled);
  EXPECT_TRUE(source_tokens::include_of("#include\"c.h\"", name, angled));
  EXPECT_EQ(name, "c.h");
  EXPECT_FALSE(angled);
  EXPECT_FALSE(source_tokens::include_of("#include_next <d.h>", name, angled));
  EXPECT_FALSE(source_tokens::include_of("#include MACRO", name, angled));
  EXPECT_EQ(shown("#define A \\\r\n  1\r\nint x;\r\n", false), "dir:#define A \\\r\n  1\r@1 id:int@3 id:x@3 punct:;@3");
  EXPECT_EQ(shown("#define A \\\n  1\nint x;\n", false), "dir:#define A \\\n  1@1 id:int@3 id:x@3 punct:;@3");
}

// A parameter list read back from its end, past the parentheses nested in it.
TEST(SourceTokens, AParameterListIsFoundFromItsEnd) {
  constexpr std::size_t none = std::string_view::npos;
  EXPECT_EQ(source_tokens::opening_parenthesis("f(int (*)(char), g(h))", 21), 1u);
  EXPECT_EQ(source_tokens::opening_parenthesis("operator()()", 11), 10u);
  EXPECT_EQ(source_tokens::opening_parenthesis("a)", 1), none);
  EXPECT_EQ(source_tokens::opening_parenthesis("f(x", 2), none);
  EXPECT_EQ(source_tokens::opening_parenthesis("f()", 3), none);
}

// A call's arguments and a block's body read a line at a time: the first bracket's match closes
// them, wherever the lines break, and inner pairs do not.
TEST(SourceTokens, ABracketsNestingIsCountedOverLines) {
  constexpr std::size_t none = std::string_view::npos;
  source_tokens::nesting call('(', ')');
  EXPECT_EQ(call.over("f(g(1),"), none);
  EXPECT_TRUE(call.opened());
  EXPECT_FALSE(call.closed());
  EXPECT_EQ(call.over("  h()) + k(2);"), 5u);
  EXPECT_TRUE(call.closed());

  source_tokens::nesting block('{', '}');
  EXPECT_EQ(block.over("int f()"), none);
  EXPECT_FALSE(block.opened());
  EXPECT_FALSE(block.closed());
  block.over("{ if (x) { y(); }");
  EXPECT_FALSE(block.closed());
  EXPECT_EQ(block.over("}"), 0u);
  EXPECT_TRUE(block.closed());
}

// A name printed with its template arguments and cut at a blank is still open; an operator's
// own signs are no brackets.
TEST(NameBrackets, APrintedNameCutAtABlankIsStillOpenButAnOperatorsSignsAreNoBrackets) {
  struct open_case {
    const char* name;
    int open;
  } cases[] = {
      {"std::vector<int,", 1},
      {"std::vector<int, std::allocator<int> >::push_back", 0},
      {"std::map<int, f(", 2},
      {"ns::operator<", 0},
      {"ns::operator>>", 0},
      {"ns::operator()", 0},
      {"Box<T>::operator bool", 0},
      {"(anonymous namespace)::f", 0},
  };
  for (const open_case& c : cases) EXPECT_EQ(name_brackets::open_brackets(c.name), c.open) << c.name;
  EXPECT_EQ(name_brackets::closing_bracket("a<b(c)>d", 1), 6u);
  EXPECT_EQ(name_brackets::closing_bracket("a<b", 1), std::string_view::npos);
}

}  // namespace
