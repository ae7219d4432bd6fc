// Throughput of the batch's CSV writer alone: onset rows of the usual shape (a time that
// grows by a few hundred milliseconds, an individual from 1 to 200) written to /dev/null,
// in rows per second ("items_per_second"). The same rows through an ostream, one
// operator<< per field as the batch wrote them before, show what the writer saves. Run:
//   build/release/zirp_bench --benchmark_filter=Csv
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>

#include "platform/csv_writer.hpp"

namespace zirp {
namespace {

constexpr int kRowsPerIteration = 1 << 16;

void BM_CsvWriterRowsToDevNull(benchmark::State& state) {
  CsvWriter writer;
  if (!openCsvFile(writer, "/dev/null")) state.SkipWithError(writer.error.c_str());
  std::int64_t time = 0;
  for (auto _ : state) {
    for (int k = 0; k < kRowsPerIteration; ++k) {
      time += 10 + (k & 255);
      csvTimeRow(writer, time, (k & 127) + (k >> 9 & 63) + 1);
    }
  }
  closeCsv(writer);
  state.SetItemsProcessed(state.iterations() * kRowsPerIteration);
}
BENCHMARK(BM_CsvWriterRowsToDevNull);

void BM_CsvOstreamRowsToDevNull(benchmark::State& state) {
  std::ofstream out("/dev/null");
  std::int64_t time = 0;
  for (auto _ : state) {
    for (int k = 0; k < kRowsPerIteration; ++k) {
      time += 10 + (k & 255);
      out << time << ',' << (k & 127) + (k >> 9 & 63) + 1 << '\n';
    }
  }
  state.SetItemsProcessed(state.iterations() * kRowsPerIteration);
}
BENCHMARK(BM_CsvOstreamRowsToDevNull);

}  // namespace
}  // namespace zirp
