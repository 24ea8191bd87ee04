/*
 * Adds one line for each call of a row, none for a row without calls; names go in unescaped, so
 * they must hold no tabs.
 */
#include "tsv_writer.h"

namespace tsv_writer {

std::string write(const report::report& r) {
  std::string text = header;
  for (const report::row& row : r.rows)
    for (const verdict::call_verdict& c : row.verdict.calls)
      text += row.configuration + "\t" + c.caller + "\t" + c.callee + "\t" +
              verdict::name_of(c.call_graph.result) + "\t" + verdict::name_of(c.caller_graph.result) +
              "\n";
  return text;
}

}  // namespace tsv_writer
