// Cost per record of write_list_directed against raw write(2) calls of the same records built
// beforehand. Run with standard output on /dev/null; the figures go to standard error.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "trace_output.h"

namespace {

// Lengths around the record limit: 0 still makes one record, 79 fills one exactly, 80 spills one
// character into a second. The registrations below read this vector during static initialization,
// so it must stay defined above them.
const std::vector<long> text_lengths = {0, 79, 80, 10000, 1000000};

std::string text_of(long length) {
  std::string text;
  for (long i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

// Rounds up to whole records of 79 characters: 80 gives 158 / 79 = 2. Length 0 is a case of its
// own because an empty text is still written as one record, where the division would give 0.
long records_of(long length) {
  return length == 0 ? 1 : (length + 78) / 79;
}

// The text is built before the timed loop, so only the call itself is measured.
void write_list_directed_records(benchmark::State& state) {
  const std::string text = text_of(state.range(0));
  for (auto _ : state) write_list_directed(text);
  state.SetItemsProcessed(state.iterations() * records_of(state.range(0)));
}

void raw_write_records(benchmark::State& state) {
  const std::string text = text_of(state.range(0));
  std::vector<std::string> records;
  std::size_t done = 0;
  // Testing at the end lets an empty text yield its one record, a blank and CR LF, as
  // write_list_directed does.
  do {
    std::string piece = text.substr(done, 79);
    done += piece.size();
    records.push_back(" " + piece + "\r\n");
  } while (done < text.size());
  // One iteration writes the whole set of records, the same output as one call of
  // write_list_directed, so the two times compare directly.
  for (auto _ : state)
    for (const std::string& r : records)
      if (write(STDOUT_FILENO, r.data(), r.size()) != static_cast<ssize_t>(r.size()))
        state.SkipWithError("write failed");
  state.SetItemsProcessed(state.iterations() * records_of(state.range(0)));
}

BENCHMARK(write_list_directed_records)->ArgName("length")->Apply([](benchmark::internal::Benchmark* b) {
  for (long n : text_lengths) b->Arg(n);
});
BENCHMARK(raw_write_records)->ArgName("length")->Apply([](benchmark::internal::Benchmark* b) {
  for (long n : text_lengths) b->Arg(n);
});

// Keeps each run's time per record, to print the medians of the two side by side at the end.
class side_by_side : public benchmark::ConsoleReporter {
 public:
  // Keyed by text length, then by benchmark function name; repetitions of the same benchmark add
  // further values to the same vector.
  std::map<long, std::map<std::string, std::vector<double>>> ns_per_record;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Aggregate rows such as mean and standard deviation would be counted as if they were
      // measurements.
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      std::string name = run.run_name.function_name;
      // The argument reads like "length:79", so the number starts after the colon. With no colon,
      // npos + 1 wraps to 0 and the whole string is parsed.
      long length = std::stol(run.run_name.args.substr(run.run_name.args.find(':') + 1));
      // The adjusted time is per iteration in the run's own unit; the multiplier is that unit's
      // count per second, so both go to nanoseconds.
      double ns = run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      ns_per_record[length][name].push_back(ns / static_cast<double>(records_of(length)));
    }
  }
};

// Takes a copy because it sorts. An even count gives the upper of the two middle values: 1, 2, 3,
// 4 gives 3.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  side_by_side reporter;
  // Standard output carries the records being timed, so the report must stay off it.
  reporter.SetOutputStream(&std::cerr);
  reporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::fprintf(stderr, "\n| text length | records | write_list_directed ns/record | raw write(2) ns/record | ratio |\n");
  std::fprintf(stderr, "|---:|---:|---:|---:|---:|\n");
  for (auto& [length, by_name] : reporter.ns_per_record) {
    // Indexing adds an empty entry for a benchmark that was filtered out; its median is then 0,
    // and the ratio guards against dividing by it.
    double ours = median(by_name["write_list_directed_records"]);
    double raw = median(by_name["raw_write_records"]);
    std::fprintf(stderr, "| %ld | %ld | %.1f | %.1f | %.3fx |\n", length, records_of(length), ours,
                 raw, raw > 0 ? ours / raw : 0.0);
  }
  return 0;
}
