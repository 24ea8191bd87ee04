// The case suite under one generator: every case compiled for its truth and judged under each
// configuration, the generator's runs of all cases at once; each case and configuration whose
// graphs differ from the compiler's calls becomes a ready example in reproducers/.
#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>

#include "audit/generator_output.h"
#include "audit/out_folder.h"
#include "audit/progress.h"
#include "audit/project_input.h"
#include "audit/tool.h"
#include "audit/truth_reading.h"
#include "model/doxyfile_cut.h"
#include "model/summary.h"
#include "modes/asked.h"
#include "modes/generator_audits.h"
#include "readers/file_text.h"
#include "writers/reproducer.h"
#include "writers/suite_writer.h"

namespace generator_audits {

namespace {

namespace fs = std::filesystem;
using audit::fail;

// The cases and the configurations they are judged under.
struct inputs {
  // Names the cases in a fixed order that the rest of the run indexes by: cases.cases[i],
  // results[i] and by[i] belong to the same case, so the order must not change once compiling
  // starts.
  suite_cases::suite cases;
  std::vector<configuration::configuration> configurations;
  // names[c] is the name of configurations[c]. Its size is also the stride that splits a request's
  // flat index into case and configuration.
  std::vector<std::string> names;
};

// Fills `in` or gives the reason it could not. The configurations file is checked for first, then
// the suite is read, then the configurations are parsed, selected and filtered; `in` may be partly
// filled on failure, so the caller must stop then.
step::status read_inputs(const options::options& o, inputs& in) {
  std::string configurations_file = modes::configurations_path(o);
  std::error_code failed;
  if (!fs::is_regular_file(configurations_file, failed))
    return step::status::failed(configurations_file + ": no such configurations file");
  step::result<suite_cases::suite> cases = suite_cases::read(o.suite);
  if (!cases) return cases.state();
  in.cases = std::move(*cases);
  step::result<std::vector<configuration::configuration>> read =
      configuration::read(file_text(configurations_file), audit::common_base("/", {}));
  if (!read) return step::status::failed(configurations_file + ":" + read.why());
  // Without --only the three names below are used, and they are looked up here so that the message
  // can tell the user to give --only. Names the user gave skip this check and go straight to
  // audit::select.
  std::vector<std::string> only = o.only;
  if (only.empty()) {
    // The suite's own choice: the configurations a user most likely runs.
    only = {"defaults+EXTRACT_ALL", "full", "full+CLANG_ASSISTED_PARSING+std"};
    for (const std::string& name : only)
      if (std::none_of(read->begin(), read->end(),
                       [&](const configuration::configuration& c) { return c.name == name; }))
        return step::status::failed(configurations_file + " has no configuration " + name + ": give --only");
  }
  if (step::status selected = audit::select(*read, only); !selected) return selected;
  // Configurations that carry candidates are dropped even when selected by name. Should none be
  // left, no request is made, the divisions by names.size() in cut_settings are not reached, and
  // suite returns 2 because no row ran.
  std::erase_if(*read,
                [](const configuration::configuration& c) { return !c.candidates.empty(); });
  in.configurations = std::move(*read);
  // The names are taken after the selection and the filter; taken earlier, they would no longer
  // line up with the configurations by index.
  for (const configuration::configuration& c : in.configurations) in.names.push_back(c.name);
  return step::done();
}

// Each case's truth, its units compiled all at once.
std::vector<suite::case_result> compile_cases(const inputs& in, const fs::path& out, int jobs,
                                              audit::progress& shown,
                                              std::vector<audit::judging>& by) {
  // case_of[u] is the index of the case that entry u came from. The compiled units come back under
  // the same indices, which is how they are sorted back to their cases below.
  std::vector<std::size_t> case_of;
  std::vector<compile_database::entry> entries = audit::case_entries(in.cases, case_of);
  std::error_code failed;
  // The truth of an earlier run is removed first, so that what lies in the folder afterwards comes
  // from this compile.
  fs::remove_all(out / "truth", failed);
  std::vector<truth_compile::unit> units = truth_compile::compile(
      entries, (out / "truth").string(), jobs,
      [&](std::size_t n) { shown.say("units compiled", n, entries.size()); }).units;
  // Both vectors get their full size before the loop, one element per case, so a case whose units
  // all fail still has its place and later cases keep their index.
  std::vector<suite::case_result> results(in.cases.cases.size());
  by.resize(in.cases.cases.size());
  for (std::size_t i = 0; i < in.cases.cases.size(); ++i) {
    std::vector<truth_compile::unit> own;
    for (std::size_t u = 0; u < units.size(); ++u)
      if (case_of[u] == i) own.push_back(units[u]);
    results[i].folder = &in.cases.cases[i];
    // A case none of whose units compiled is judged empty: not_compiled names them all.
    static_cast<void>(audit::read_truth(own, in.cases.cases[i].directory, by[i], results[i].not_compiled));
    // The truth is copied: the result carries it to the writers, while by[i] stays whole for
    // judging the generator's runs.
    results[i].truth = by[i].truth;
  }
  return results;
}

// The generator's runs of every case and configuration, at once, each read and judged.
std::vector<doxygen_run::request> run_cases(const inputs& in, const fs::path& out,
                                            const std::string& doxygen, int jobs,
                                            audit::progress& shown,
                                            const std::vector<audit::judging>& by,
                                            std::vector<suite::case_result>& results) {
  // The requests lie case by case, with the configurations inside each case, so request k is case
  // i and configuration c with k = i * names.size() + c. With three configurations, case 2 under
  // configuration 1 is request 7, counting from 0. cut_settings and write_examples depend on this
  // order.
  std::vector<doxygen_run::request> requests;
  for (const suite_cases::case_folder& c : in.cases.cases)
    for (const configuration::configuration& conf : in.configurations) {
      // Each run gets its own copy of the configuration's settings, with INPUT pointed at the
      // case's folder; the shared configuration stays as it was read.
      configuration::setting_map settings = conf.settings;
      settings["INPUT"] = c.directory;
      requests.push_back({(out / "cases" / c.category / c.name / conf.name).string(), settings});
    }
  std::vector<doxygen_run::outcome> outcomes = doxygen_run::run_all(
      requests, doxygen, jobs, [&](std::size_t n) { shown.say("runs", n, requests.size()); });
  audit::stage_clock clock;
  // k walks the outcomes in the order the requests were made, so these two loops must nest exactly
  // as the two above. The rows are thereby added in configuration order, which makes rows[c] the
  // row of names[c].
  std::size_t k = 0;
  for (std::size_t i = 0; i < in.cases.cases.size(); ++i)
    for (const configuration::configuration& conf : in.configurations) {
      results[i].rows.push_back(audit::read_run(conf.name, requests[k].directory,
                                                requests[k].settings, outcomes[k], by[i], false,
                                                clock));
      ++k;
    }
  return requests;
}

// What an example's fault is: the edges its graphs get wrong.
std::set<std::tuple<int, std::string, std::string, int>> fault_of(const report::row& row) {
  // A set makes two runs comparable whatever order their edges were read in. The verdict is part
  // of the entry, so an edge that turns from missed to invented counts as another fault.
  std::set<std::tuple<int, std::string, std::string, int>> wrong;
  for (const call_judge::edge& e : row.calls.edges)
    if (e.verdict != call_judge::edge_verdict::drawn && e.verdict != call_judge::edge_verdict::not_judged)
      wrong.insert({static_cast<int>(e.graph), e.caller, e.callee, static_cast<int>(e.verdict)});
  return wrong;
}

// Each differing case's settings cut to those its fault needs: of those away from the
// generator's defaults, each left out in turn, all cases at once, where the case's graphs get the
// same edges wrong without it. Gives each request's settings, cut where it differs.
std::vector<configuration::setting_map> cut_settings(const inputs& in, const fs::path& out,
                                                     const std::string& doxygen, int jobs,
                                                     audit::progress& shown,
                                                     const std::vector<audit::judging>& by,
                                                     const std::vector<doxygen_run::request>& requests,
                                                     const std::vector<suite::case_result>& results) {
  // One differing case under one configuration: the index of its request, the state of its cut,
  // and the wrong edges of the uncut run, which each try has to reproduce.
  struct trying {
    std::size_t request;
    doxyfile_cut::cut cut;
    std::set<std::tuple<int, std::string, std::string, int>> fault;
  };
  std::vector<trying> cases;
  for (std::size_t k = 0; k < requests.size(); ++k) {
    // Undoes the flat index: with three configurations, k = 7 gives case 7 / 3 = 2 and row 7 % 3 =
    // 1.
    const report::row& row = results[k / in.names.size()].rows[k % in.names.size()];
    if (suite::differs(row)) cases.push_back({k, doxyfile_cut::cut(requests[k].settings, row.changed_settings), fault_of(row)});
  }
  // Works in rounds. Each round takes one try from every cut that still has a setting to leave
  // out, runs the tries together and reports each outcome back to its cut, whose next try depends
  // on it. The loop ends when no cut has anything left to try.
  for (;;) {
    std::vector<doxygen_run::request> tries;
    std::vector<std::size_t> which;  // the case each try is of
    for (std::size_t c = 0; c < cases.size(); ++c)
      if (cases[c].cut.trying()) {
        // The folders are numbered from 1 in each round, so a later round uses the same folders
        // again. That works because a round's graphs are read before the next round starts.
        tries.push_back({(out / "cut" / std::to_string(tries.size() + 1)).string(), cases[c].cut.without_next()});
        which.push_back(c);
      }
    if (tries.empty()) break;
    std::vector<doxygen_run::outcome> outcomes = doxygen_run::run_all(
        tries, doxygen, jobs, [&](std::size_t n) { shown.say("examples' settings cut", n, tries.size()); });
    audit::stage_clock clock;
    for (std::size_t t = 0; t < tries.size(); ++t) {
      trying& c = cases[which[t]];
      std::size_t case_index = c.request / in.names.size();
      report::row row = audit::read_run("cut", tries[t].directory, tries[t].settings, outcomes[t],
                                        by[case_index], false, clock);
      // The setting counts as unneeded only when the run succeeded and the wrong edges are exactly
      // the same. One wrong edge more or fewer keeps the setting, and so does a run that failed,
      // since it shows nothing about the fault.
      c.cut.tried(row.ran && fault_of(row) == c.fault);
    }
  }
  // Starts from the uncut settings of all requests and overwrites those of the differing cases, so
  // the result keeps the requests' indices and can be looked up with i * names.size() + c.
  std::vector<configuration::setting_map> settings;
  for (const doxygen_run::request& r : requests) settings.push_back(r.settings);
  for (const trying& c : cases) settings[c.request] = c.cut.settings();
  std::error_code failed;
  fs::remove_all(out / "cut", failed);
  return settings;
}

// The ready examples; one of an earlier run that no longer differs is a fault gone.
struct examples {
  std::vector<std::string> written, gone, not_written;
};

// Writes an example for each differing row and removes the earlier examples that no row of this
// run accounts for. A failed write is recorded and the others go on.
examples write_examples(const inputs& in, const fs::path& out, const std::string& generator,
                        const std::vector<configuration::setting_map>& settings,
                        const std::vector<suite::case_result>& results, audit_record& keep) {
  examples e;
  std::error_code failed;
  // Collects the folders two levels down, reproducers/<configuration>/<category>-<name>, before
  // anything is written; collected later, the new examples would be among them. If there is no
  // reproducers folder the iterator fails at once and the set stays empty.
  std::set<fs::path> earlier;
  for (fs::recursive_directory_iterator it(out / "reproducers", failed), end; !failed && it != end;
       it.increment(failed))
    if (it.depth() == 1 && it->is_directory()) earlier.insert(it->path());
  failed.clear();
  for (std::size_t i = 0; i < results.size(); ++i)
    for (std::size_t c = 0; c < results[i].rows.size(); ++c) {
      const suite::case_result& r = results[i];
      if (!suite::differs(r.rows[c])) continue;
      fs::path directory =
          out / "reproducers" / in.names[c] / (r.folder->category + "-" + r.folder->name);
      if (step::status written = reproducer::write(*r.folder, r.rows[c], r.truth,
                                                      settings[i * in.names.size() + c], generator, directory.string())) {
        e.written.push_back(directory.string());
        keep.examples[{i, c}] = directory;
      } else {
        e.not_written.push_back(written.why());
      }
      // Erased whether or not the write succeeded: the case still differs, so its fault must not
      // be reported as gone just because its example could not be written.
      earlier.erase(directory);
    }
  for (const fs::path& old : earlier) {
    e.gone.push_back(old.parent_path().filename().string() + "/" + old.filename().string());
    // The archive lies beside the folder under the same name with .tar.gz added, so it has to be
    // removed separately.
    fs::remove_all(old, failed);
    fs::remove(old.string() + ".tar.gz", failed);
  }
  return e;
}

// Gathers one line for each unit that did not compile and each run that did not happen. Only the
// first line of a compiler message is kept; where it holds no line break, find gives npos and
// substr keeps it whole.
std::vector<std::string> not_judged(const std::vector<suite::case_result>& results) {
  std::vector<std::string> incomplete;
  for (const suite::case_result& r : results) {
    for (const std::string& n : r.not_compiled)
      incomplete.push_back(r.folder->category + "/" + r.folder->name + ": not compiled: " +
                           n.substr(0, n.find('\n')));
    for (const report::row& row : r.rows)
      if (!row.ran)
        incomplete.push_back(r.folder->category + "/" + r.folder->name + " [" + row.configuration +
                             "]: not run: " + row.not_run);
  }
  return incomplete;
}

// What the comparison of generators needs of this run: the summed summary and every case's
// edges, named by case and configuration.
void keep_for_comparison(const std::string& generator, std::vector<suite::case_result> results,
                         const std::vector<std::string>& names, audit_record& keep) {
  std::vector<std::vector<summary::row>> per_case;
  for (const suite::case_result& r : results) {
    report::report one;
    one.rows = r.rows;
    one.truth = r.truth;
    per_case.push_back(summary::rows_of(one));
  }
  keep.run = {versions::version_in(generator), versions::summed(per_case), {}};
  for (const suite::case_result& r : results)
    for (report::row row : r.rows) {
      // The case is added to the configuration's name because the rows of all cases go into one
      // list, where several would otherwise share a name: a row of "full" for a case b in category
      // a becomes "full a/b".
      row.configuration += " " + r.folder->category + "/" + r.folder->name;
      keep.run.configurations.push_back(std::move(row));
    }
  keep.cases = std::move(results);
  keep.configurations = names;
}

}  // namespace

// Returns 0 when everything was judged, 1 when a unit, a run or an example is missing, and 2 when
// no run succeeded at all. Faults found in the generator's graphs do not change the status.
int suite(const options::options& o, const std::string& doxygen, const fs::path& out, audit_record& keep,
          modes::session& s) {
  inputs in;
  if (step::status read = read_inputs(o, in); !read) return fail(read.why());
  // Comes after the inputs are read, so a wrong suite path or configuration name is reported
  // before the out folder is touched.
  if (step::status prepared = audit::prepare_out(out, s.earlier_results_removed); !prepared)
    return fail(prepared.why());
  int jobs = modes::jobs_for(o);
  audit::progress shown;
  std::vector<audit::judging> by;
  std::vector<suite::case_result> results = compile_cases(in, out, jobs, shown, by);
  std::vector<doxygen_run::request> requests = run_cases(in, out, doxygen, jobs, shown, by, results);
  std::vector<configuration::setting_map> settings =
      cut_settings(in, out, doxygen, jobs, shown, by, requests, results);
  shown.clear();
  std::string generator = doxygen_run::version_of(doxygen);
  examples made = write_examples(in, out, generator, settings, results, keep);

  std::vector<std::string> incomplete = not_judged(results);
  incomplete.insert(incomplete.end(), made.not_written.begin(), made.not_written.end());
  if (step::status written = audit::write_results(
          out, {{"suite.tsv", suite_writer::write_tsv(results)},
                {"index.html", suite_writer::write_html(results, in.names, generator)}});
      !written)
    return fail(written.why());
  std::printf("%s, %zu cases, %zu runs\n\n%s", generator.c_str(), in.cases.cases.size(),
              requests.size(), suite_writer::write_table(results, in.names).c_str());
  for (const std::string& g : made.gone)
    std::printf("fault gone: %s no longer reproduces; its example is removed\n", g.c_str());
  if (!incomplete.empty()) {
    std::printf("\nNOT EVERYTHING WAS JUDGED:\n");
    for (const std::string& line : incomplete) std::printf("  %s\n", line.c_str());
  }
  std::printf("\n%zu ready examples: %s\nsuite: %s\npage: %s\n", made.written.size(),
              (out / "reproducers").c_str(), (out / "suite.tsv").c_str(),
              (out / "index.html").c_str());
  // Has to be worked out here, because results is moved away by keep_for_comparison just below.
  bool any_ran = std::any_of(results.begin(), results.end(), [](const suite::case_result& r) {
    return std::any_of(r.rows.begin(), r.rows.end(), [](const report::row& row) { return row.ran; });
  });
  keep_for_comparison(generator, std::move(results), in.names, keep);
  // Tested before the incomplete list, so that a run with no graphs at all gives 2 and not the 1
  // of a partly judged one.
  if (!any_ran) return 2;
  return incomplete.empty() ? 0 : 1;
}

}  // namespace generator_audits
