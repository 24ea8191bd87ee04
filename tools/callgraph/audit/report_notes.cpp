/*
 * Turns what the rows, the truth and the compiles hold into sentences for the report. Remarks on
 * configurations go to the notes, and what is missing from the figures goes to the incomplete
 * list. Both functions append without looking for what is there, so each is called once per
 * report, after its rows and truth are filled.
 */
#include "audit/report_notes.h"

#include <algorithm>

#include "base/paths.h"

namespace audit {

void note_configurations_without_graphs(report::report& r) {
  for (const report::row& row : r.rows)
    for (const report::row::shared_name& n : row.names_shared) {
      std::string files;
      for (const std::string& f : n.files) files += (files.empty() ? "" : ", ") + paths::shown_path(f, r.source_root);
      r.notes.push_back(row.configuration + ": the generator names " + files + " alike, \"" + n.name +
                        "\": their functions cannot be told apart, and are not judged");
    }
  for (const report::row& row : r.rows)
    for (const std::string& note : row.reading_notes) {
      std::string text = note;
      // Cuts the root out wherever it stands: with root /p, "/p/src/a.cpp" becomes "src/a.cpp".
      // Each erase shortens the text, so searching from its start again comes to an end.
      for (std::size_t at = text.find(r.source_root + "/"); at != std::string::npos;
           at = text.find(r.source_root + "/"))
        text.erase(at, r.source_root.size() + 1);
      r.notes.push_back(row.configuration + ": " + text);
    }
  // Without functions in the truth, a missing graph says nothing. The notes above do not depend on
  // the truth, so they come before this return.
  if (r.truth.functions.empty()) return;
  for (const report::row& row : r.rows) {
    // A configuration that did not run is told of in the incomplete list instead; a single graph
    // of either kind is enough to leave it out here.
    if (!row.ran || row.calls.call.graphs != 0 || row.calls.caller.graphs != 0) continue;
    std::size_t declared = static_cast<std::size_t>(
        std::count_if(row.calls.declarations.begin(), row.calls.declarations.end(),
                      [](const call_judge::judgement::declaration& d) { return !d.defined_in.empty(); }));
    r.notes.push_back(row.configuration + ": the generator drew no graph at all, though the "
                      "compile database defines " + std::to_string(r.truth.functions.size()) +
                      " functions under " + r.source_root +
                      (declared > 0 ? " (it documents " + std::to_string(declared) +
                                          " functions from their declarations alone, without the files that define them)"
                                    : " (it documents none of them, or was given none of their files)"));
  }
}


namespace {

// "BROKEN: EDGE, EDGE and N more".
std::string fault_text(const call_judge::judgement::fault& f) {
  // Seven edges give the first five and then "; and 2 more". An edge gets its remark in brackets
  // only where the list of remarks reaches that far.
  constexpr std::size_t shown = 5;
  std::string text = f.broken;
  for (std::size_t i = 0; i < f.edges.size() && i < shown; ++i)
    text += (i == 0 ? ": " : "; ") + f.edges[i] + (i < f.said.size() ? " (" + f.said[i] + ")" : "");
  if (f.edges.size() > shown) text += "; and " + std::to_string(f.edges.size() - shown) + " more";
  return text;
}

}  // namespace

void note_what_was_not_judged(report::report& r) {
  // Only the first line of a compiler's message is kept; a message without a line break is taken
  // whole.
  for (const std::string& n : r.not_compiled)
    r.incomplete.push_back("not compiled: " + n.substr(0, n.find('\n')));
  for (const std::string& s : r.skipped_entries)
    r.incomplete.push_back("an entry of the database names " + s + ", which is gone");
  for (const report::row& row : r.rows)
    if (!row.ran) r.incomplete.push_back(row.configuration + ": not run: " + row.not_run);
  // These rows did run: their figures stand, but without the edges named here.
  for (const report::row& row : r.rows)
    for (const call_judge::judgement::fault& f : row.calls.faults)
      r.incomplete.push_back(row.configuration + ": a fault of the audit's own, its edges left out of the figures: " +
                             fault_text(f));
}

}  // namespace audit
