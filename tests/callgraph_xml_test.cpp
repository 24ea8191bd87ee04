/*
 * Reads a fixture directory of generated XML into functions and settings, and checks both against
 * literal values. A read returns a result whose why() is empty on success, so each successful read
 * is checked for that before its value is used. The last test shows the failure side: a message
 * naming the file that could not be read, and a value that is empty but can still be looked at.
 */
#include "readers/callgraph_xml.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

TEST(CallgraphXml, ReadsEachFunctionOnceWithTheCallsItRecorded) {
  step::result<callgraph_xml::functions> read = callgraph_xml::read_directory(ZIB_CALLGRAPH_FIXTURE "/xml");
  ASSERT_EQ(read.why(), "");
  const callgraph_xml::functions& f = *read;
  std::map<std::string, callgraph_xml::function> by_name;
  // Indexing by qualified name would hide a function listed twice, since the later one overwrites
  // the earlier; hence the size check on the list itself.
  for (const auto& function : f.list) by_name[function.qualified_name] = function;
  // LOWER_ROUTINE is listed in its namespace and its file, under one id.
  ASSERT_EQ(f.list.size(), 6u);

  // A name that was not read gives a default function here, so the expectations below fail instead
  // of crashing. Map references also stay valid when later lookups insert.
  const callgraph_xml::function& zib = by_name["ZIB"];
  EXPECT_EQ(zib.name, "ZIB");
  // Its reference to a variable is not a call.
  EXPECT_EQ(zib.references, (std::vector<std::string>{"anonymous_namespace{upper.cpp}::UPPER_ROUTINE"}));
  EXPECT_EQ(zib.file, "/src/upper.cpp");
  EXPECT_EQ(zib.line, 26);

  const callgraph_xml::function& lower = by_name["LOWER::LOWER_ROUTINE"];
  EXPECT_EQ(lower.name, "LOWER_ROUTINE");
  EXPECT_EQ(lower.page, "namespaceLOWER.html#aa7a96e62eb79661705b5cfdf990eadd7");
  EXPECT_EQ(lower.references,
            (std::vector<std::string>{"LOWER::LEVEL2INLOWER", "LOWER::ANOTHERLEVEL2"}));
  EXPECT_EQ(lower.referenced_by,
            (std::vector<std::string>{"anonymous_namespace{upper.cpp}::UPPER_ROUTINE"}));
  EXPECT_EQ(by_name["anonymous_namespace{upper.cpp}::LEVEL2INUPPER"].line, 20);
}

TEST(CallgraphXml, ReadsTheSettingsTheGeneratorRanWith) {
  step::result<callgraph_xml::settings> s = callgraph_xml::read_settings(ZIB_CALLGRAPH_FIXTURE "/xml");
  ASSERT_EQ(s.why(), "");
  // A setting holds a list even when it has one value, and the whole map is compared, so an extra
  // setting fails too.
  EXPECT_EQ(s->values, (std::map<std::string, std::vector<std::string>>{
                          {"DOT_IMAGE_FORMAT", {"png"}},
                          {"EXTRACT_ALL", {"YES"}},
                          {"FILE_PATTERNS", {"*.h", "*.cpp"}}}));
}

TEST(CallgraphXml, OutputThatIsNotThereIsAnError) {
  step::result<callgraph_xml::functions> f = callgraph_xml::read_directory("/nonexistent/xml");
  EXPECT_FALSE(f);
  EXPECT_EQ(f.why(), "cannot read /nonexistent/xml/index.xml: did the generator run?");
  EXPECT_TRUE(f->list.empty());
  EXPECT_EQ(callgraph_xml::read_settings("/nonexistent/xml").why(),
            "cannot read /nonexistent/xml/Doxyfile.xml");
}

}  // namespace
