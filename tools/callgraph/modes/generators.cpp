// A project or the case suite under each generator asked for: the first's files in the out
// folder, each other's in doxygen-<version>/ inside it; then versions.tsv, the comparison on
// the terminal and in index.html, and each ready example told which generators show its fault.
#include <cstdio>

#include "audit/out_folder.h"
#include "audit/tool.h"
#include "base/atomic_file.h"
#include "model/versions.h"
#include "modes/asked.h"
#include "modes/generator_audits.h"
#include "modes/modes.h"
#include "readers/file_text.h"
#include "runs/doxygen_run.h"
#include "runs/processes.h"
#include "writers/reproducer.h"
#include "writers/versions_writer.h"

namespace modes {

namespace {

namespace fs = std::filesystem;
using audit::fail;
using generator_audits::audit_record;

// The generators asked for, each found into `paths`; why not, where one is not there.
step::status generators_of(const options::options& o, std::vector<std::string>& paths) {
  std::vector<std::string> given = o.generators;
  if (given.empty()) given = {"doxygen"};
  if (processes::found_on_path("dot").empty()) return step::status::failed(audit::no_generator);
  for (const std::string& g : given) {
    std::string path = audit::generator_path(g);
    if (path.empty()) return step::status::failed(g == "doxygen" ? audit::no_generator : "--generator " + g + ": no such program");
    paths.push_back(path);
  }
  return step::done();
}

// Each example of the suite says which generators show its fault.
int tell_examples(const std::vector<audit_record>& runs) {
  int status = 0;
  for (std::size_t g = 0; g < runs.size(); ++g)
    for (const auto& [at, directory] : runs[g].examples) {
      std::string text = "\n## Generators\n\n";
      for (std::size_t h = 0; h < runs.size(); ++h) {
        bool shows = at.first < runs[h].cases.size() &&
                     at.second < runs[h].cases[at.first].rows.size() &&
                     suite::differs(runs[h].cases[at.first].rows[at.second]);
        text += "- doxygen " + runs[h].run.version + ": " +
                (shows ? "reproduces" : "does not reproduce (its graphs match the compiler's calls)") +
                "\n";
      }
      step::status told = atomic_file::append(directory / "README.md", text);
      if (told) told = reproducer::pack(directory.string());
      if (!told) {
        std::fprintf(stderr, "callgraph_report: %s\n", told.why().c_str());
        status = 1;
      }
    }
  return status;
}

// versions.tsv, the comparison at the end of index.html and on the terminal.
int compare(const std::vector<audit_record>& runs, const fs::path& out) {
  std::vector<versions::run> compared;
  for (const audit_record& k : runs) compared.push_back(k.run);
  std::vector<versions::group> changes = versions::compare(compared);
  std::string html = versions_writer::write_html(compared, changes, runs.front().has_structure);
  std::string index = file_text((out / "index.html").string());
  std::size_t end = index.rfind("</body>");
  if (end != std::string::npos) index.insert(end, html);
  if (step::status written = audit::write_results(
          out, {{"versions.tsv", versions_writer::write_tsv(compared)}, {"index.html", index}});
      !written)
    return fail(written.why());
  std::printf("\n== the generators compared\n\n%s\nversions: %s\n",
              versions_writer::write_table(compared, changes).c_str(), (out / "versions.tsv").c_str());
  return 0;
}

}  // namespace

int generators(const options::options& o, session& s) {
  std::vector<std::string> paths;
  if (step::status found = generators_of(o, paths); !found) return fail(found.why());
  fs::path out = out_path(o);
  std::vector<audit_record> runs(paths.size());
  int status = 0;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    fs::path folder = out;
    if (i > 0) {
      folder = out / ("doxygen-" + versions::version_in(doxygen_run::version_of(paths[i])));
      std::printf("\n== %s: %s\n\n", doxygen_run::version_of(paths[i]).c_str(), folder.c_str());
      std::fflush(stdout);
    }
    int one = o.suite.empty() ? generator_audits::project(o, paths[i], folder, runs[i], s)
                              : generator_audits::suite(o, paths[i], folder, runs[i], s);
    if (one == 2 && runs[i].run.version.empty()) return one;  // bad input: said already
    status = std::max(status, one);
  }
  if (runs.size() < 2) return status;
  if (!o.suite.empty()) status = std::max(status, tell_examples(runs));
  return std::max(status, compare(runs, out));
}

}  // namespace modes
