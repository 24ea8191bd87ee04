// Prints which of zib's calls the documentation generator's call and caller graphs show.
// Usage: callgraph_report XML_DIRECTORY
#include <cstdio>

#include "callgraph_xml.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s XML_DIRECTORY\n", argv[0]);
    return 2;
  }
  callgraph_xml::report r = callgraph_xml::read_report(argv[1]);
  if (!r.error.empty()) {
    std::fprintf(stderr, "callgraph_report: %s\n", r.error.c_str());
    return 1;
  }
  std::fputs(callgraph_xml::format(r).c_str(), stdout);
  return 0;
}
