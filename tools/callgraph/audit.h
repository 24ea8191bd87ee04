// The stages one audit is made of, shared by a project's audit and the case suite's: the base
// settings of every run, the compiler's call graph of a set of units, and one finished run of
// the generator read back and judged.
#pragma once

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/call_judge.h"
#include "model/generator_input.h"
#include "model/report.h"
#include "model/truth.h"
#include "options.h"
#include "readers/callgraph_xml.h"
#include "readers/compile_database.h"
#include "readers/dot_graph.h"
#include "readers/suite_cases.h"
#include "readers/configuration.h"
#include "runs/doxygen_run.h"
#include "runs/processes.h"
#include "runs/truth_cache.h"
#include "runs/truth_compile.h"

namespace audit {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start);

// The resident high-water mark of this process so far.
long own_peak_memory_kib();

// A C or C++ source file, by its name.
bool is_source(const std::filesystem::path& p);

// The settings under every configuration: `root` as the generator's input (recursive, the C and
// C++ file patterns, `excluded` left out), the graphs on, HTML and XML out and no LaTeX, graph
// sources kept.
configuration::setting_map common_base(const std::filesystem::path& root,
                                       const std::vector<std::filesystem::path>& excluded);

// What every run's edges are judged by: the compiler's call graph and the sources.
struct judging {
  truth::program truth;
  call_judge::context context;
};

// The compiled units read into `by`: each that compiled into the truth, each that did not into
// `not_compiled` ("FILE: the first error lines") and the files the judge leaves alone. Also reads
// the sources the truth names. False where no unit compiled.
bool read_truth(const std::vector<truth_compile::unit>& units, const std::filesystem::path& root,
                judging& by, std::vector<std::string>& not_compiled);

// The same, a unit at a time as its compiler ends, each read on a thread of its own while the
// others still compile; finish() waits for them and puts the truth together.
class truth_reader {
 public:
  truth_reader(const std::filesystem::path& root, std::size_t units);
  ~truth_reader();
  // A unit its compiler left; kept in `cache` as the entry of `key` where one is given, with
  // the files its compile read, as its dependency file `dependencies` names them.
  void add(std::size_t index, const truth_compile::unit& u, truth_cache::cache* cache = nullptr,
           const std::string& key = "", const std::string& dependencies = "");
  // A unit the cache had: its call-graph file and what the rest was read into, `summary`.
  void add_kept(std::size_t index, const truth_compile::unit& u, const std::string& summary);
  bool finish(const std::vector<truth_compile::unit>& units, judging& by,
              std::vector<std::string>& not_compiled);

 private:
  struct state;
  std::unique_ptr<state> state_;
};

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

// Each file `read` names, as the file the generator read, and the name it wrote into `written`
// where asked; where two or more files come out under one name, their functions keep it, and it
// is among those returned.
std::set<std::string> read_back_names(const generator_input::file_names& names,
                                      callgraph_xml::functions& read,
                                      std::map<std::string, std::string>* written = nullptr);

// Where the generator read files through a filter (INPUT_FILTER, FILTER_PATTERNS) that changed
// their lines, each line of `read`'s functions read back to the file's own, the filter run as the
// generator runs it, in `run_in`, its output in `work`; what there is to say of it.
std::vector<std::string> read_back_filtered_lines(const doxyfile_settings::values& settings,
                                                  const std::filesystem::path& run_in,
                                                  const std::filesystem::path& work,
                                                  callgraph_xml::functions& read);

// The functions a finished run documents, from its XML in `xml`, each file read back to the file
// the generator read, run in `run_in`.
callgraph_xml::functions read_functions(const std::filesystem::path& xml,
                                        const std::filesystem::path& run_in);

// Judges a run read by read_output into its row. `has_structure`: judge zib's six calls too.
report::row judge_output(generator_output read, const judging& by, bool has_structure,
                         stage_clock& clock);

// read_output, then judge_output.
report::row read_run(const std::string& name, const std::filesystem::path& directory,
                     const configuration::setting_map& asked, const doxygen_run::outcome& run,
                     const judging& by, bool has_structure, stage_clock& clock,
                     const std::string& run_in = "", const std::string& xml_output = "xml");

// One line on standard error that says what runs, where it is a terminal; nothing elsewhere.
class progress {
 public:
  progress();
  void say(const std::string& what, std::size_t done, std::size_t all);
  void clear();

 private:
  bool shown_;
  clock_type::time_point start_;
};

// Writes `text` as `path`, whole or not at all; empty, or why not with the system's words.
std::string written(const std::filesystem::path& path, const std::string& text);
bool write_file(const std::filesystem::path& path, const std::string& text);

// Whether prepare_out removed the results an earlier run had left.
extern bool earlier_results_removed;

// Writes each (name, text) into `out`, in order; empty, or why not.
std::string write_files(const std::filesystem::path& out,
                        const std::vector<std::pair<std::string, std::string>>& files);

// "callgraph_report: WHY" on standard error; the status of bad input, 2.
int fail(const std::string& why);

// Where the tool's own data is (its configurations, the case suite, the fetch of the newest
// release): beside the installed program, or the sources it was built from.
std::filesystem::path data_folder();

// This program, by its full path, for the scripts it writes that run it again.
std::string own_program();

// The configurations file the options name, or the one the tool ships.
std::string configurations_path(const options::options& o);

// Keeps of `all` those named in `only` (all where it is empty); empty, or why not.
std::string select(std::vector<configuration::configuration>& all,
                   const std::vector<std::string>& only);

// A generator as given: a path, or a name looked up on PATH; empty where it is not there.
std::string generator_path(const std::string& given);

// What to say where the generator or graphviz is missing.
extern const char no_generator[];

// The out folder, made or checked to be this tool's: it writes and deletes only in a folder that
// is empty or marked as its own; the results an earlier run left there are removed. Empty, or
// why not.
std::string prepare_out(const std::filesystem::path& out);

// The out folder asked for, absolute.
std::filesystem::path out_path(const options::options& o);

// Where each unit's truth is kept between runs: as asked, or the out folder's cache/.
std::filesystem::path cache_path(const options::options& o);

// The processes run at once: as asked, or one per processor.
int jobs_for(const options::options& o);

// zib's six routines are functions of the program: the six-call matrix applies.
bool has_zibs_structure(const truth::program& p);

// A project as its compile databases give it: the source root (as asked, or the deepest folder
// that holds every file) and the entries under it, each file compiled one way once.
struct project {
  std::filesystem::path root;
  std::vector<compile_database::entry> entries;
  std::vector<std::filesystem::path> database_folders;
  std::vector<std::string> skipped_entries;  // entries whose file is gone, as shown paths
  std::string error;                         // why there is nothing to judge
};

project read_project(const std::vector<std::string>& databases, const std::string& source_root);

// The folders under the project's root the generator is not given: the databases' folders and
// `out`, where they lie inside the root, but never the root itself.
std::vector<std::filesystem::path> excluded_folders(const project& p, const std::filesystem::path& out);

// The sources under the root that no entry compiles, into `files` (sorted) and the judge's
// files not judged.
void note_sources_not_compiled(const project& p, const std::vector<std::filesystem::path>& excluded,
                               judging& by, std::vector<std::string>& files);

// A configuration that ran and drew no graph at all, while the truth has functions, into
// `r.notes`: the generator was given nothing it documents. So too the names it gave two or more
// files.
void note_configurations_without_graphs(report::report& r);

// Where the project has C units, a configuration that tells libclang a C++ standard
// (CLANG_OPTIONS = -std=c++20) would give it to the C units too, which libclang then parses as
// C++: such a configuration is given the standards file by file instead, by a compile database
// written into `folder` (each unit its own standard, or that one for C++ and C17 for C; each
// header the language of the project's C++ units, where it has any). What was changed, in
// `notes`.
// Gives the databases to write: each folder with the C++ standard it tells.
std::vector<std::pair<std::filesystem::path, std::string>> give_c_units_a_c_standard(
    const project& p, std::vector<configuration::configuration>& all,
    const std::filesystem::path& folder, std::vector<std::string>& notes);

// Writes the compile database for libclang that give_c_units_a_c_standard names; empty, or why
// not.
std::string write_standards_database(const project& p, const std::filesystem::path& folder,
                                     const std::string& cxx_standard);

// What could not be judged, into `r.incomplete`: units not compiled, entries gone,
// configurations not run.
void note_what_was_not_judged(report::report& r);

class runs;

// " (N of them from the cache)" where the last truth of `all` came from it in part; else empty.
std::string from_cache(const runs& all);

// Every run of the generator so far, so that a configuration with the settings of an earlier
// one is not run twice.
class runs {
 public:
  runs(std::string doxygen, int jobs, progress& shown)
      : doxygen_(std::move(doxygen)), jobs_(jobs), shown_(shown) {}

  struct wanted {
    std::string name;
    std::filesystem::path directory;
    configuration::setting_map settings;
    std::string text = "";               // a user's configuration under `settings`
    std::string working_directory = "";  // where the generator runs; empty: `directory`
    std::string xml_output = "xml";      // where it writes its XML, under `directory`
  };
  struct done {
    std::filesystem::path directory;
    report::row row;
    double seconds = 0;  // the generator's run, on the wall clock
  };

  // The truth's compilers and the runs of those of `batch` not run before, all at once.
  struct together {
    truth_compile::compiled truth;
    std::vector<processes::finished> runs;  // to hand to take()
    double truth_seconds = 0;                // until the last compiler ended
    long truth_memory = 0;
    bool truth_read = false;                 // some unit compiled and was read
    double reading_seconds = 0;              // what reading the truth added at the end
  };
  // The truth is read into `by` (see read_truth) as its units compile.
  together run_beside_truth(const std::vector<compile_database::entry>& entries,
                            const std::filesystem::path& truth_directory,
                            const std::filesystem::path& root, const std::vector<wanted>& batch,
                            judging& by, std::vector<std::string>& not_compiled);

  // Reads and judges by `by` the runs of `batch` that run_beside_truth ran; each one's result.
  // Later runs are judged by `by` too.
  std::vector<done> take(const std::vector<wanted>& batch,
                         const std::vector<processes::finished>& finished, const judging& by,
                         bool has_structure);

  // Runs those of `batch` not run before, all at once, and judges them as take() did.
  std::vector<done> run(const std::vector<wanted>& batch);

  std::size_t count() const { return done_.size(); }

  // Where each unit's truth is kept between runs; none unless given.
  void keep_truth_in(truth_cache::cache* cache) { cache_ = cache; }
  std::size_t units_from_cache = 0;  // of the last truth, those the cache had

  double generator_seconds = 0;
  long generator_memory = 0;
  stage_clock clock;

 private:
  const done* find(const wanted& w) const;
  std::vector<doxygen_run::request> fresh(const std::vector<wanted>& batch,
                                          std::vector<const wanted*>& which) const;

  std::string doxygen_;
  int jobs_;
  progress& shown_;
  truth_cache::cache* cache_ = nullptr;
  const judging* by_ = nullptr;
  bool has_structure_ = false;
  std::vector<doxygen_run::request> pending_;
  std::vector<const wanted*> pending_wanted_;
  std::vector<std::future<generator_output>> read_early_;  // per pending run, where it was
  struct key {
    configuration::setting_map settings;
    std::string text;
    bool operator==(const key&) const = default;
  };
  std::vector<std::pair<key, done>> done_;
};

// Every unit of every case as a compile database would give it (g++ -std=c++20, or gcc -std=c17
// for C, the case's folder on the include path); `case_of` gets each entry's case.
std::vector<compile_database::entry> case_entries(const suite_cases::suite& cases,
                                                  std::vector<std::size_t>& case_of);

}  // namespace audit
