// Reader of the generator's XML output: the functions it documents and the calls it recorded
// between them (its references and referenced-by lists), which its graphs should agree with.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/step.h"

namespace callgraph_xml {

struct function {
  std::string name;            // as declared: "LOWER_ROUTINE"
  std::string qualified_name;  // with its scopes: "LOWER::LOWER_ROUTINE"
  std::string arguments;       // its parameter list as declared: "(std::string_view text)"
  std::string page;            // the page that documents it: "namespaceLOWER.html#a49ef..."
  std::string file;            // where its body is, as the generator gives it; else its declaration
  int line = 0;                // the first line of its body; else its declaration's line
  int body_end = 0;            // the last line of its body; 0 where it has none
  bool body_ended = true;      // false where the generator could not end its body (bodyend -1)
  int declaration_line = 0;    // the line its head is on, where it is written
  bool has_body = false;
  // False for a member the generator documents on no page it wrote (a definition in a file it
  // does not document, whose declaration it documents elsewhere), though its graphs link to it.
  bool page_written = true;
  bool described = false;      // it carries a documentation comment, brief or detailed
  std::string virtuality;      // "non-virtual", "virtual" or "pure-virtual"
  std::vector<std::string> references;     // qualified names of the functions it calls
  std::vector<std::string> referenced_by;  // qualified names of the functions that call it
};

struct functions {
  std::vector<function> list;  // one entry per documented function, in id order
  std::vector<std::string> macros;  // the names of the macros it documents
  std::vector<function> friends;    // the friends it documents defined in their class
  std::vector<std::string> files;   // every file it read, documented or not, as it names them
};

// Reads index.xml and the compound files it lists from `xml_directory`. A function listed in
// several compounds (its file and its namespace) is one entry. Its page is named with the
// generator's HTML_FILE_EXTENSION, `extension`. An index or compound that cannot be read is an
// error.
step::result<functions> read_directory(const std::string& xml_directory, const std::string& extension = ".html");

// The settings the generator ran with, as it lists them in Doxyfile.xml: every option it knows,
// with its value or, for a list, its items.
struct settings {
  std::map<std::string, std::vector<std::string>> values;
  std::vector<std::string> changed;  // the options it says are away from their default, in order
};
step::result<settings> read_settings(const std::string& xml_directory);

}  // namespace callgraph_xml
