// Reader of the generator's log of a run (doxygen.log): its errors and warnings, what it says of
// a setting, and the graphs it says it left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace generator_log {

// How many error lines the generator logged (a parser's errors, say).
int error_lines(const std::string& log);

// How many warning lines it logged.
int warning_lines(const std::string& log);

// Its first `most` error lines, or warning lines where it logged no error.
std::vector<std::string> first_complaints(const std::string& log, std::size_t most);

// The lines of a run's log that mention `setting`: the generator's own word on why it did not
// take it.
std::vector<std::string> lines_mentioning(const std::string& log, const std::string& setting);

// A graph the generator says in its log that it left out, and why ("too many nodes").
struct skipped_graph {
  bool caller_graph;    // a caller graph; else a call graph
  std::string routine;  // as the log names it
  std::string line;     // the log's line
};
std::vector<skipped_graph> skipped_graphs(const std::string& log);

// How far a run is with its graphs, read from its log as it grows: those whose sources it has
// written ("Generating call graph for function f"), then those dot has drawn of all ("Running dot
// for graph 3/60"). Only what the log gained since the last look is read.
class drawing {
 public:
  explicit drawing(std::string log_path) : path_(std::move(log_path)) {}
  void read_on();
  std::size_t sources() const { return sources_; }
  std::size_t drawn() const { return drawn_; }
  std::size_t all() const { return all_; }
  // graphviz runs: the generator has written everything but its pictures and the pages' maps
  bool drawing_begun() const { return begun_; }

 private:
  void take(const std::string& line);

  std::string path_;
  std::uintmax_t offset_ = 0;
  std::string partial_;  // a line not yet ended
  std::size_t sources_ = 0, drawn_ = 0, all_ = 0;
  bool begun_ = false;
};

}  // namespace generator_log
