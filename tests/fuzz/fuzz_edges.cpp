// An audit folder's tables as --reduce reads them back: edges.tsv, summary.tsv and suite.tsv.
#include "fuzz_input.h"
#include "model/result_rows.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text = fuzz_input::text_of(data, size);
  for (const result_rows::edge_row& e : result_rows::edge_rows_of(text)) result_rows::line_of(e);
  for (const summary::row& s : result_rows::summary_rows_of(text)) result_rows::line_of(s);
  for (const result_rows::suite_row& s : result_rows::suite_rows_of(text)) result_rows::line_of(s);
  return 0;
}
