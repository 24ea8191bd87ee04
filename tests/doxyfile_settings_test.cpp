/*
 * Checks how Doxyfile text becomes a map from setting names to lists of values, plus the order of
 * the names, and how a value is quoted for writing back. Text that does not parse is reported
 * through why(), starting with the line's number.
 */
#include "readers/doxyfile_settings.h"

#include <gtest/gtest.h>

namespace {

// As `doxygen -x` prints a configuration: aligned, lists continued with a backslash, values
// with blanks quoted; and as users write one, with += and a second assignment.
TEST(DoxyfileSettings, ReadsValuesAsTheGeneratorDoes) {
  step::result<doxyfile_settings::doxyfile> read = doxyfile_settings::read(
      "# Difference with default Doxyfile 1.9.4\n"
      "PROJECT_NAME           = \"My Proj\"\n"
      "INPUT                  = src \\\n"
      "                         /root\n"
      "PREDEFINED             = \"A(x,y)=x\" \\\n"
      "                         B=1\n"
      "PREDEFINED            += \"Q=\\\"quoted\\\"\"\n"
      "EXTRACT_ALL = NO\n"
      "EXTRACT_ALL = YES\n"
      "EMPTY =\n");
  ASSERT_EQ(read.why(), "");
  doxyfile_settings::doxyfile& r = *read;
  EXPECT_EQ(r.settings["PROJECT_NAME"], (std::vector<std::string>{"My Proj"}));
  EXPECT_EQ(r.settings["INPUT"], (std::vector<std::string>{"src", "/root"}));
  // The += line adds a third value to the two before it. Quotes around a value go, while an
  // escaped quote inside stays as a plain one.
  EXPECT_EQ(r.settings["PREDEFINED"],
            (std::vector<std::string>{"A(x,y)=x", "B=1", "Q=\"quoted\""}));
  // A second plain assignment replaces the first, so NO is gone.
  EXPECT_EQ(r.settings["EXTRACT_ALL"], (std::vector<std::string>{"YES"}));
  EXPECT_TRUE(r.settings["EMPTY"].empty());
  // A name assigned twice is listed once, at its first place. EMPTY here shows that the setting
  // was recorded, since looking it up in the map would give an empty list anyway.
  EXPECT_EQ(r.order, (std::vector<std::string>{"PROJECT_NAME", "INPUT", "PREDEFINED",
                                               "EXTRACT_ALL", "EMPTY"}));
  EXPECT_EQ(doxyfile_settings::first(r.settings, "MISSING", "NO"), "NO");
}

TEST(DoxyfileSettings, ALineThatIsNoSettingIsAnErrorWithItsNumber) {
  EXPECT_EQ(doxyfile_settings::read("A = 1\njust words\n").why(), "2: no NAME = VALUE");
  EXPECT_EQ(doxyfile_settings::read("lower = 1\n").why(), "1: not a setting's name: lower");
  EXPECT_EQ(doxyfile_settings::read("INPUT = \"open\n").why(), "1: INPUT: a quote is not closed");
}

TEST(DoxyfileSettings, AValueIsQuotedWhereItMustBe) {
  EXPECT_EQ(doxyfile_settings::quoted("YES"), "YES");
  EXPECT_EQ(doxyfile_settings::quoted("/a b/c"), "\"/a b/c\"");
  EXPECT_EQ(doxyfile_settings::quoted("M(x)=\"s\""), "\"M(x)=\\\"s\\\"\"");
  EXPECT_EQ(doxyfile_settings::quoted(""), "\"\"");
}

}  // namespace
