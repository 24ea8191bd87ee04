/*
 * Checks how a tool's call graph is judged against a known truth. A fixture holds a small
 * program's functions, calls and references; each test builds the edges a tool might draw, has
 * them judged, then looks up single verdicts by the printed names and compares the totals. One
 * test matches by bare names as a source reader gives them, the other by names with files and a
 * set of executed lines. A table of spellings covers the normal form of names by itself.
 */
#include "model/name_judge.h"

#include <gtest/gtest.h>

namespace {

using name_judge::verdict;

// main calls geo::area(int, int) (not the one-parameter overload), open (defined once per
// platform file), lib::v2::version (in an inline namespace), fire and printf, and hands react's
// address on; fire calls through a pointer; a_user calls its own file's helper, which b.cpp also
// has, with internal linkage.
struct judge_fixture {
  truth::program truth;
  judge_fixture() {
    auto function = [](const char* name, const char* parameters, const char* file, int line) {
      return truth::function{name, name, parameters, file, line, 1};
    };
    // Calls and references below name functions by their position here, from 0 for main to 10 for
    // a_user, so a function inserted anywhere but at the end shifts those numbers.
    truth.functions = {function("main", "()", "src/m.cpp", 1),
                       function("geo::area", "(int)", "src/m.cpp", 5),
                       function("geo::area", "(int, int)", "src/m.cpp", 6),
                       function("anonymous_namespace{a.cpp}::helper", "()", "src/a.cpp", 1),
                       function("anonymous_namespace{b.cpp}::helper", "()", "src/b.cpp", 1),
                       function("open", "()", "src/p_posix.cpp", 1),
                       function("open", "()", "src/p_win32.cpp", 1),
                       function("react", "()", "src/m.cpp", 9),
                       function("fire", "()", "src/m.cpp", 10),
                       function("lib::v2::version", "()", "src/m.cpp", 12),
                       function("a_user", "()", "src/a.cpp", 5)};
    using truth::call_kind;
    // After the kind come the caller's and the callee's positions: 0, 2 is main calling
    // geo::area(int, int). In the printf and indirect entries the callee's 0 is a filler and does
    // not mean main.
    truth.calls = {{call_kind::direct, 0, 2, "geo::area", "src/m.cpp", 2},
                   {call_kind::direct, 0, 5, "open", "src/m.cpp", 3},
                   {call_kind::direct, 0, 6, "open", "src/m.cpp", 3},
                   {call_kind::direct, 0, 8, "fire", "src/m.cpp", 3},
                   {call_kind::direct, 0, 9, "lib::v2::version", "src/m.cpp", 4},
                   {call_kind::outside, 0, 0, "printf", "src/m.cpp", 4},
                   {call_kind::direct, 10, 3, "anonymous_namespace{a.cpp}::helper", "src/a.cpp", 6},
                   {call_kind::indirect, 8, 0, "", "src/m.cpp", 11}};
    // main names react without calling it, so an edge from main to react is judged a reference,
    // neither drawn nor invented.
    truth.references = {{0, 7}};
  }
};

named_graph::edge edge(const std::string& caller, const std::string& callee,
                       const std::string& site_file = "", int site_line = 0,
                       const std::string& unit = "") {
  named_graph::edge e;
  e.caller.name = caller;
  e.callee.name = callee;
  e.site_file = site_file;
  e.site_line = site_line;
  e.unit = unit;
  return e;
}

// Functions are looked up as the judgement prints them: by name alone where that is unique, with
// parameters where overloads share it, as in geo::area(int, int), and with the file too where even
// those agree, as for the two opens.
verdict of(const name_judge::judgement& j, const std::string& caller, const std::string& callee) {
  for (const name_judge::edge& e : j.edges)
    if (e.graph == name_judge::graph_kind::call && e.caller == caller && e.callee == callee)
      return e.result;
  // The failure is already recorded here; the value returned only lets the remaining expectations
  // run.
  ADD_FAILURE() << "no edge " << caller << " -> " << callee;
  return verdict::outside;
}

TEST(NameJudge, ComparableNames) {
  struct name_case {
    const char* given;
    const char* comparable;
  };
  // Parameters, template arguments, a return type and a trailing const go, and a lambda's body
  // counts as the function around it. The parentheses of operator() and the type in operator bool
  // belong to the name and stay. Both spellings of an anonymous namespace meet in one form that
  // holds no file, so the two helpers cannot be told apart by it.
  for (const name_case& c : std::vector<name_case>{
           {"LOWER::LOWER_ROUTINE()", "LOWER::LOWER_ROUTINE"},
           {"(anonymous namespace)::UPPER_ROUTINE()", "anonymous_namespace::UPPER_ROUTINE"},
           {"anonymous_namespace{upper.cpp}::UPPER_ROUTINE", "anonymous_namespace::UPPER_ROUTINE"},
           {"std::basic_string_view<char, std::char_traits<char> >::size() const",
            "std::basic_string_view::size"},
           {"void set_text<4ul>(char (&) [4ul], char const*)", "set_text"},
           {"S::operator()(int) const", "S::operator()"},
           {"S::operator()", "S::operator()"},
           {"run()::{lambda()#1}::operator()() const", "run"},
           {"run()::(anonymous class)::operator()", "run"},
           {"std::integral_constant<bool, true>::operator bool", "std::integral_constant::operator bool"},
           {"distance(operator\"\" _km)", "distance"},
           {"platform::install_event_handling(void (*)(platform::console_event))",
            "platform::install_event_handling"},
       })
    EXPECT_EQ(name_judge::comparable(c.given), c.comparable) << c.given;
}

TEST(NameJudge, AToolThatReadsTheSourcesByName) {
  judge_fixture f;
  named_graph::graph g;
  // The names come without parameters and partly without scopes. The helper edge carries its unit,
  // a.cpp, which points to that file's helper and not b.cpp's. No edge leads to fire, so that call
  // must come out as missed.
  g.call = {edge("main", "area", "/top/src/m.cpp", 2),  // cscope's: with the call's place
            edge("main", "open"),
            edge("main", "react"),
            edge("main", "printf"),
            edge("main", "sizeof"),
            edge("main", "lib::version"),
            edge("a_user", "helper", "", 0, "/top/src/a.cpp"),
            edge("fire", "react"),
            edge("std::sort", "main")};
  // Counted again, this edge would raise the drawn total above the 5 expected below.
  g.call.push_back(edge("main", "open"));  // twice is once
  named_graph::edge in_header = edge("main", "area");
  // The names match a true call, but the caller sits in a system header, so the edge counts as
  // outside.
  in_header.caller.file = "/usr/include/x.h";
  g.call.push_back(in_header);
  name_judge::judgement j = name_judge::judge(g, f.truth, {"/top/src", "/", false, {}, false});
  EXPECT_EQ(of(j, "main", "geo::area(int, int)"), verdict::drawn);
  // Both platforms' open, by one name.
  EXPECT_EQ(of(j, "main", "open() [src/p_posix.cpp]"), verdict::drawn);
  EXPECT_EQ(of(j, "main", "open() [src/p_win32.cpp]"), verdict::drawn);
  EXPECT_EQ(of(j, "main", "react"), verdict::reference);
  EXPECT_EQ(of(j, "main", "sizeof"), verdict::invented);
  EXPECT_EQ(of(j, "main", "lib::v2::version"), verdict::drawn);
  EXPECT_EQ(of(j, "a_user", "anonymous_namespace{a.cpp}::helper"), verdict::drawn);
  // The truth has only an indirect call in fire, with no callee known, so an edge to react is put
  // down to the pointer instead of being called invented.
  EXPECT_EQ(of(j, "fire", "react"), verdict::through_pointer);
  EXPECT_EQ(of(j, "main", "fire"), verdict::missed);
  EXPECT_EQ(j.call.drawn, 5u);  // area, both opens, version, helper
  EXPECT_EQ(j.call.missed, 1u);
  EXPECT_EQ(j.call.reference, 1u);
  EXPECT_EQ(j.call.invented, 1u);
  EXPECT_EQ(j.call.through_pointer, 1u);
  EXPECT_EQ(j.call.outside, 3u);  // printf, std::sort's call and the header's
  EXPECT_FALSE(j.has_caller_graph);
  EXPECT_EQ(j.caller.drawn + j.caller.missed, 0u);

  // Cut down to the functions of one file.
  name_judge::judgement a = name_judge::restricted(
      j, [&](std::size_t fn) { return f.truth.functions[fn].file == "src/a.cpp"; });
  // Of all the edges only the one from a_user to helper has its functions in src/a.cpp; those from
  // main and fire drop out.
  EXPECT_EQ(a.call.drawn, 1u);
  EXPECT_EQ(a.edges.size(), 1u);
}

TEST(NameJudge, ADynamicToolCountsOnlyTheCallsTheRunMade) {
  judge_fixture f;
  named_graph::graph g;
  named_graph::edge area = edge("main()", "geo::area(int, int)", "/top/src/m.cpp", 2);
  area.caller.file = area.callee.file = "/top/src/m.cpp";
  named_graph::edge open = edge("main()", "open()", "/top/src/m.cpp", 3);
  // The callee's file settles which open ran, so this edge, unlike the bare name in the test
  // above, leaves the Windows one undrawn.
  open.callee.file = "/top/src/p_posix.cpp";
  named_graph::edge library = edge("main()", "puts", "/top/src/m.cpp", 4);
  g.call = {area, open, library};
  name_judge::context with{"/top", "/", true, {}, true};
  for (int line : {1, 2, 3, 4}) with.executed.insert({"/top/src/m.cpp", line});
  for (int line : {10, 11}) with.executed.insert({"/top/src/m.cpp", line});
  with.executed.insert({"/top/src/p_posix.cpp", 1});
  name_judge::judgement j = name_judge::judge(g, f.truth, with);
  EXPECT_EQ(of(j, "main", "geo::area(int, int)"), verdict::drawn);
  EXPECT_EQ(of(j, "main", "open() [src/p_posix.cpp]"), verdict::drawn);
  EXPECT_EQ(of(j, "main", "open() [src/p_win32.cpp]"), verdict::not_executed);
  EXPECT_EQ(of(j, "main", "fire"), verdict::missed);             // made, not shown
  EXPECT_EQ(of(j, "main", "lib::v2::version"), verdict::not_executed);  // its line ran, it did not
  EXPECT_EQ(of(j, "a_user", "anonymous_namespace{a.cpp}::helper"), verdict::not_executed);
  EXPECT_EQ(j.call.drawn, 2u);
  EXPECT_EQ(j.call.missed, 1u);
  EXPECT_EQ(j.call.not_executed, 3u);  // version, helper and the Windows open
  EXPECT_EQ(j.call.invented, 0u);
  // The call to puts, which the truth does not list, is counted here and not as invented.
  EXPECT_EQ(j.call.outside, 1u);
}

}  // namespace
