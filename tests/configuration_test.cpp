/*
 * Turns the text of a configuration file into setting maps, each built from a common base or from
 * a configuration defined earlier, and checks the result line by line. Small inline texts fix the
 * grammar and its errors, then the shipped file is held to the same rules and to the variants it
 * must contain. The last test compares the settings asked for with those a generator reports it
 * used.
 */
#include "readers/configuration.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace {

using configuration::setting_map;

// Every configuration starts from these two settings and may neither change nor remove them, which
// the faulty cases for HAVE_DOT and INPUT rely on.
const setting_map base = {{"HAVE_DOT", "YES"}, {"INPUT", "/src"}};

TEST(Configuration, ResolvesEachLineOnTopOfTheOneItStartsFrom) {
  // A name in the first column begins a configuration, and an indented line continues the one
  // above it. The second field is the starting point, where - means the base alone.
  step::result<std::vector<configuration::configuration>> r = configuration::read(
      "# a comment\n"
      "defaults  -\n"
      "\n"
      "full      defaults  EXTRACT_ALL=YES   # the rest of a line is a comment too\n"
      "          FILE_PATTERNS=*.h,*.cpp\n"
      "less      full  -EXTRACT_ALL SHOW_FILES=NO\n"
      "least     defaults  least-of EXTRACT_ALL=YES\n"
      "          SOURCE_BROWSER=YES\n",
      base);
  ASSERT_EQ(r.why(), "");
  ASSERT_EQ(r->size(), 4u);
  EXPECT_EQ((*r)[0].settings, base);
  setting_map full = base;
  full["EXTRACT_ALL"] = "YES";
  full["FILE_PATTERNS"] = "*.h,*.cpp";
  EXPECT_EQ((*r)[1].settings, full);
  // The changes are kept as written but without the comment, with the continuation line joined on
  // by a single space.
  EXPECT_EQ((*r)[1].changes, "EXTRACT_ALL=YES FILE_PATTERNS=*.h,*.cpp");
  setting_map less = full;
  // A leading minus removes the setting from the map; it does not store NO, so the generator's
  // default applies.
  less.erase("EXTRACT_ALL");
  less["SHOW_FILES"] = "NO";
  EXPECT_EQ((*r)[2].settings, less);
  EXPECT_EQ((*r)[2].from, "full");
  // After least-of, settings become candidates in the order written, across continuation lines,
  // and the resolved settings stay those of the starting point.
  EXPECT_EQ((*r)[3].settings, base);
  EXPECT_EQ((*r)[3].candidates,
            (std::vector<std::pair<std::string, std::string>>{{"EXTRACT_ALL", "YES"},
                                                              {"SOURCE_BROWSER", "YES"}}));
}

TEST(Configuration, AFaultyFileNamesItsLineAndGivesNoConfigurations) {
  struct faulty {
    const char* text;
    const char* error;
  } cases[] = {
      {"a -\nb missing X=1\n", "2: b starts from missing, which is no configuration defined above it"},
      {"this is garbage\n", "1: not a configuration (NAME FROM SETTING=VALUE...): this is garbage"},
      {"\x01\xfe\xff -\n", "1: not a plain name: \\x01\\xfe\\xff (letters, digits and + - = _ . only)"},
      {"a -\na - X=1\n", "2: configuration a is named twice"},
      {"a - lowercase=1\n", "1: not SETTING=VALUE or -SETTING: lowercase=1"},
      {"a - HAVE_DOT=NO\n", "1: HAVE_DOT belongs to the common base"},
      {"a - -INPUT\n", "1: INPUT belongs to the common base"},
      {"a\n", "1: a configuration needs a name and the one it starts from: a"},
      {"s - least-of\n", "1: least-of names no candidate settings"},
      {"s - least-of X=1\nt s\n", "2: t cannot start from s, whose settings the runs find"},
      {"# nothing\n", "0: no configurations"},
  };
  // Each message begins with the line at fault, counted from 1; a text with no configuration at
  // all has no such line and reports 0. One bad line discards the good ones before it.
  for (const faulty& c : cases) {
    SCOPED_TRACE(c.text);
    step::result<std::vector<configuration::configuration>> r = configuration::read(c.text, base);
    EXPECT_EQ(r.why(), c.error);
    EXPECT_TRUE(r->empty());
  }
}

// The shipped matrix: every configuration the experiment is about is there and reads.
TEST(Configuration, TheShippedFileHoldsTheWholeMatrix) {
  // If the file cannot be opened the text stays empty, and the check on why() below stops the
  // test.
  std::ifstream in(ZIB_CALLGRAPH_CONFIGURATIONS);
  std::ostringstream text;
  text << in.rdbuf();
  step::result<std::vector<configuration::configuration>> r = configuration::read(text.str(), base);
  ASSERT_EQ(r.why(), "");
  // These pointers refer to elements of r, so the vector must not change while they are in use.
  std::map<std::string, const configuration::configuration*> by_name;
  for (const auto& c : *r) by_name[c.name] = &c;

  const char* from_full_at_default[] = {"EXTRACT_ALL", "EXTRACT_STATIC", "EXTRACT_ANON_NSPACES",
                                        "EXTRACT_PRIVATE", "SOURCE_BROWSER", "REFERENCES_RELATION",
                                        "REFERENCED_BY_RELATION"};
  // Looking up an absent name would insert a null pointer, so presence is asserted before each
  // dereference.
  ASSERT_TRUE(by_name.count("defaults") && by_name.count("full"));
  EXPECT_EQ(by_name["defaults"]->settings, base);
  const setting_map& full = by_name["full"]->settings;
  for (const char* setting : from_full_at_default) {
    SCOPED_TRACE(setting);
    EXPECT_EQ(full.at(setting), "YES");
    std::string name = std::string("full-") + setting;
    ASSERT_TRUE(by_name.count(name));
    // The variant must equal full in everything but the one setting, so a second difference
    // creeping into the file fails here.
    setting_map expected = full;
    expected.erase(setting);
    EXPECT_EQ(by_name[name]->settings, expected);
  }
  // These variants are found by their starting point and value, not by name, so renaming one in
  // the file does not break the test.
  std::pair<const char*, const char*> from_full_set[] = {
      {"HIDE_UNDOC_MEMBERS", "YES"}, {"SHOW_FILES", "NO"}, {"MAX_DOT_GRAPH_DEPTH", "1"},
      {"DOT_GRAPH_MAX_NODES", "3"},  {"CLANG_ASSISTED_PARSING", "YES"}};
  for (const auto& [setting, value] : from_full_set) {
    SCOPED_TRACE(setting);
    bool found = false;
    for (const auto& c : *r)
      if (c.from == "full" && c.settings.count(setting) && c.settings.at(setting) == value)
        found = true;
    EXPECT_TRUE(found);
  }
  for (const char* setting : {"EXTRACT_ALL", "EXTRACT_ANON_NSPACES", "EXTRACT_STATIC",
                              "SOURCE_BROWSER"}) {
    SCOPED_TRACE(setting);
    std::string name = std::string("defaults+") + setting;
    ASSERT_TRUE(by_name.count(name));
    // The opposite direction: the base with just one setting switched on.
    setting_map expected = base;
    expected[setting] = "YES";
    EXPECT_EQ(by_name[name]->settings, expected);
  }
  ASSERT_TRUE(by_name.count("least"));
  EXPECT_EQ(by_name["least"]->candidates.size(), 4u);
}

TEST(Configuration, ASettingTheGeneratorDidNotTakeIsFound) {
  // The generator reports lists while a configuration holds one string, so values are compared
  // joined by commas: *.h and *.cpp match "*.h,*.cpp".
  std::map<std::string, std::vector<std::string>> used = {
      {"EXTRACT_ALL", {"YES"}}, {"FILE_PATTERNS", {"*.h", "*.cpp"}}, {"DOT_IMAGE_FORMAT", {"png"}}};
  struct taken_case {
    setting_map asked;
    const char* setting;
    const char* why;
  } cases[] = {
      {{{"EXTRACT_ALL", "YES"}, {"FILE_PATTERNS", "*.h,*.cpp"}}, "", ""},
      {{{"CLANG_ASSISTED_PARSING", "YES"}}, "CLANG_ASSISTED_PARSING",
       "the generator does not know CLANG_ASSISTED_PARSING"},
      {{{"DOT_IMAGE_FORMAT", "sgv"}}, "DOT_IMAGE_FORMAT",
       "the generator ran with DOT_IMAGE_FORMAT = png, not sgv"},
      {{{"FILE_PATTERNS", "*.h"}}, "FILE_PATTERNS",
       "the generator ran with FILE_PATTERNS = *.h,*.cpp, not *.h"},
      // An empty list is the generator's own (ABBREVIATE_BRIEF =), whatever it fills in.
      {{{"FILE_PATTERNS", ""}}, "", ""},
  };
  for (const taken_case& c : cases) {
    SCOPED_TRACE(c.setting);
    // An empty setting and reason mean that everything asked for was taken. Settings the generator
    // used but nobody asked for, such as DOT_IMAGE_FORMAT in the first case, are no refusal.
    configuration::refusal r = configuration::setting_not_taken(c.asked, used);
    EXPECT_EQ(r.setting, c.setting);
    EXPECT_EQ(r.why, c.why);
  }
}

}  // namespace
