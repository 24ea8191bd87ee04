#include "reduce/macros.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <utility>

#include "test_support.h"

namespace {

using namespace test_support;

// A chain of macros as a test framework writes one: each level passes its arguments on, the
// last pastes and quotes them.
const char chain[] =
    "#define CLASS_NAME_(suite, name) suite##_##name##_Test\n"
    "#define TEST_(suite, name, parent)          \\\n"
    "  struct CLASS_NAME_(suite, name) : parent { \\\n"
    "    const char* Name() { return #name; }     \\\n"
    "    void Body();                             \\\n"
    "  };                                         \\\n"
    "  void CLASS_NAME_(suite, name)::Body()\n"
    "#define TEST(suite, name) TEST_(suite, name, Base)\n"
    "#define EXPORT\n"
    "struct EXPORT Base {};\n"
    "int check(int, int);\n"
    "TEST(Math, Sum) { check(1, 2); }\n"
    "TEST(Math, Product) { check(2, 3); }\n"
    "using sum_test = CLASS_NAME_(Math, Sum);\n";

// What the preprocessor makes of `text`, its blanks left out.
std::string preprocessed(const std::string& text) {
  std::string dir = temporary_path("macros");
  std::filesystem::create_directories(dir);
  write_file(dir + "/unit.cpp", text);
  captured r = run_capturing({"g++", "-E", "-P", dir + "/unit.cpp"});
  std::filesystem::remove_all(dir);
  EXPECT_EQ(r.result.exit_status, 0) << r.result.standard_error;
  std::string out;
  for (char c : r.standard_output)
    if (!std::isspace(static_cast<unsigned char>(c))) out += c;
  return out;
}

// Written out, a macro's uses come to the tokens they came to before, in a definition (where #
// and ## stay) or in code (where they are done); the #define goes with its last use.
TEST(Macros, AUseWrittenOutComesToWhatTheMacroMade) {
  EXPECT_EQ(macros::defined_once(chain), (std::vector<std::string>{"CLASS_NAME_", "TEST_", "TEST", "EXPORT"}));
  struct written_case {
    const char* what;
    const char* name;
    bool in_code;
    bool defined_after;  // its #define stays, for a use left
  } cases[] = {
      {"pasted names into a definition: the code's use stays", "CLASS_NAME_", false, true},
      {"pasted names into a definition and the code", "CLASS_NAME_", true, false},
      {"a definition that quotes into one that passes its parameters", "TEST_", false, false},
      {"the last of the chain into the code", "TEST", true, false},
      {"an empty macro", "EXPORT", true, false},
  };
  const std::string expected = preprocessed(chain);
  for (const written_case& c : cases) {
    std::string text = macros::written_out(chain, c.name, c.in_code);
    ASSERT_FALSE(text.empty()) << c.what;
    EXPECT_EQ(preprocessed(text), expected) << c.what << "\n" << text;
    EXPECT_EQ(text.find(std::string("#define ") + c.name + (c.name == std::string("EXPORT") ? "" : "(")) !=
                  std::string::npos,
              c.defined_after)
        << c.what << "\n" << text;
  }
  // The whole chain down to one definition, as a cut would take it, one macro after another.
  std::string text = chain;
  for (auto [name, in_code] : {std::pair{"CLASS_NAME_", true}, {"TEST_", false}, {"EXPORT", true}})
    text = macros::written_out(text, name, in_code);
  EXPECT_EQ(text,
            "#define TEST(suite, name) struct suite##_##name##_Test : Base { \\\n"
            "    const char* Name() { return #name; }     \\\n"
            "    void Body();                             \\\n"
            "  };                                         \\\n"
            "  void suite##_##name##_Test::Body()\n"
            "struct  Base {};\n"
            "int check(int, int);\n"
            "TEST(Math, Sum) { check(1, 2); }\n"
            "TEST(Math, Product) { check(2, 3); }\n"
            "using sum_test = Math_Sum_Test;\n");
  EXPECT_EQ(preprocessed(text), expected);
  EXPECT_EQ(macros::written_out(text, "TEST", false), "") << "no use in a definition is left";
}

// Where a use cannot be written out, nothing is.
TEST(Macros, AUseThatCannotBeWrittenOutLeavesTheTextAlone) {
  struct refused_case {
    const char* what;
    const char* text;
    const char* name;
  } cases[] = {
      {"tested by #ifdef", "#define ON 1\n#ifdef ON\nint x = ON;\n#endif\n", "ON"},
      {"undefined later", "#define ON 1\nint x = ON;\n#undef ON\n", "ON"},
      {"defined twice", "#if A\n#define ON 1\n#else\n#define ON 2\n#endif\nint x = ON;\n", "ON"},
      {"quoting what is no parameter of the definition it goes into",
       "#define Q(x) #x\n#define R(a) Q(a + 1)\nconst char* s = R(2);\n", "Q"},
      {"with too few arguments", "#define F(a, b) a + b\nint x = F(1);\n", "F"},
      {"not used", "#define F(a) a\nint F = 0;\n", "F"},
  };
  for (const refused_case& c : cases) EXPECT_EQ(macros::written_out(c.text, c.name, true), "") << c.what;
  // Quoted in code, an argument's quotes are escaped; a variadic one takes the arguments left.
  const std::string quoted = "#define Q(x, ...) #x, f(__VA_ARGS__)\nconst char* s[] = {Q(\"a\"  b, 1, 2)};\n";
  EXPECT_EQ(macros::written_out(quoted, "Q", true), "const char* s[] = {\"\\\"a\\\" b\", f(1, 2)};\n");
}

// A digit separator or a raw string before a use is no quote that hides it.
TEST(Macros, AUseAfterADigitSeparatorOrARawStringIsWrittenOut) {
  EXPECT_EQ(macros::written_out("#define ON 1\nint a = 0xFF'FF + ON;\n", "ON", true), "int a = 0xFF'FF + 1;\n");
  EXPECT_EQ(macros::written_out("#define ON 1\nconst char* s = R\"(a \" b)\"; int x = ON;\n", "ON", true),
            "const char* s = R\"(a \" b)\"; int x = 1;\n");
}

// A #define is the preprocessor's only where the tokenizer finds a preprocessor line: not one in
// a comment or a raw string; one continued over a CRLF line is one all the same.
TEST(Macros, ADefineInACommentOrARawStringDefinesNothing) {
  EXPECT_EQ(macros::defined_once("/*\n#define A 1\n*/\n#define B 2\nconst char* s = R\"(\n#define C 3\n)\";\n"),
            (std::vector<std::string>{"B"}));
  EXPECT_EQ(macros::defined_once("#define A 1\n// #define A 2\n"), (std::vector<std::string>{"A"}));
  EXPECT_EQ(macros::written_out("#define TWO(a) \\\r\n  (a + a)\r\nint x = TWO(1);\r\n", "TWO", true),
            "int x = (1 + 1);\r\n");
}

}  // namespace
