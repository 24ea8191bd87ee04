// The judge of every call the generator drew: each edge of each of its call and caller graphs,
// and each true call, held against the compiler's call graph. Knows the graphs, the XML and the
// truth only as data.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/truth.h"
#include "readers/callgraph_xml.h"
#include "readers/dot_graph.h"

namespace call_judge {

enum class edge_verdict {
  drawn,       // a true call, drawn
  missed,      // a true call, left out of the graph of its kind that was drawn for it
  no_graph,    // a true call whose caller (call graphs) or callee (caller graphs) got no such graph
  reference,   // drawn; the code takes the callee's address there but does not call it
  invented,    // drawn; the code neither calls the callee there nor takes its address, or an
               // end of it is no function of the code at all
  not_judged,  // drawn; an end of it is a function the compiler did not emit or was not given,
               // or the only code that names the callee is code the preprocessor leaves out
};
inline constexpr std::array<edge_verdict, 6> verdicts = {
    edge_verdict::drawn,     edge_verdict::missed,   edge_verdict::no_graph,
    edge_verdict::reference, edge_verdict::invented, edge_verdict::not_judged};

// "drawn", "missed", "no-graph", "reference", "invented", "not-judged".
const char* name_of(edge_verdict v);
// The verdict of that name; false where no verdict has it.
bool verdict_named(std::string_view name, edge_verdict& v);

// What the judge can tell of why an edge is not drawn as a true call: what the advice and the
// reduction act on, and the page groups by. Its text in one table (text_of).
enum class edge_cause : unsigned char {
  none,  // a true call drawn
  // An end that is no function, or no such call.
  no_function,               // a macro's call read as a function's definition
  overload,                  // an overload taken for another
  other_scope,               // a function of the same name in another scope taken for it
  self_call,                 // a function drawn calling itself
  local_class_call,          // a local class's member's call, drawn as the enclosing function's
  local_class_definition,    // a local class's member's definition, read as a call
  name_read_as_call,         // a variable, member, parameter or macro of the callee's name
  no_line_names_it,
  pure_virtual,              // a pure virtual member, not called through a pointer there
  deleted,                   // a deleted function, never called
  variable,                  // a variable taken for a function
  address_taken,             // an address taken, not a call
  // A true call left out.
  not_written_by_name,       // an operator, a conversion, a constructor, a destructor, a macro
  written_not_seen,
  merged_definitions,        // one function per platform file, documented as one
  caller_not_documented,
  callee_not_documented,
  caller_got_no_graph,
  callee_got_no_graph,
  friend_in_class,
  graph_limit,               // the graph's own node marked as cut by DOT_GRAPH_MAX_NODES or its depth
  bodies_merged,             // bodies a macro writes merged into one node
  generator_preprocessor,    // an #if on a macro the build defines and the generator does not
  after_raw_string,          // where the generator stops reading a file
  after_digit_separator,
  shared_name,               // a file whose name the generator gives another file too
  // An end the compiler has no function for.
  preprocessor,              // code the preprocessor leaves out
  never_emitted,
  declared_nowhere,
  defined_apart,             // defined in a file the generator is not given
  unread_file,               // in a file no compiled unit reads
  not_compiled_by_any_entry,
  did_not_compile,
  call_graph_unreadable,
  unmatched_node,            // a node whose link names no member of the generator's XML
};

// The cause as every table, the terminal and the page say it; "" for none.
const char* text_of(edge_cause c);

// The cause whose text is `text`; none where no cause has it.
edge_cause cause_named(std::string_view text);

// The cause's short key, for the command line and folders' names: "overload"; "" for none.
const char* key_of(edge_cause c);
// The cause of key `key`; none where no cause has it.
edge_cause cause_keyed(std::string_view key);

struct edge {
  dot_graph::graph_kind graph;
  // The functions' names, with the parameters where two functions share a name.
  std::string caller, callee;
  edge_verdict verdict;
  // Where the code makes the call (missed, no-graph), a line of the caller's body that names
  // the callee, which the generator may have taken for a call (reference, invented), or where
  // the end that is not judged is ("src/x.cpp:12"); empty where none.
  std::string where;
  edge_cause cause = edge_cause::none;
  // Where the compiler makes the call (drawn, missed, no-graph) or the code takes the address
  // (reference), relative to the source root: "x.cpp:12"; empty where there is none.
  std::string call_site = "";
  // The true calls it stands for: for a drawn edge, those between its ends' definitions (two
  // where one end stands for definitions in two files); one for a missed or no-graph one.
  std::size_t true_calls = 0;
};

// Per kind of graph: the functions the compiler sees under the root, how many of them got a
// graph of that kind, and the edges of each verdict.
struct counts {
  std::size_t functions = 0, graphs = 0;
  std::map<edge_verdict, std::size_t> edges;
};

struct judgement {
  std::vector<edge> edges;  // sorted by graph kind, caller, callee
  counts call, caller;
  // Functions the generator documents once for definitions in two files (one per platform).
  std::vector<std::string> merged;
  // Functions it documents twice, as its declaration's and its definition's member.
  std::vector<std::string> twice;
  // Functions it documents again in a file no unit compiles (a library's amalgamated copy),
  // taken for the compiled one of their name and body: "f (copy.cpp:3): the function of f.cpp:3".
  std::vector<std::string> copies;
  // What it drew that the compiler has no function for, and why: not emitted, not compiled, or
  // no function of the code at all.
  std::vector<std::string> unmatched;
  // The drawn edges taken as virtual calls, by the truth's functions: caller, callee.
  std::vector<std::pair<std::size_t, std::size_t>> virtual_calls;
  // Documented functions whose head a macro writes (TEST(Suite, Name) { ... }), matched to the
  // compiler's function that holds their body: "TEST (file:line): Suite_Name_Test::TestBody".
  std::vector<std::string> macro_written;
  // The macros whose calls it took for functions' definitions, by name, sorted: those none of
  // whose nodes is a function a macro writes.
  std::vector<std::string> macros_read_as_functions;
  // The page the generator documents each function on, by the names the edges give it.
  std::map<std::string, std::string> pages;
  // The functions it documents from a declaration alone, with no body: each one's name, where it
  // is declared, and the files (shown) the compiler defines it in, where it does.
  struct declaration {
    std::string name, where;
    std::vector<std::string> defined_in;
    bool on_page = true;  // false where it is documented on no page written: its file undocumented
  };
  std::vector<declaration> declarations;
  // What the audit's check of its own verdicts found (model/self_check): each invariant broken,
  // with the edges it concerns ("call graph: caller -> callee"), which are kept out of `edges`
  // and the counts. Empty where every invariant holds.
  struct fault {
    std::string broken;
    std::vector<std::string> edges;
    std::vector<std::string> said;  // per edge, where there is more to say: "missed, invented"
  };
  std::vector<fault> faults;
  // What a true graph draws. For each documented function, the one that stands for its
  // definitions on every graph (the first documented with a body); `functions.size()` where it
  // stands for none the compiler emitted.
  std::vector<std::size_t> stands_for;
  // The true calls between the functions that stand for others, each pair once, by caller and
  // then the place the code first makes it: the direct calls, and the drawn edges taken as
  // virtual calls.
  struct documented_call {
    std::size_t caller, callee;  // indices into `functions`
    std::string site;            // "x.cpp:12"; empty where there is none
  };
  std::vector<documented_call> documented_calls;
  // The macros tested by the #if groups its preprocessor left out where the compiler's kept them
  // (a macro the build defines, which the generator is not told): by name, sorted.
  std::vector<std::string> macros_the_build_defines;
};

// What the judge reads besides the graphs.
struct context {
  std::string source_root;
  // The sources under the root by their shown path ("upper.cpp"), each as its lines, for
  // naming the lines the generator may have read as calls.
  std::map<std::string, std::vector<std::string>> sources;
  // Files under the root the truth has nothing of, by shown path, with why: the cause, and what
  // to say of the file ("did not compile (x.cpp:3: error: ...)").
  struct file_not_judged {
    edge_cause cause;
    std::string detail;
  };
  std::map<std::string, file_not_judged> files_not_judged;
  // Functions the compiler defines in files the generator is not given (a Doxyfile's input
  // leaves them out), by name, with the file: a declaration the generator documents of one of
  // them is not judged for that reason.
  std::map<std::string, std::string> defined_apart;
};

// What else the generator's output says, besides the functions it documents.
struct reading {
  std::vector<std::string> macros;  // the names of the macros it documents, whose calls it may
                                    // read as functions
  // The names it wrote for two or more files, whose functions cannot be told apart, with those
  // files' shown paths.
  std::map<std::string, std::vector<std::string>> shared_names;
  // The friends it documents defined in their class, which it gives no graph.
  std::vector<callgraph_xml::function> friends;
  // The files it read, documented or not.
  std::vector<std::string> files = {};
};

// `functions`: the functions the generator documents (those with a page).
judgement judge(const std::vector<dot_graph::graph>& graphs,
                const std::vector<callgraph_xml::function>& functions, const truth::program& truth,
                const context& with, const reading& also = {});



}  // namespace call_judge
