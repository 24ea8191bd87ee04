// A run's documentation with every call and caller graph drawn again from the compiler's call
// graph: corrected/ beside its HTML, the generator's pages and pictures as they are but for
// the graphs that were wrong, and that documentation judged as the generator's is.
#pragma once

#include <filesystem>
#include <string>

#include "audit/generator_output.h"
#include "audit/truth_reading.h"
#include "model/report.h"

namespace audit {

struct correction {
  report::row row;  // the corrected documentation judged, "<configuration>+corrected"
  std::filesystem::path folder;  // where it is
  std::size_t redrawn = 0, added = 0, removed = 0, kept = 0;  // graphs
  std::size_t calls_added = 0, edges_removed = 0;
  std::size_t lists_changed = 0;  // pages whose References and Referenced by lines changed
  std::filesystem::path xml_folder;  // where the corrected XML is, where it was asked for
  std::size_t xml_changed = 0;       // its files that changed
  double seconds = 0;
};

struct correction_request {
  std::string name;                 // the configuration's
  std::filesystem::path directory;  // its run's folder
  std::string run_in = "";          // where the generator ran; empty: `directory`
  std::string xml_output = "xml";
  std::filesystem::path audit_page;  // the page the notes under the graphs link to
  int jobs = 1;
  bool has_structure = false;
  // The graphs' sources stay, as DOT_CLEANUP = NO keeps them; else they go once judged, as the
  // generator's own run would have left none.
  bool keep_sources = true;
  // The user asked for XML: corrected-xml/ beside its folder holds it with the true calls listed.
  bool xml = false;
  // The run as its mode read it, and its judgement, where the mode kept them: not read again.
  const generator_output* read = nullptr;
  const call_judge::judgement* judged = nullptr;
};

// Corrects the documentation of a run that counts. Where it cannot, the row says why it did not
// run.
correction correct(const correction_request& asked, const judging& by, stage_clock& clock);

// What the terminal says of it: where it is, what changed, what it cost.
std::string said_of(const correction& c);

}  // namespace audit
