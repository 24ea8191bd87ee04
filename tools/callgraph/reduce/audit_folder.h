// An audit's out folder as a reduction reads it: the configuration's edges and settings, the
// project's units, and the truth again from its call-graph files, where each function is defined.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/step.h"
#include "model/result_rows.h"
#include "model/truth.h"
#include "reduce/request.h"
#include "readers/callgraph_xml.h"
#include "readers/compile_database.h"
#include "readers/configuration.h"

namespace reduction {

struct audit_folder {
  std::filesystem::path from, root;
  std::vector<compile_database::entry> entries;
  std::string configuration;
  configuration::setting_map settings;  // the run's own
  std::vector<std::string> changed;     // the generator's settings away from its defaults
  std::vector<result_rows::edge_row> edges;  // edges.tsv's rows of the configuration
  // The functions the generator documents in its run, read where first asked for.
  const callgraph_xml::functions& documented() const;
  std::string xml_output = "xml";  // where the run wrote its XML, under its folder
  mutable std::optional<callgraph_xml::functions> generator_functions;
};

// The folder `--from` names, for `--configuration` or its first; empty, or why it cannot be read.
step::status read_audit(const request& o, audit_folder& a);

// The edges of each cause of the configuration, in the file's order: invented before reference
// before missed before no-graph, and within a verdict the largest causes first.
struct chosen_edge {
  dot_graph::graph_kind graph;
  std::string caller, callee;
  call_judge::edge_verdict verdict;
  call_judge::edge_cause cause;
  std::string call_site;
  std::size_t of_cause = 0;  // how many edges the cause has
};

std::vector<std::vector<chosen_edge>> cause_groups(const audit_folder& a, const request& o);

// The truth of the audit again, from its call-graph files: where each function is defined, and
// which unit defines it.
struct definitions {
  truth::program truth;
  std::vector<std::string> names;             // as the tables show them
  std::vector<std::vector<std::size_t>> by_unit;  // each unit's functions
  std::map<std::string, std::pair<std::size_t, std::size_t>> by_name;  // a name's function and unit
  std::vector<std::set<std::size_t>> emitted_by;  // each function's units that define it
};

definitions read_definitions(const audit_folder& a);

// The unit an edge is cut from; past the entries where no unit defines either end.
std::size_t unit_for(const definitions& d, const chosen_edge& p);

// Of each cause's edges, those whose caller's unit is the smallest first.
std::vector<std::vector<chosen_edge>> smallest_first(const audit_folder& a, const definitions& d,
                                                     std::vector<std::vector<chosen_edge>> groups);

}  // namespace reduction
