#include "reduce/declaration_cut.h"
#include "readers/preprocessed_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "test_support.h"

namespace {

using namespace test_support;

// A small library and its user: `run` (line 35) calls `Box::get` through a `Box`, and the
// rest is there to be cut or kept for the right reason.
const char source[] = R"(#ifndef LIB_H
#define LIB_H
#include <cstddef>
#define LIB_EXPORT
#define UNUSED_MACRO 1
#if defined(NEVER_SET)
#define PLATFORM 2
#else
#define PLATFORM 1
#endif
#define DECLARE_FLAG(name) int FLAGS_##name = 0
namespace lib {
// What a box holds.
struct Item { int value; };
inline bool operator==(Item, Item) { return true; }
int twice(int x) { return 2 * x; }
class LIB_EXPORT Box {
 public:
  int get() const { return helper(); }
  int size() const { return static_cast<int>(sizeof(Item)); }
 private:
  int helper() const { return PLATFORM; }
  Item item_;
};
class Other {
 public:
  int get() const { return 7; }
};
int unused_function() { return Other().get(); }
DECLARE_FLAG(verbose);
DECLARE_FLAG(quiet);
}  // namespace lib
#endif
/* the user */
int run() { lib::Box b; return lib::twice(b.get()) + lib::FLAGS_verbose; }
int other_user() { return lib::unused_function(); }
)";

struct cut_case {
  const char* what;
  std::vector<std::string> names, mended;
  bool bodies;
  std::vector<const char*> kept, left_out;
  std::set<std::string> whole_classes;
};

// Whether `text` compiles alone, as GCC's front end sees it; its errors where not.
bool compiles(const std::string& text, std::string& errors) {
  std::string dir = temporary_path("declaration_cut");
  std::filesystem::create_directories(dir);
  write_file(dir + "/cut.cpp", text);
  captured r = run_capturing({"g++", "-std=c++17", "-fsyntax-only", dir + "/cut.cpp"});
  std::filesystem::remove_all(dir);
  errors = r.result.standard_error;
  return r.result.exit_status == 0;
}

TEST(DeclarationCut, KeepsWhatTheRootsNameAndNothingElseAndStillCompiles) {
  const std::vector<cut_case> cases = {
      {"the caller's line: its class, the member it calls and what that names; not the other "
       "class's member of the same name, nor the unused function, macro or comment",
       {}, {"FLAGS_verbose"}, true,
       {"int run()", "int twice(int x)", "class LIB_EXPORT Box", "int get() const { return helper(); }", "int helper()",
        "#define PLATFORM 1", "#include <cstddef>", "#define LIB_EXPORT", "DECLARE_FLAG(verbose)", " public:"},
       {"class Other", "unused_function", "UNUSED_MACRO", "int size()", "Item item_", "struct Item", "operator==",
        "DECLARE_FLAG(quiet)", "What a box holds", "the user", "other_user"},
       {}},
      {"without bodies only the roots keep theirs: what get's body alone names goes",
       {}, {"FLAGS_verbose"}, false,
       {"int run() { lib::Box b;", "int get() const ;", "int twice(int x) ;"},
       {"int helper()", "#define PLATFORM"},
       {}},
      {"a name kept with the caller: every declaration of it, with what its body names",
       {"unused_function"}, {"FLAGS_verbose"}, false,
       {"int unused_function() { return Other().get(); }", "class Other"},
       {"return 7", "other_user"},
       {}},
      {"a class initialized by position keeps all its members, and what they name",
       {}, {"FLAGS_verbose"}, true,
       {"int size()", "Item item_", "struct Item"},
       {"class Other", "unused_function"},
       {"Box"}},
  };
  for (const cut_case& c : cases) {
    declaration_cut::unit unit(source);
    std::set<std::string> names(c.names.begin(), c.names.end()), mended(c.mended.begin(), c.mended.end());
    std::string text = unit.cut({35}, names, mended, c.bodies, c.whole_classes);
    for (const char* kept : c.kept) EXPECT_NE(text.find(kept), std::string::npos) << c.what << ": " << kept << "\n" << text;
    for (const char* gone : c.left_out) EXPECT_EQ(text.find(gone), std::string::npos) << c.what << ": " << gone << "\n" << text;
    std::string errors;
    EXPECT_TRUE(compiles(text, errors)) << c.what << "\n" << text << errors;
  }
}

// The cut's first try leaves out what only a pasted name reaches; GCC's error names it, and the
// macro call that makes it comes back.
TEST(DeclarationCut, AnErrorsNameBringsBackWhatLeftItOut) {
  declaration_cut::unit unit(source);
  std::string text = unit.cut({35}, {}, {}, true);
  std::string errors;
  ASSERT_FALSE(compiles(text, errors)) << text;
  std::set<std::string> bodies;
  std::set<std::string> classes;
  std::set<std::string> named = declaration_cut::names_in_errors(errors, bodies, classes);
  EXPECT_TRUE(named.count("FLAGS_verbose")) << errors;
  std::set<std::string> missing = unit.declared_and_left_out(named);
  EXPECT_EQ(missing, std::set<std::string>{"FLAGS_verbose"}) << errors;
  text = unit.cut({35}, {}, missing, true);
  EXPECT_TRUE(compiles(text, errors)) << text << errors;
  EXPECT_EQ(text.find("DECLARE_FLAG(quiet)"), std::string::npos) << text;
}

// The innermost part whose going takes `text` with it; 0 where none does.
std::size_t part_holding(const declaration_cut::unit& unit, std::size_t within, const std::string& text) {
  for (std::size_t p : unit.parts_of(within)) {
    if (unit.without({p}, {}).find(text) != std::string::npos) continue;
    std::size_t inner = part_holding(unit, p, text);
    return inner ? inner : p;
  }
  return 0;
}

// What a reduction tries away part by part: a whole part with all it holds, a function's body
// alone, an #if group's own two lines alone; and a part within one that went changes nothing.
TEST(DeclarationCut, PartsGoWholeOrOnlyTheirBodiesOrTheirGroupsLines) {
  const declaration_cut::unit unit(source);
  std::string all = unit.without({}, {});
  EXPECT_EQ(all.find("What a box holds"), std::string::npos) << all;
  EXPECT_EQ(unit.parts_of(0).size(), 3u) << "the #ifndef group and the two functions after it";
  std::size_t guard = unit.parts_of(0).front(), box = part_holding(unit, 0, "class LIB_EXPORT Box"),
              size = part_holding(unit, 0, "int size()"), twice = part_holding(unit, 0, "int twice"),
              platform = part_holding(unit, 0, "#if defined(NEVER_SET)");
  for (std::size_t found : {box, size, twice, platform}) ASSERT_NE(found, 0u);
  EXPECT_EQ(unit.parts_of(box).size(), 6u) << "public:, get, size, private:, helper, item_";
  std::string without_size = unit.without({size}, {});
  EXPECT_EQ(without_size.find("int size()"), std::string::npos);
  EXPECT_NE(without_size.find("int get() const { return helper(); }"), std::string::npos) << without_size;
  EXPECT_EQ(unit.without({box, size}, {}), unit.without({box}, {}));
  std::string no_body = unit.without({}, {twice});
  EXPECT_NE(no_body.find("int twice(int x) ;"), std::string::npos) << no_body;
  EXPECT_NE(no_body.find("class LIB_EXPORT Box"), std::string::npos) << no_body;
  ASSERT_TRUE(unit.can_unwrap(guard));
  EXPECT_FALSE(unit.can_unwrap(platform)) << "it has an #else: its lines cannot go alone";
  std::string unwrapped = unit.without({}, {}, {guard});
  EXPECT_EQ(unwrapped.find("#ifndef LIB_H"), std::string::npos) << unwrapped;
  EXPECT_NE(unwrapped.find("#define LIB_H"), std::string::npos) << unwrapped;
  EXPECT_EQ(unwrapped.rfind("#endif"), unwrapped.find("#endif")) << "only the #else group's own is left";
  std::string errors;
  EXPECT_TRUE(compiles(unit.without({size}, {twice}, {guard}), errors)) << errors;
}

// The macros a part-by-part cut cannot look into, expanded by GCC's preprocessor: what the unit
// includes from outside stays an #include, and its own #define lines stay for the cut to take.
TEST(DeclarationCut, ExpandedTheUnitKeepsItsIncludesAndDefinesAndStillCompiles) {
  std::string dir = temporary_path("expanded");
  std::filesystem::create_directories(dir);
  write_file(dir + "/unit.cpp", source);
  captured r = run_capturing({"g++", "-std=c++17", "-E", "-dD", "-w", "-o", dir + "/unit.ii", dir + "/unit.cpp"});
  ASSERT_EQ(r.result.exit_status, 0);
  std::ifstream in(dir + "/unit.ii");
  std::stringstream preprocessed;
  preprocessed << in.rdbuf();
  std::string own = preprocessed_lines::own_text(preprocessed.str(), dir + "/unit.cpp", source);
  std::filesystem::remove_all(dir);
  for (const char* kept : {"#include <cstddef>\n", "int FLAGS_verbose = 0;", "return 1;", "#define PLATFORM 1",
                           "#define UNUSED_MACRO 1", "int run()"})
    EXPECT_NE(own.find(kept), std::string::npos) << kept << " in\n" << own;
  for (const char* gone : {"DECLARE_FLAG(verbose)", "PLATFORM 2", "NEVER_SET", "#endif", "ptrdiff_t", "# 1"})
    EXPECT_EQ(own.find(gone), std::string::npos) << gone << " in\n" << own;
  std::string errors;
  EXPECT_TRUE(compiles(own, errors)) << errors;
  // Come back from an include to a line that includes nothing: the markers are not this file's.
  EXPECT_EQ(preprocessed_lines::own_text("# 1 \"a.cpp\"\n# 1 \"b.h\" 1\n# 2 \"a.cpp\" 2\nint x;\n", "a.cpp",
                                         "int y;\nint x;\n"),
            "");
}

// What a macro writes goes a statement at a time, the last up to its last line; other directives
// are untouched.
TEST(DeclarationCut, MacroStatementsAreTheContinuedLinesUpToEachEnd) {
  const std::string text =
      "#define MAKE_TEST(name)     \\\n"
      "  static_assert(sizeof(#name) \\\n"
      "                > 1, \"\");   \\\n"
      "  class name##_Test {        \\\n"
      "   public:                   \\\n"
      "    void Body();             \\\n"
      "  };                         \\\n"
      "  void name##_Test::Body()\n"
      "#if 1 \\\n"
      "  && 1\n"
      "#endif\n"
      "MAKE_TEST(a) {}\n";
  std::vector<std::string> statements;
  for (auto [begin, end] : declaration_cut::macro_statements(text))
    statements.push_back(text.substr(begin, end - begin));
  ASSERT_EQ(statements.size(), 6u) << ::testing::PrintToString(statements);
  EXPECT_EQ(statements[0], "  static_assert(sizeof(#name) \\\n                > 1, \"\");   \\\n");
  EXPECT_EQ(statements[1], "  class name##_Test {        \\\n");
  EXPECT_EQ(statements[2], "   public:                   \\\n");
  EXPECT_EQ(statements[4], "  };                         \\\n");
  EXPECT_EQ(statements[5], "  void name##_Test::Body()");
  EXPECT_TRUE(declaration_cut::defines_a_macro(text));
  EXPECT_TRUE(declaration_cut::defines_a_macro("int x;\n  #  define ONE 1\n"));
  EXPECT_FALSE(declaration_cut::defines_a_macro("#include <cstddef>\n#if 1\n#endif\nint defined_x;\n"));
  std::string errors;
  std::string without_assert = text;
  without_assert.erase(text.find(statements[0]), statements[0].size());
  EXPECT_TRUE(compiles(without_assert, errors)) << errors;
  // Without its last statement, the macro ends in an empty line, and what follows is not its own.
  const std::string two = "#define TWO(name) \\\n  int name##_a; \\\n  int name##_b = 0\nTWO(x);\nint y = x_a;\n";
  auto spans = declaration_cut::macro_statements(two);
  ASSERT_EQ(spans.size(), 2u);
  std::string without_last = two;
  without_last.erase(spans[1].first, spans[1].second - spans[1].first);
  EXPECT_EQ(without_last, "#define TWO(name) \\\n  int name##_a; \\\n\nTWO(x);\nint y = x_a;\n");
  EXPECT_TRUE(compiles(without_last, errors)) << errors;
}

// A body's statements go one at a time, those of a block a statement opens too; an initializer's
// or a lambda's braces, a string's semicolon and a body with initializers do not split one.
TEST(DeclarationCut, BodyStatementsAreThoseOfEachBodyAndTheBlocksItOpens) {
  const std::string text =
      "struct P { int x; P() : x(0) { x = 1; } };\n"
      "int f(int n) {\n"
      "  int a[] = {1, 2};\n"
      "  auto g = [](int k) { return k; };\n"
      "  for (int i = 0; i < n; ++i) {\n"
      "    a[0] += g(i);\n"
      "  }\n"
      "  if (n) { a[1] = 0; } else a[1] = 1;\n"
      "  do { --n; } while (n > 0);\n"
      "  const char* s = \"a; b\";\n"
      "  return a[0] + s[0];\n"
      "}\n";
  declaration_cut::unit u(text);
  std::vector<std::string> statements;
  for (auto [begin, end] : u.body_statements()) statements.push_back(text.substr(begin, end - begin));
  const std::vector<std::string> expected = {
      "int a[] = {1, 2};\n",
      "auto g = [](int k) { return k; };\n",
      "for (int i = 0; i < n; ++i) {\n    a[0] += g(i);\n  }\n",
      "a[0] += g(i);\n",
      "if (n) { a[1] = 0; } else a[1] = 1;\n",
      "a[1] = 0;",
      "do { --n; } while (n > 0);\n",
      "--n;",
      "const char* s = \"a; b\";\n",
      "return a[0] + s[0];\n",
  };
  EXPECT_EQ(statements, expected);
  std::string errors, without_loop = text;
  without_loop.erase(text.find(expected[2]), expected[2].size());
  EXPECT_TRUE(compiles(without_loop, errors)) << errors;
}

TEST(DeclarationCut, TheLinesReadAsABodyRunOnToTheFirstThatNamesTheCallee) {
  const std::string text =
      "template <typename C>\n"            // 1
      "C& operator<<(C& os, const A&) {\n"  // 2
      "  return os;\n"                      // 3
      "}\n"                                 // 4
      "// Printer, Print_\n"                // 5
      "TEST(Suite, Name) {\n"               // 6
      "  EXPECT_EQ(\"A\", Print(a));\n"   // 7
      "  Print(b);\n"                       // 8
      "}\n";                                // 9
  struct {
    int first, last;
    std::string word;
    std::vector<int> lines;
  } cases[] = {
      {2, 4, "Print", {2, 3, 4, 7}},  // not in the body: the first use after it, not a longer name
      {2, 4, "os", {2, 3, 4}},        // named in the body: nothing after it
      {2, 4, "Missing", {2, 3, 4}},   // named nowhere
      {6, 9, "Print", {6, 7, 8, 9}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(declaration_cut::lines_read_as_body(text, c.first, c.last, c.word), c.lines) << c.word;
}

TEST(DeclarationCut, NamesInErrorsAreThoseQuotedInErrorLinesOnly) {
  const std::string diagnostics =
      "a.cpp:3:5: error: 'Foo' was not declared in this scope; did you mean 'Fob'?\n"
      "a.cpp:4:1: error: \xe2\x80\x98" "ns::Bar<int>\xe2\x80\x99 has not been declared\n"
      "a.cpp:5:2: note: candidate: 'void Noted()'\n"
      "a.cpp:6:9: error: no match for 'operator==' (operand types are 'const A' and 'B')\n"
      "a.cpp:7:3: error: use of 'auto deduced()' before deduction of 'auto'\n"
      "a.cpp:8:29: error: too many initializers for \xe2\x80\x98" "const ns::Base<int>::VTable\xe2\x80\x99\n";
  std::set<std::string> bodies, classes;
  std::set<std::string> names = declaration_cut::names_in_errors(diagnostics, bodies, classes);
  EXPECT_EQ(names, (std::set<std::string>{"Foo", "Fob", "ns", "Bar", "operator==", "A", "B", "Base", "VTable"}));
  EXPECT_EQ(bodies, std::set<std::string>{"deduced"});
  EXPECT_EQ(classes, std::set<std::string>{"VTable"});
}

// A body's statements past a digit separator and a raw string holding a quote and a semicolon.
TEST(DeclarationCut, BodyStatementsPastDigitSeparatorsAndRawStrings) {
  const std::string text = "int f() {\n  int a = 1'000;\n  const char* s = R\"(x\" ; y)\";\n  return a;\n}\n";
  declaration_cut::unit u(text);
  std::vector<std::string> statements;
  for (auto [begin, end] : u.body_statements()) statements.push_back(text.substr(begin, end - begin));
  EXPECT_EQ(statements, (std::vector<std::string>{"int a = 1'000;\n", "const char* s = R\"(x\" ; y)\";\n",
                                                  "return a;\n"}));
}

}  // namespace
