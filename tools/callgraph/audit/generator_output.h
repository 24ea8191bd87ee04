// One finished run of the generator read back (its XML, its graphs, its pages, each file it
// names read back to the file it read) and judged against the truth.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audit/truth_reading.h"
#include "model/generator_input.h"
#include "model/report.h"
#include "readers/callgraph_xml.h"
#include "readers/configuration.h"
#include "readers/doxyfile_settings.h"
#include "readers/dot_graph.h"
#include "runs/doxygen_run.h"

namespace audit {

// The time and memory reading and judging took, over all runs.
struct stage_clock {
  double reading = 0, judging = 0;
  long reading_memory = 0, judging_memory = 0;
};

// One finished run's output, read but not yet judged: reading needs no truth, so it may go on
// while the truth is put together.
struct generator_output {
  report::row row;
  dot_graph::directory graphs;
  callgraph_xml::functions functions;
  std::vector<callgraph_xml::function> documented;
  std::string log;
  double seconds = 0;  // reading it took
};

// Reads one finished run in `directory`, whose XML is in `xml_output` (under it, or absolute),
// run in `run_in` (empty: `directory`): its HTML where the settings it ran with put it, each file
// it names read back to the file it read. A run counts only where the generator took every
// setting asked of it; otherwise it ran some other configuration.
generator_output read_output(const std::string& name, const std::filesystem::path& directory,
                             const configuration::setting_map& asked, const doxygen_run::outcome& run,
                             const std::string& run_in = "", const std::string& xml_output = "xml");

// A run judged while its generator still draws (judge_early), with what it was judged on that
// the generator could still change: which members its pages hold and which graphs its log says
// it left out, each to be read again once it has ended (confirmed).
struct early_judgement {
  report::row row;
  const judging* by = nullptr;  // what it was judged by
  bool has_structure = false;
  std::vector<callgraph_xml::function> functions;  // the XML's, by which its pages are read again
  std::vector<std::string> on_pages;               // those its pages hold, by page and anchor
  std::vector<std::string> skipped;                // the log's lines of the graphs it left out
  std::shared_ptr<generator_output> kept;          // the output judged, where asked to keep it
  double reading_seconds = 0, judging_seconds = 0;
};

// A run's output read while its generator still draws: its XML and its graphs' sources are
// written before graphviz runs, and reading them then takes the audit's reading off its wall.
// What the generator writes last (its log, its pages patched with the pictures' maps) waits
// for its end, and completed() reads it all again where a file read early has changed since.
struct early_output {
  generator_output read;
  std::vector<std::string> stamp;  // each file read early, with its size and time
  std::filesystem::path html;      // where the run's pages are
  std::optional<early_judgement> judged;  // where judge_early judged it; `read` is used up then
};
early_output read_while_drawing(const std::string& name, const std::filesystem::path& directory,
                                const configuration::setting_map& asked, const std::string& run_in = "",
                                const std::string& xml_output = "xml");

// The run read early, completed once it has ended as read_output would read it then.
generator_output completed(early_output early, const std::string& name, const std::filesystem::path& directory,
                           const configuration::setting_map& asked, const doxygen_run::outcome& run,
                           const std::string& run_in = "", const std::string& xml_output = "xml");

// Judges the run read early by `by`, into `early.judged`, where it was read as one that counts;
// `keep`: the output judged is kept with it, as done::output keeps it.
void judge_early(early_output& early, const judging& by, bool keep);

// The run judged early, once it has ended, where it ended as it was judged: every file read
// early unchanged, its pages holding the same members, its log leaving out the same graphs.
// The log's complaints are taken as the run ended. Nothing where any of it differs.
std::optional<early_judgement> confirmed(early_output early, const std::filesystem::path& directory,
                                         const doxygen_run::outcome& run, const std::string& run_in = "",
                                         const std::string& xml_output = "xml");

// A run as it ended: read, to be judged; or judged already, while it drew.
struct ended_output {
  generator_output read;
  std::optional<early_judgement> judged;
};

// Each file `read` names, as the file the generator read, and the name it wrote into `written`
// where asked; where two or more files come out under one name, their functions keep it, and it
// is among those returned.
std::set<std::string> read_back_names(const generator_input::file_names& names, callgraph_xml::functions& read,
                                      std::map<std::string, std::string>* written = nullptr);

// Where the generator read files through a filter (INPUT_FILTER, FILTER_PATTERNS) that changed
// their lines, each line of `read`'s functions read back to the file's own, the filter run as the
// generator runs it, in `run_in`, its output in `work`; what there is to say of it.
std::vector<std::string> read_back_filtered_lines(const doxyfile_settings::values& settings,
                                                  const std::filesystem::path& run_in,
                                                  const std::filesystem::path& work, callgraph_xml::functions& read);

// The members of `read` on no page the generator wrote, added to `documented` with page_written
// false: those a node of `graphs` links to (a node is the member its link names), and the
// declarations it holds a documentation comment of (their file undocumented).
void add_members_without_pages(const dot_graph::directory& graphs, const callgraph_xml::functions& read,
                               std::vector<callgraph_xml::function>& documented);

// The functions a finished run documents, from its XML in `xml`, each file read back to the file
// the generator read, run in `run_in`.
callgraph_xml::functions read_functions(const std::filesystem::path& xml, const std::filesystem::path& run_in);

// Judges a run read by read_output into its row. `has_structure`: judge zib's six calls too.
report::row judge_output(generator_output read, const judging& by, bool has_structure, stage_clock& clock);

// read_output, then judge_output.
report::row read_run(const std::string& name, const std::filesystem::path& directory,
                     const configuration::setting_map& asked, const doxygen_run::outcome& run, const judging& by,
                     bool has_structure, stage_clock& clock, const std::string& run_in = "",
                     const std::string& xml_output = "xml");

}  // namespace audit
