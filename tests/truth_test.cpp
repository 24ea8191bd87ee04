#include "model/truth.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "audit/truth_reading.h"
#include "model/call_structure.h"
#include "model/names.h"
#include "model/unit_store.h"
#include "model/verdict.h"
#include "readers/compile_database.h"
#include "readers/gcc_ipa_dump.h"
#include "runs/truth_compile.h"
#include "writers/tsv_writer.h"

#include "test_support.h"
#include "printers.h"

namespace {

namespace fs = std::filesystem;
using test_support::file_contents;
using test_support::write_file;

truth::unit_files unit(const std::string& name, bool with_dump = false) {
  truth::unit_files u;
  step::status read =
      gcc_callgraph::read(file_contents(std::string(ZIB_CALLGRAPH_FIXTURE "/truth/") + name + ".ci"), u.callgraph);
  EXPECT_TRUE(read) << read.why();
  if (with_dump)
    u.references = gcc_ipa_dump::address_references(
        file_contents(std::string(ZIB_CALLGRAPH_FIXTURE "/truth/") + name + ".cpp.000i.cgraph"));
  u.directory = "/top";
  return u;
}

TEST(Names, AFunctionIsNamedAsTheGeneratorNamesIt) {
  struct name_case {
    const char* symbol;
    const char* signature;
    const char* file;
    const char* name;
  } cases[] = {
      {"_ZN2ns3runEv", "void ns::run()", "/top/src/sample.cpp", "ns::run"},
      {"_ZN12_GLOBAL__N_16helperEv", "void {anonymous}::helper()", "/top/src/sample.cpp",
       "anonymous_namespace{sample.cpp}::helper"},
      {"_ZN2ns4copyILm4EEEvRAT__c", "", "/top/src/sample.h", "ns::copy"},
      {"main", "int main()", "/top/src/main.cpp", "main"},
      {"_ZN2ns3BoxIiE3setEi", "", "", "ns::Box::set"},            // a member of a class template
      {"_ZNK1ScvbEv", "", "", "S::operator bool"},                 // a conversion
      {"_ZltIiEbRK1XIT_ES4_", "", "", "operator<"},                // an operator template
      {"_ZN1SD2Ev", "", "", "S::~S"},
      {"_Zli3_kmy", "", "", "operator\"\" _km"},                   // a user-defined literal
      {"_ZN7testing7TempDirB5cxx11Ev", "", "", "testing::TempDir"},  // an ABI tag
      // A conversion template whose symbol the demangler does not read: GCC's signature names it.
      {"_ZNK7testing8internal10ValueArrayIJbbEEcvNS0_14ParamGeneratorIT_EEIbEEv",
       "testing::internal::ValueArray<Ts>::operator testing::internal::ParamGenerator<T>() const [with T = bool]", "",
       "testing::internal::ValueArray::operator testing::internal::ParamGenerator"},
  };
  for (const name_case& c : cases)
    EXPECT_EQ(names::generator_name(c.symbol, c.signature, c.file), c.name) << c.symbol;
  EXPECT_EQ(names::without_template_arguments("testing::Matcher< const T & >::Matcher"),
            "testing::Matcher::Matcher");
  EXPECT_EQ(names::without_template_arguments("Stream::operator<<"), "Stream::operator<<");
  EXPECT_EQ(names::last_component("anonymous_namespace{a::cpp}::f"), "f");
  // A name as the audit shows it, up to its parameters; an operator's brackets are its name's.
  const std::pair<const char*, const char*> shown[] = {
      {"ns::operator<<(std::basic_ostream<_Ch, _Tr>&, const A&)", "ns::operator<<"},
      {"ns::f<int>(int) const", "ns::f<int>"},
      {"S::operator()(int)", "S::operator()"},
      {"S::operator bool() const", "S::operator bool"},
      {"operator<", "operator<"},
      {"ns::run", "ns::run"},
  };
  for (const auto& [name, without] : shown) EXPECT_EQ(names::without_parameters(name), without) << name;
  EXPECT_EQ(names::parameters_in_signature("void ns::copy(char (&)[size]) [with long unsigned int size = 4]"),
            "(char (&)[size])");
  EXPECT_EQ(names::parameter_count("(void (*)(int, int), int)"), 2);
  // The generator's spelling of a parameter list and the compiler's come to the same.
  struct spelling_case {
    const char* generator;
    const char* compiler;
  } spellings[] = {
      {"(const ::std::string &str, int n=0) const", "(const std::string&, int) const"},
      {"(signed char c, ::std::ostream *os)", "(signed char, std::ostream*)"},
      {"(const Message &message)", "(const testing::Message&)"},
      {"(unsigned int)", "(unsigned int)"},
      {"(unsigned value)", "(unsigned int)"},
      {"(long int x, unsigned* p)", "(long, unsigned int*)"},
      {"(void)", "()"},
      {"(void(*handler)(console_event))", "(void (*)(platform::console_event))"},
  };
  for (const spelling_case& c : spellings)
    EXPECT_EQ(names::comparable_parameters(c.generator), names::comparable_parameters(c.compiler))
        << c.generator;
  EXPECT_NE(names::comparable_parameters("(char c)"), names::comparable_parameters("(signed char)"));
  EXPECT_NE(names::comparable_parameters("(short s)"), names::comparable_parameters("(int)"));
}

// Every reading of a name walks it outside its brackets, with an operator's own name and an
// anonymous namespace one step each: a blank or "::" inside either is no return type's or scope's.
TEST(Names, ANameIsReadOutsideItsBracketsAndItsOperatorsNames) {
  const std::pair<const char*, const char*> returns[] = {
      {"auto ns::f<int>(int)", "ns::f<int>(int)"},
      {"std::pair<int, int> ns::g(std::map<int, int> m)", "ns::g(std::map<int, int> m)"},
      {"S::operator bool() const", "S::operator bool() const"},  // the blank is the operator's
      {"bool ns::operator< <int>(const X<int>&, const X<int>&)", "ns::operator< <int>(const X<int>&, const X<int>&)"},
      {"void (anonymous namespace)::h()", "(anonymous namespace)::h()"},
      {"ns::run", "ns::run"},
  };
  for (const auto& [name, without] : returns) EXPECT_EQ(names::without_return_type(name), without) << name;
  const std::pair<const char*, const char*> last[] = {
      {"ns::Box<a::b>::set", "set"},
      {"ns::operator<<", "operator<<"},
      {"ns::less<&ns::operator<>::f", "f"},  // an operator among template arguments opens nothing
      {"(anonymous namespace)::helper", "helper"},
  };
  for (const auto& [name, component] : last) EXPECT_EQ(names::last_component(name), component) << name;
  EXPECT_EQ(names::without_template_arguments("ns::less<&ns::operator<>::f"), "ns::less::f");
}

// What would emit a template's function without its callers: a function template's own
// instantiation, a class template's for its member; nothing for others. What it gives compiles.
TEST(Names, ExplicitInstantiationsEmitATemplatesFunctions) {
  struct instantiation_case {
    const char* symbol;
    std::vector<std::string> lines;
  } cases[] = {
      {"_ZN2ns5twiceIiEET_S1_", {"template int ns::twice<int>(int);"}},
      {"_ZN2ns3BoxIiE3setEi", {"template class ns::Box<int>;"}},
      {"_ZNK2ns3BoxIcEcvbEv", {"template class ns::Box<char>;"}},  // a conversion
      {"_ZN2nslsIcEERSoS1_RKNS_3BoxIT_EE",
       {"template std::ostream& ns::operator<< <char>(std::ostream&, ns::Box<char> const&);"}},
      {"_ZN2ns3runEv", {}},                 // no template's
      {"_ZN12_GLOBAL__N_13BoxIiE3setEi", {}},  // not to be named from outside its file
  };
  std::string all =
      "#include <ostream>\n"
      "namespace ns {\n"
      "template <typename T> T twice(T t) { return t + t; }\n"
      "template <typename T> struct Box { void set(T) {} operator bool() const { return true; } };\n"
      "template <typename T> std::ostream& operator<<(std::ostream& os, const Box<T>&) { return os; }\n"
      "}\n";
  for (const instantiation_case& c : cases) {
    EXPECT_EQ(names::explicit_instantiations(c.symbol), c.lines) << c.symbol;
    for (const std::string& line : c.lines) all += line + "\n";
  }
  std::string dir = test_support::temporary_path("instantiations");
  fs::create_directories(dir);
  write_file(dir + "/all.cpp", all);
  test_support::captured compiled = test_support::run_capturing({"g++", "-std=c++17", "-fsyntax-only", dir + "/all.cpp"});
  fs::remove_all(dir);
  EXPECT_EQ(compiled.result.exit_status, 0) << compiled.result.standard_error << all;
}

// Calls within the root are direct; those into the C and C++ libraries leave it; a call to a
// function two platforms' units define is a call of each.
TEST(Truth, PutsTheUnitsTogetherIntoTheProgramsCallGraph) {
  truth::program p = truth::build(
      {unit("sample", true), unit("other_posix"), unit("other_win32")}, "/top");
  std::vector<std::string> names;
  for (const truth::function& f : p.functions) names.push_back(f.name + " " + f.file + ":" + std::to_string(f.line));
  EXPECT_EQ(names, (std::vector<std::string>{"anonymous_namespace{sample.cpp}::helper src/sample.cpp:5",
                                             "ns::copy src/sample.h:3", "ns::run src/sample.cpp:10",
                                             "ns::other src/other_posix.cpp:3",
                                             "ns::other src/other_win32.cpp:3"}));

  std::vector<std::string> calls;
  for (const truth::call& c : p.calls) {
    const char* kind = c.kind == truth::call_kind::direct    ? "direct"
                       : c.kind == truth::call_kind::outside ? "outside"
                                                             : "indirect";
    calls.push_back(std::string(kind) + " " + p.functions[c.caller].name + " -> " + c.callee_name +
                    " " + c.file + ":" + std::to_string(c.line) +
                    (c.kind == truth::call_kind::direct ? " " + p.functions[c.callee].file : ""));
  }
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "outside anonymous_namespace{sample.cpp}::helper -> strlen "
                       "src/sample.cpp:6",
                       "direct anonymous_namespace{sample.cpp}::helper -> ns::copy "
                       "src/sample.cpp:7 src/sample.h",
                       "direct ns::run -> anonymous_namespace{sample.cpp}::helper "
                       "src/sample.cpp:11 src/sample.cpp",
                       "indirect ns::run -> (through a pointer) src/sample.cpp:12",
                       "direct ns::run -> ns::other src/sample.cpp:13 src/other_posix.cpp",
                       "direct ns::run -> ns::other src/sample.cpp:13 src/other_win32.cpp",
                       "outside ns::run -> std::basic_string_view::basic_string_view "
                       "src/sample.cpp:14",
                   }));

  ASSERT_EQ(p.references.size(), 1u);
  EXPECT_EQ(p.functions[p.references[0].from].name, "ns::run");
  EXPECT_EQ(p.functions[p.references[0].to].name, "anonymous_namespace{sample.cpp}::helper");
}

// A small project compiled by the real GCC, as the audit compiles one: each thing real C++ makes
// hard to match, once.
class TruthOfAProject : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    top = test_support::temporary_path("truth_project");
    fs::remove_all(top);
    fs::create_directories(top + "/project/include");
    write_file(top + "/project/include/shapes.h",
               "#pragma once\n"
               "namespace geo {\n"
               "struct Shape {\n"
               "  double area() const;\n"
               "  int id() const { return VALUE; }\n"
               "  struct Inner { int poke(); };\n"
               "};\n"
               "int twice(int x);\n"
               "double twice(double x);\n"
               "template <class T>\n"
               "T pick(T a) { return a; }\n"
               "inline int shared() { return 2; }\n"
               "struct Guard { virtual ~Guard(); };\n"
               "struct Holder { Guard g; };\n"
               "template <class... T> struct Walk;\n"
               "template <class H, class... T> struct Walk<H, T...> {\n"
               "  static int count() { return 1 + Walk<T...>::count(); }\n"
               "};\n"
               "template <> struct Walk<> { static int count() { return 0; } };\n"
               "}\n");
    write_file(top + "/project/a.cpp",
               "#include \"shapes.h\"\n"
               "namespace geo {\n"
               "int twice(int x) { return x * 2; }\n"
               "double twice(double x) { return x * 2; }\n"
               "double Shape::area() const {\n"
               "  return twice(id()) + twice(1.5) + pick(1) + pick(2.5) + shared();\n"
               "}\n"
               "int Shape::Inner::poke() { return shared(); }\n"
               "Guard::~Guard() {}\n"
               "int hold() { Holder h; return 0; }\n"
               "}\n"
               "static int helper() { return geo::shared(); }\n"
               "namespace { int hidden() { return helper(); } }\n"
               "int main() { return hidden(); }\n"
               "int walk() { return geo::Walk<int, char>::count(); }\n");
    write_file(top + "/project/b.cpp",
               "#include \"shapes.h\"\n"
               "static int helper() { return geo::shared(); }\n"
               "namespace { int hidden() { return helper(); } }\n"
               "int from_b() { return hidden(); }\n");
    write_file(top + "/project/part1.cpp", "int first() { return 1; }\n");
    write_file(top + "/project/part2.cpp", "int first();\nint second() { return first(); }\n");
    write_file(top + "/project/unity.cpp", "#include \"part1.cpp\"\n#include \"part2.cpp\"\n");
    write_file(top + "/project/broken.cpp", "int broken( { return 0; }\n");
    // Built without exceptions, a constructor has no clean-up path that destroys its members.
    write_file(top + "/project/plain.cpp",
               "struct Part { Part(); ~Part(); };\n"
               "Part::Part() {}\n"
               "Part::~Part() {}\n"
               "int make();\n"
               "struct Whole { Part a, b; Whole(); };\n"
               "Whole::Whole() : a(), b() { make(); }\n");
    // Compiles only with the entry's -funsigned-char.
    write_file(top + "/project/bytes.cpp",
               "static_assert(static_cast<char>(-1) > 0, \"char is unsigned\");\n"
               "int bytes() { return 1; }\n");
    // Entries as a clang build writes them: flags GCC does not take, which the truth leaves out.
    std::string entries;
    for (const char* file : {"a.cpp", "b.cpp", "unity.cpp", "broken.cpp", "plain.cpp", "bytes.cpp"})
      entries += std::string(entries.empty() ? "" : ",\n") + "{\"directory\": \"" + top +
                 "/build\", \"file\": \"../project/" + file +
                 "\", \"command\": \"/usr/bin/clang++ -DVALUE=3 -I../project/include -std=c++20 "
                 "-O2 -g -fcolor-diagnostics -Weverything -Xclang -fno-pch-timestamp "
                 "-fno-exceptions -funsigned-char -fsanitize=address -flto=thin "
                 "-MD -MF x.d -o x.o -c ../project/" +
                 file + "\"}";
    fs::create_directories(top + "/build");
    write_file(top + "/build/compile_commands.json", "[" + entries + "]\n");
    step::result<compile_database::database> d = compile_database::read(top + "/build/compile_commands.json");
    ASSERT_EQ(d.why(), "");
    truth_compile::compiled compiled = truth_compile::compile(d->entries, top + "/truth", 4);
    units = compiled.units;
    left_out = compiled.left_out;
    for (const truth_compile::unit& u : units) {
      if (!u.compiled) continue;
      truth::unit_files f;
      step::status read = gcc_callgraph::read(file_contents(u.callgraph), f.callgraph);
      ASSERT_TRUE(read) << read.why();
      std::string dump = file_contents(u.dump);
      f.references = gcc_ipa_dump::address_references(dump);
      f.artificial = gcc_ipa_dump::artificial_functions(dump);
      f.directory = u.directory;
      files.push_back(std::move(f));
    }
    program = truth::build(files, top + "/project");
  }

  static std::vector<std::string> functions() {
    std::vector<std::string> found;
    for (const truth::function& f : program.functions)
      found.push_back(f.name + f.parameters + " " + f.file + ":" + std::to_string(f.line));
    std::sort(found.begin(), found.end());
    return found;
  }

  static std::set<std::string> calls() {
    std::set<std::string> found;
    for (const truth::call& c : program.calls)
      if (c.kind == truth::call_kind::direct)
        found.insert(program.functions[c.caller].name + " -> " + c.callee_name +
                     program.functions[c.callee].parameters + " (" +
                     program.functions[c.callee].file + ")");
    return found;
  }

  static void TearDownTestSuite() { fs::remove_all(top); }

  static std::string top;
  static std::vector<truth_compile::unit> units;
  static std::vector<truth::unit_files> files;
  static std::vector<std::string> left_out;
  static truth::program program;
};
std::string TruthOfAProject::top;
std::vector<truth_compile::unit> TruthOfAProject::units;
std::vector<truth::unit_files> TruthOfAProject::files;
std::vector<std::string> TruthOfAProject::left_out;
truth::program TruthOfAProject::program;

// The truth keeps what decides what the code means and calls, and drops what only chooses
// optimisation, debug information, outputs, diagnostics, instrumentation and LTO.
TEST_F(TruthOfAProject, TheEntrysOwnOptionsAreKeptButThoseOfOutputAndChecking) {
  compile_database::entry e{top + "/build", top + "/project/a.cpp",
                            compile_database::split_command(
                                "clang++ -DVALUE=3 -I ../project/include -isystem /opt/x "
                                "-std=c++20 -O2 -g3 -fno-omit-frame-pointer -fcolor-diagnostics "
                                "-Wall -Werror=format -pedantic -fno-exceptions -fno-rtti "
                                "-funsigned-char -fopenmp -m32 -fPIC -Wp,-D_GNU_SOURCE "
                                "-fsanitize=address --coverage -pg -flto=thin -ffat-lto-objects "
                                "-ffile-prefix-map=/a=/b -Xclang -fno-pch-timestamp "
                                "-MD -MF x.d -o x.o -c a.cpp")};
  std::set<std::string> optimisers = {"omit-frame-pointer", "exceptions", "rtti"};
  EXPECT_EQ(truth_compile::kept_options(e, optimisers),
            (std::vector<std::string>{"-DVALUE=3", "-I", "../project/include", "-isystem", "/opt/x",
                                      "-std=c++20", "-fno-exceptions", "-fno-rtti",
                                      "-funsigned-char", "-fopenmp", "-m32", "-fPIC",
                                      "-Wp,-D_GNU_SOURCE", "-Xclang", "-fno-pch-timestamp"}));
  EXPECT_EQ(truth_compile::arguments_for(e, "/out/1", {"-Xclang -fno-pch-timestamp"}, optimisers),
            (std::vector<std::string>{"g++", "-DVALUE=3", "-I", "../project/include", "-isystem",
                                      "/opt/x", "-std=c++20", "-fno-exceptions", "-fno-rtti",
                                      "-funsigned-char", "-fopenmp", "-m32", "-fPIC",
                                      "-Wp,-D_GNU_SOURCE", "-O0", "-fcallgraph-info",
                                      "-fdump-ipa-cgraph", "-save-temps", "-fdirectives-only", "-w",
                                      "-fdiagnostics-color=never", "-S", "-fdump-lang-class",
                                      top + "/project/a.cpp", "-o", "/dev/null", "-dumpdir", "/out/1/",
                                      "-dumpbase", "unit.cpp"}));
  e.arguments = {"/usr/bin/x86_64-w64-mingw32-g++-posix", "-c", "a.cpp"};
  EXPECT_EQ(truth_compile::arguments_for(e, "/o").front(), "/usr/bin/x86_64-w64-mingw32-g++-posix");
  e.file = top + "/project/c.c";
  e.arguments = {"clang", "-c", "c.c"};
  std::vector<std::string> c_arguments = truth_compile::arguments_for(e, "/o");
  EXPECT_EQ(c_arguments.front(), "gcc");
  // The class layout is C++'s: GCC refuses to write it of a C unit.
  EXPECT_EQ(std::count(c_arguments.begin(), c_arguments.end(), "-fdump-lang-class"), 0);
}

// What GCC does not know of a clang entry is asked of it once, left out and said.
TEST_F(TruthOfAProject, OptionsGCCDoesNotKnowAreLeftOutOnce) {
  EXPECT_EQ(left_out, (std::vector<std::string>{"-Xclang -fno-pch-timestamp"}));
}

// The entry's -fno-exceptions: no clean-up path, so the constructor calls no destructor; and
// the unit that needs -funsigned-char compiles.
TEST_F(TruthOfAProject, AKeptOptionDecidesWhatCompilesAndWhatIsCalled) {
  ASSERT_EQ(units.size(), 6u);
  EXPECT_TRUE(units[4].compiled) << units[4].errors;
  EXPECT_TRUE(units[5].compiled) << units[5].errors;
  std::set<std::string> c = calls();
  EXPECT_TRUE(c.count("Whole::Whole -> Part::Part() (plain.cpp)"));
  EXPECT_FALSE(c.count("Whole::Whole -> Part::~Part() (plain.cpp)"));
  std::vector<std::string> f = functions();
  EXPECT_NE(std::find(f.begin(), f.end(), "bytes() bytes.cpp:2"), f.end());
}

TEST_F(TruthOfAProject, AUnitThatDoesNotCompileIsNamedWithItsErrorsAndTheRestGoOn) {
  ASSERT_EQ(units.size(), 6u);
  EXPECT_TRUE(units[0].compiled && units[1].compiled && units[2].compiled);
  EXPECT_FALSE(units[3].compiled);
  EXPECT_EQ(units[3].file, top + "/project/broken.cpp");
  EXPECT_NE(units[3].errors.find("broken.cpp:1"), std::string::npos) << units[3].errors;
  EXPECT_NE(units[3].errors.find("error"), std::string::npos) << units[3].errors;
}

// Each function once, where it is defined: a header's inline function compiled into two units
// and both instantiations of a template are one; overloads, and static and anonymous-namespace
// functions of one name in two files, stay apart; members in the class body and out of line
// and nested classes are named by their scopes; a unity unit's functions are its parts'. The
// destructor the compiler writes for Holder is no function of the source.
TEST_F(TruthOfAProject, EveryFunctionOnceWhereItIsDefined) {
  EXPECT_EQ(functions(), (std::vector<std::string>{
                             "Part::Part() plain.cpp:2",
                             "Part::~Part() plain.cpp:3",
                             "Whole::Whole() plain.cpp:6",
                             "anonymous_namespace{a.cpp}::hidden() a.cpp:13",
                             "anonymous_namespace{b.cpp}::hidden() b.cpp:3",
                             "bytes() bytes.cpp:2",
                             "first() part1.cpp:1",
                             "from_b() b.cpp:4",
                             "geo::Guard::~Guard() a.cpp:9",
                             "geo::Shape::Inner::poke() a.cpp:8",
                             "geo::Shape::area() const a.cpp:5",
                             "geo::Shape::id() const include/shapes.h:5",
                             "geo::Walk::count() include/shapes.h:17",
                             "geo::Walk::count() include/shapes.h:19",
                             "geo::hold() a.cpp:10",
                             "geo::pick(T) include/shapes.h:11",
                             "geo::shared() include/shapes.h:12",
                             "geo::twice(double) a.cpp:4",
                             "geo::twice(int) a.cpp:3",
                             "helper() a.cpp:12",
                             "helper() b.cpp:2",
                             "main() a.cpp:14",
                             "second() part2.cpp:2",
                             "walk() a.cpp:15",
                         }));
}

// A header's functions, and a template's every instance, come up in every unit that includes it:
// the truth is read keeping each name once, so that more units that say the same add nothing,
// neither to what is kept nor to the truth.
TEST_F(TruthOfAProject, EachNameIsKeptOnceWhateverTheUnitsThatSayIt) {
  truth::unit_store once(top + "/project"), thrice(top + "/project");
  for (std::size_t u = 0; u < files.size(); ++u) {
    once.add(u, files[u]);
    for (std::size_t copy = 0; copy < 3; ++copy) thrice.add(3 * u + copy, files[u]);
  }
  EXPECT_EQ(thrice.texts(), once.texts());
  EXPECT_EQ(tsv_writer::write_truth(truth::build(std::move(thrice))), tsv_writer::write_truth(program));

  // b.cpp says again what shapes.h declares and defines: only its own names are new.
  auto unit_of = [&](const std::string& name) {
    for (std::size_t u = 0; u < files.size(); ++u)
      if (files[u].callgraph.source_file.ends_with("/" + name)) return u;
    return files.size();
  };
  std::size_t a = unit_of("a.cpp"), b = unit_of("b.cpp");
  ASSERT_LT(a, files.size());
  ASSERT_LT(b, files.size());
  truth::unit_store a_alone(top + "/project"), b_alone(top + "/project"), both(top + "/project");
  a_alone.add(0, files[a]);
  b_alone.add(0, files[b]);
  both.add(0, files[a]);
  both.add(1, files[b]);
  EXPECT_LT(both.texts() - a_alone.texts(), b_alone.texts());
}

TEST_F(TruthOfAProject, EachCallGoesToTheFunctionTheCompilerChose) {
  std::set<std::string> c = calls();
  for (const char* expected : {
           "geo::Shape::area -> geo::twice(int) (a.cpp)",
           "geo::Shape::area -> geo::twice(double) (a.cpp)",
           "geo::Shape::area -> geo::pick(T) (include/shapes.h)",
           "geo::Shape::area -> geo::Shape::id() const (include/shapes.h)",
           "geo::Shape::Inner::poke -> geo::shared() (include/shapes.h)",
           "helper -> geo::shared() (include/shapes.h)",
           "anonymous_namespace{a.cpp}::hidden -> helper() (a.cpp)",
           "anonymous_namespace{b.cpp}::hidden -> helper() (b.cpp)",
           "second -> first() (part1.cpp)",
       })
    EXPECT_TRUE(c.count(expected)) << expected;
  EXPECT_FALSE(c.count("anonymous_namespace{a.cpp}::hidden -> helper() (b.cpp)"));
  // A destructor's variants calling each other are the compiler's, not a recursion; one instance
  // of a template calling another of the same definition is a call the source makes.
  EXPECT_FALSE(c.count("geo::Guard::~Guard -> geo::Guard::~Guard() (a.cpp)"));
  std::set<std::pair<int, int>> walks;  // the lines of caller and callee
  for (const truth::call& call : program.calls)
    if (call.kind == truth::call_kind::direct && program.functions[call.caller].name == "geo::Walk::count")
      walks.insert({program.functions[call.caller].line, program.functions[call.callee].line});
  EXPECT_EQ(walks, (std::set<std::pair<int, int>>{{17, 17}, {17, 19}}));
  // The implicit destructor is called; it is the compiler's own, so the call is set apart.
  bool implicit = false;
  for (const truth::call& call : program.calls)
    implicit |= call.kind == truth::call_kind::implicit && call.callee_name == "geo::Holder::~Holder" &&
                program.functions[call.caller].name == "geo::hold";
  EXPECT_TRUE(implicit);
  EXPECT_FALSE(c.count("anonymous_namespace{b.cpp}::hidden -> helper() (project/a.cpp)"));
}

// The truth of a few files, each a unit of its own compiled as the audit compiles one; its
// direct calls as "caller -> callee (file)".
std::set<std::string> direct_calls_of(const std::string& name,
                                      const std::vector<std::pair<std::string, std::string>>& files) {
  std::string top = test_support::temporary_path(name);
  fs::remove_all(top);
  fs::create_directories(top + "/src");
  std::vector<compile_database::entry> entries;
  for (const auto& [file, text] : files) {
    write_file(top + "/src/" + file, text);
    entries.push_back({top, top + "/src/" + file, {"g++", "-std=c++17", "-c", top + "/src/" + file}});
  }
  std::vector<truth::unit_files> read;
  for (const truth_compile::unit& u : truth_compile::compile(entries, top + "/truth", 4).units) {
    EXPECT_TRUE(u.compiled) << u.file << ": " << u.errors;
    truth::unit_files f;
    if (!gcc_callgraph::read(file_contents(u.callgraph), f.callgraph)) continue;
    f.directory = u.directory;
    read.push_back(std::move(f));
  }
  truth::program p = truth::build(read, top + "/src");
  fs::remove_all(top);
  std::vector<std::string> names = truth::shown_names(p);
  std::set<std::string> calls;
  for (const truth::call& c : p.calls)
    if (c.kind == truth::call_kind::direct)
      calls.insert(names[c.caller] + " -> " + c.callee_name + " (" + p.functions[c.caller].file + ")");
  return calls;
}

// A lambda's calls are the calls of the function that defines it, as its place says: two files'
// static functions of one name each keep their own; a function given a lambda among its template
// arguments is no lambda, and keeps its own calls.
TEST(Truth, ALambdaIsPartOfTheFunctionThatDefinesIt) {
  std::set<std::string> calls = direct_calls_of(
      "lambdas", {{"one.cpp", "int helper();\nstatic int t0() { auto l = [] { return helper(); }; return l(); }\n"
                              "int first() { return t0(); }\n"},
                  {"two.cpp", "int other();\nstatic int t0() { auto l = [] { return other(); }; return l(); }\n"
                              "int second() { return t0(); }\n"},
                  {"apply.cpp", "int helper() { return 1; }\nint other() { return 2; }\n"
                                "template <class F> int apply(F f) { return helper() + f(); }\n"
                                "int use() { return apply([] { return 2; }); }\n"}});
  for (const char* call : {"t0 at one.cpp:2 -> helper (one.cpp)", "t0 at two.cpp:2 -> other (two.cpp)",
                           "apply -> helper (apply.cpp)", "use -> apply (apply.cpp)"})
    EXPECT_TRUE(calls.count(call)) << call;
  EXPECT_FALSE(calls.count("t0 at one.cpp:2 -> other (one.cpp)"));
  EXPECT_FALSE(calls.count("t0 at two.cpp:2 -> helper (two.cpp)"));
  EXPECT_FALSE(calls.count("t0 at one.cpp:2 -> t0 (one.cpp)")) << "calling its own lambda, a function calls itself not";
}

// A test body a macro names by a counter is shown with the test's name, the string literal the
// macro call opens with.
TEST(Truth, ATestBodyNamedByACounterIsShownWithItsName) {
  std::set<std::string> calls = direct_calls_of(
      "labels", {{"t.cpp", "#define CAT2(a, b) a##b\n#define CAT(a, b) CAT2(a, b)\n"
                           "#define TEST_CASE(name) static void CAT(INTERNAL_TEST_, __COUNTER__)()\n"
                           "int helper() { return 1; }\n"
                           "TEST_CASE(\"adds \\\"two\\\" numbers\") { helper(); }\n"
                           "TEST_CASE(\"subtracts\") { helper(); }\n"}});
  EXPECT_EQ(calls, (std::set<std::string>{"INTERNAL_TEST_0 \"adds \"two\" numbers\" -> helper (t.cpp)",
                                          "INTERNAL_TEST_1 \"subtracts\" -> helper (t.cpp)"}));
}

// The compiler's own call graph of zib, from its compile database, as the callgraph target
// makes it.
truth::program zibs_truth() {
  std::vector<compile_database::entry> entries;
  for (const char* path : {ZIB_COMPILE_COMMANDS, ZIB_WINDOWS_COMPILE_COMMANDS}) {
    if (std::string(path).empty()) continue;
    step::result<compile_database::database> d = compile_database::read(path);
    EXPECT_EQ(d.why(), "");
    for (const compile_database::entry& e : d->entries)
      if (e.file.rfind(ZIB_SOURCE_DIR "/src/", 0) == 0) entries.push_back(e);
  }
  std::string directory = test_support::temporary_path("zib_truth");
  std::vector<truth::unit_files> files;
  for (const truth_compile::unit& u : truth_compile::compile(entries, directory, 8).units) {
    EXPECT_TRUE(u.compiled) << u.file << ": " << u.errors;
    truth::unit_files f;
    if (!gcc_callgraph::read(file_contents(u.callgraph), f.callgraph)) continue;
    f.directory = u.directory;
    files.push_back(std::move(f));
  }
  fs::remove_all(directory);
  return truth::build(files, ZIB_SOURCE_DIR "/src");
}

TEST(Truth, TheCompilerSeesTheStructuresSixCallsWhereTheyAreMade) {
  truth::program p = zibs_truth();
  ASSERT_FALSE(p.functions.empty());
  std::vector<std::string> rows = test_support::lines_of(tsv_writer::write_truth(p));
  std::set<std::string> row_set(rows.begin(), rows.end());

  // Each call statement of the structure, found in the source in the order it is written.
  auto lines_of_statement = [](const std::string& file, const std::string& statement) {
    std::vector<std::size_t> found;
    std::vector<std::string> lines =
        test_support::lines_of(file_contents(std::string(ZIB_SOURCE_DIR "/") + file));
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == statement) found.push_back(i + 1);
    return found;
  };
  std::vector<std::size_t> upper = lines_of_statement("src/upper.cpp", "  UPPER_ROUTINE();"),
                           lower = lines_of_statement("src/upper.cpp", "  LOWER::LOWER_ROUTINE();"),
                           level2 = lines_of_statement("src/upper.cpp", "  LEVEL2INUPPER();"),
                           in_lower = lines_of_statement("src/lower.cpp", "  LEVEL2INLOWER();"),
                           another = lines_of_statement("src/lower.cpp", "  ANOTHERLEVEL2();");
  ASSERT_EQ(upper.size(), 1u);
  ASSERT_EQ(lower.size(), 1u);
  ASSERT_EQ(level2.size(), 1u);
  ASSERT_EQ(in_lower.size(), 2u);
  ASSERT_EQ(another.size(), 1u);
  const std::string upper_routine = "anonymous_namespace{upper.cpp}::UPPER_ROUTINE";
  for (const std::string& row :
       {"ZIB\t" + upper_routine + "\tupper.cpp\t" + std::to_string(upper[0]),
        upper_routine + "\tLOWER::LOWER_ROUTINE\tupper.cpp\t" + std::to_string(lower[0]),
        upper_routine + "\tanonymous_namespace{upper.cpp}::LEVEL2INUPPER\tupper.cpp\t" +
            std::to_string(level2[0]),
        "LOWER::LOWER_ROUTINE\tLOWER::LEVEL2INLOWER\tlower.cpp\t" + std::to_string(in_lower[0]),
        "LOWER::LOWER_ROUTINE\tLOWER::ANOTHERLEVEL2\tlower.cpp\t" + std::to_string(another[0]),
        "LOWER::ANOTHERLEVEL2\tLOWER::LEVEL2INLOWER\tlower.cpp\t" + std::to_string(in_lower[1])})
    EXPECT_TRUE(row_set.count(row)) << row;
}

// The table the call-graph report judges the generator by is the compiler's: no call between
// the structure's routines is missing from it, and none is there that the code does not make.
TEST(Truth, TheStructureTableIsTheCallsTheCompilerSees) {
  truth::program p = zibs_truth();
  ASSERT_FALSE(p.functions.empty());
  auto routine = [](const std::string& name) { return verdict::routine_of(name); };
  auto is_routine = [](const std::string& name) {
    return std::find(call_structure::routines.begin(), call_structure::routines.end(), name) !=
           call_structure::routines.end();
  };
  std::set<std::pair<std::string, std::string>> compiler, table;
  for (const truth::call& c : p.calls) {
    if (c.kind != truth::call_kind::direct) continue;
    std::string caller = routine(p.functions[c.caller].name), callee = routine(c.callee_name);
    if (is_routine(caller) && is_routine(callee)) compiler.insert({caller, callee});
  }
  for (const call_structure::call& c : call_structure::calls)
    table.insert({std::string(c.caller), std::string(c.callee)});
  EXPECT_EQ(compiler, table);
}

}  // namespace

namespace {

// The call-graph file of one compile of `source` (its language by its extension), GCC's own or
// the plugin's, its lines sorted: the two write the same lines, in the order each reaches them.
std::vector<std::string> callgraph_file(const std::string& source, const std::string& plugin) {
  std::string folder = fs::path(source).parent_path().string() + (plugin.empty() ? "/gcc" : "/plugin");
  fs::create_directories(folder);
  std::string compiler = source.ends_with(".c") ? "gcc" : "g++";
  std::string ci = folder + "/unit.ci";
  std::vector<std::string> command = {compiler, "-O0", "-S", "-w", "-fstack-protector-strong", source, "-o", "/dev/null"};
  if (plugin.empty()) {
    command.insert(command.end(), {"-fcallgraph-info", "-dumpdir", folder + "/", "-dumpbase", "unit"});
  } else {
    command.insert(command.end(), {"-fplugin=" + plugin, "-fplugin-arg-callgraph_truth-out=" + ci});
  }
  test_support::captured run = test_support::run_capturing(command);
  EXPECT_EQ(run.result.exit_status, 0) << run.result.standard_error;
  std::vector<std::string> lines = test_support::lines_of(test_support::file_contents(ci));
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace

// The truth's plugin writes, before any code is generated, the call-graph file GCC writes after:
// calls, calls through pointers and virtual members, a call inlined by force, the resumption of
// an exception left to the caller, a cleanup nothing can throw to, the builtins GCC writes in
// place or calls in the library, the stack protector's check, and C.
// The truth's plugin where this g++ can load it, and a folder of the test's own.
class TruthPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    plugin = truth_compile::plugin_for("g++");
    if (plugin.empty()) GTEST_SKIP() << "no truth plugin for this g++ (built with GCC's plugin headers, gcc-12-plugin-dev)";
    top = test_support::temporary_path(::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(top);
    fs::create_directories(top);
  }
  void TearDown() override {
    if (!top.empty()) fs::remove_all(top);
  }
  std::string plugin, top;
};

TEST_F(TruthPlugin, ItWritesTheCallGraphFileGCCWrites) {
  test_support::write_file(top + "/calls.cc",
                           "#include <cmath>\n#include <string>\n#include <vector>\n"
                           "double rounded(double v) { return std::ceil(v) + (std::signbit(v) ? 1 : 0); }\n"
                           "int filled(unsigned n) { char b[16]; __builtin_memset(b, 0, n); __builtin_memcpy(b, b + 8, n);"
                           " return b[0]; }\n"
                           "struct Shape { virtual ~Shape() = default; virtual int area() const = 0; };\n"
                           "struct Square : Shape { int side = 2; int area() const override { return side * side; } };\n"
                           "__attribute__((always_inline)) inline int twice(int v) { return v + v; }\n"
                           "int helper(int v) { return twice(v) + 1; }\n"
                           "int measure(const Shape& s, int (*f)(int)) { return f(s.area()); }\n"
                           "struct Named { std::string name; std::vector<int> sizes; Named(const char* n) : name(n) {} };\n"
                           "int run() {\n  Square q;\n  Named n(\"box\");\n  std::string label = n.name + \"!\";\n"
                           "  return measure(q, helper) + static_cast<int>(label.size());\n}\n");
  test_support::write_file(top + "/plain.c",
                           "int counted(int v);\nstatic int base(int v) { return v * 3; }\n"
                           "int total(int v) { return base(v) + counted(v); }\n");
  for (const char* source : {"/calls.cc", "/plain.c"}) {
    SCOPED_TRACE(source);
    std::vector<std::string> gcc = callgraph_file(top + source, ""), planned = callgraph_file(top + source, plugin);
    EXPECT_GT(gcc.size(), 4u);
    EXPECT_EQ(planned, gcc);
  }
}

// What the truth reads of GCC's call-graph dump reads the same from the plugin's: the addresses
// each function takes (a callback, a virtual table's members), the functions the compiler made
// (implicit constructors, one dropped as unused) and the virtual and plain indirect calls. The
// EH personality's references aside, which GCC adds as it generates code and no truth names.
TEST_F(TruthPlugin, ItsCallGraphDumpReadsAsGCCsDoes) {
  test_support::write_file(top + "/unit.cc",
                           "#include <string>\n"
                           "struct Shape { virtual ~Shape() = default; virtual int area() const = 0; };\n"
                           "struct Square : Shape { int side = 2; int area() const override { return side * side; } };\n"
                           "struct Unused { std::string s; };\n"
                           "static int twice(int v) { return 2 * v; }\n"
                           "int (*kept)(int) = twice;\n"
                           "int measure(const Shape& s, int (*f)(int)) { return f(s.area()); }\n"
                           "int run() { Square q; std::string label(\"box\"); return measure(q, twice) + label.size(); }\n");
  auto read = [&](const std::vector<std::string>& dumping, const std::string& file) {
    std::vector<std::string> command = {"g++", "-O0", "-S", "-w", top + "/unit.cc", "-o", "/dev/null", "-fplugin=" + plugin,
                                        "-fplugin-arg-callgraph_truth-out=" + top + "/unit.ci", "-dumpdir", top + "/",
                                        "-dumpbase", "unit.cc"};
    command.insert(command.end(), dumping.begin(), dumping.end());
    test_support::captured run = test_support::run_capturing(command);
    EXPECT_EQ(run.result.exit_status, 0) << run.result.standard_error;
    std::ifstream in(file);
    return gcc_ipa_dump::read(in);
  };
  gcc_ipa_dump::contents gcc = read({"-fdump-ipa-cgraph"}, top + "/unit.cc.000i.cgraph");
  gcc_ipa_dump::contents planned = read({"-fplugin-arg-callgraph_truth-dump=" + top + "/plugin.dump"}, top + "/plugin.dump");
  auto taken = [](const gcc_ipa_dump::contents& c) {
    std::set<std::pair<std::string, std::string>> pairs;
    for (const gcc_ipa_dump::reference& r : c.references)
      if (r.to != "__gxx_personality_v0") pairs.insert({r.from, r.to});
    return pairs;
  };
  EXPECT_EQ(taken(planned), taken(gcc));
  EXPECT_TRUE(taken(gcc).count({"_Z3runv", "_ZL5twicei"})) << "the callback handed on";
  // GCC's dump names a function also as it was before its symbol was set; nothing reads those.
  std::vector<std::string> artificial;
  for (const std::string& name : gcc.artificial)
    if (name.find_first_of(" (") == std::string::npos) artificial.push_back(name);
  EXPECT_EQ(planned.artificial, artificial);
  EXPECT_NE(std::find(artificial.begin(), artificial.end(), "_ZN6SquareC2Ev"), artificial.end());
  EXPECT_EQ(planned.indirect, gcc.indirect);
  EXPECT_EQ(gcc.indirect.count("_Z7measureRK5ShapePFiiE"), 1u);
}

// A unit whose call-graph dump will not open is not judged, with that cause: read as empty, its
// addresses taken and virtual calls would have been judged invented.
TEST(Truth, AUnitWhoseDumpCannotBeReadIsNotJudged) {
  std::string top = test_support::temporary_path("truth_dump");
  fs::remove_all(top);
  fs::create_directories(top + "/src");
  test_support::write_file(top + "/src/a.cpp", "int b() { return 1; }\nint a() { return b(); }\n");
  std::vector<compile_database::entry> entries = {
      {top, top + "/src/a.cpp", {"g++", "-c", top + "/src/a.cpp"}}};
  truth_compile::compiled units = truth_compile::compile(entries, top + "/truth", 1);
  ASSERT_EQ(units.units.size(), 1u);
  ASSERT_TRUE(units.units[0].compiled) << units.units[0].errors;
  ASSERT_FALSE(units.units[0].dump.empty());
  fs::remove(units.units[0].dump);
  audit::judging by;
  std::vector<std::string> not_compiled;
  EXPECT_EQ(audit::read_truth(units.units, top + "/src", by, not_compiled).why(), "no unit compiled and was read");
  ASSERT_EQ(not_compiled.size(), 1u);
  EXPECT_NE(not_compiled[0].find("a.cpp: its call-graph file cannot be read: "), std::string::npos) << not_compiled[0];
  auto skipped = by.context.files_not_judged.find("a.cpp");
  ASSERT_NE(skipped, by.context.files_not_judged.end());
  EXPECT_EQ(skipped->second.cause, call_judge::edge_cause::call_graph_unreadable);
  fs::remove_all(top);
}
