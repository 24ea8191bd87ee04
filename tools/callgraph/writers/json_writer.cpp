/*
 * Turns a report, its summary rows and, where given, the user's judged configuration into one
 * indented JSON text. write_summary fills the top-level object and leaves the nested parts to
 * helpers; counts_of serves both the audit's configurations and each measured change, so the two
 * show the same fields. The ordered json type keeps fields in the order they are added.
 */
#include "writers/json_writer.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

namespace json_writer {

namespace {

using json = nlohmann::ordered_json;

// A figure of the tables ("0.966") as a number; null where the table has none.
json figure(const std::string& text) { return text.empty() ? json(nullptr) : json(std::strtod(text.c_str(), nullptr)); }

// Counts go out as numbers. Precision and recall arrive as the tables' text, so "0.966" becomes
// 0.966 and an empty one null, which keeps a missing figure apart from a real 0.
json counts_of(const summary::row& s) {
  return {{"functions", s.functions}, {"graphs", s.graphs},       {"drawn", s.drawn},
          {"missed", s.missed},       {"no_graph", s.no_graph},   {"reference", s.reference},
          {"invented", s.invented},   {"not_judged", s.not_judged}, {"precision", figure(s.precision)},
          {"recall", figure(s.recall)}};
}

json configurations_of(const report::report& r, const std::vector<summary::row>& rows) {
  json all = json::array();
  for (const report::row& row : r.rows) {
    json c = {{"name", row.configuration}, {"description", row.description}, {"ran", row.ran}};
    if (!row.ran) c["not_run"] = row.not_run;
    json graphs = json::object();
    // Summary rows are matched by configuration name. A configuration that did not run keeps the
    // empty object, so the field is present in each entry.
    for (const summary::row& s : rows)
      if (s.configuration == row.configuration && row.ran) graphs[s.graph] = counts_of(s);
    c["graphs"] = graphs;
    json faults = json::array();
    for (const call_judge::judgement::fault& f : row.calls.faults) faults.push_back({{"broken", f.broken}, {"edges", f.edges}});
    c["audit_faults"] = faults;
    all.push_back(c);
  }
  return all;
}

json measured_of(const advice::measured& m) {
  json graphs = json::object();
  for (const summary::row& s : m.rows) graphs[s.graph] = counts_of(s);
  json one = {{"configuration", m.change.name.empty() ? "doxyfile" : m.change.name},
              {"changes", m.change.changes},
              {"lines", m.change.lines},
              {"why", m.change.why},
              {"ran", m.ran},
              {"helped", m.helped},
              {"score", m.score},
              {"seconds", m.seconds},
              {"graphs", graphs}};
  if (!m.ran) one["not_run"] = m.not_run;
  return one;
}

json user_of(const users& u) {
  json yours = {{"configuration", u.configuration},
                {"changed_to_judge_it", u.changed},
                {"little_judged", u.judged_part.little}};
  if (u.judged_part.little) {
    yours["headline"] = u.judged_part.headline;
    yours["reason"] = u.judged_part.reason;
  }
  // The advice hangs on own alone: while it is null, the changes in tried are not written either.
  if (u.own) {
    json tried = json::array();
    for (const advice::measured& m : u.tried) tried.push_back(measured_of(m));
    yours["advice"] = {{"own_score", u.own->score}, {"tried", tried}};
  }
  // A gate of 0 is still a gate and is written; a negative figure leaves the field out.
  if (u.fail_under >= 0) yours["fail_under"] = {{"figure", u.fail_under}, {"fell_short", u.fell_short}};
  return yours;
}

}  // namespace

std::string write_summary(const report::report& r, const std::vector<summary::row>& rows, const users* user) {
  json j = {{"schema_version", schema_version},
            {"generator", r.generator},
            {"source_root", r.source_root},
            {"configurations", configurations_of(r, rows)},
            {"incomplete", r.incomplete}};
  if (user) j["yours"] = user_of(*user);
  return j.dump(2) + "\n";
}

}  // namespace json_writer
