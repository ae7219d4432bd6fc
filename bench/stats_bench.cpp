// The chorus statistics alone, per onset, on the onsets of a real run (all together, 200
// individuals, as the batch hands them over: in scheduled order), with the order
// parameter sampled every 100 ms and handed to an empty sink. Run:
//   build/release/zirp_bench --benchmark_filter=ChorusStats
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "batch/batch_run.hpp"
#include "stats/chorus_stats.hpp"

namespace zirp {
namespace {

struct RecordedOnset {
  std::int64_t timeMs;
  int individual;
};

const std::vector<RecordedOnset>& recordedRun() {
  static const std::vector<RecordedOnset> onsets = [] {
    std::vector<RecordedOnset> all;
    BatchOptions options;
    options.mode = AllTogether;
    options.seed = 1;
    options.chirps = 200000;
    options.settings = {"individualCount=200"};
    std::string error;
    runBatchRows(
        options,
        [&all](std::int64_t timeMs, int individual) {
          all.push_back({timeMs, individual});
          return true;
        },
        error);
    return all;
  }();
  return onsets;
}

void BM_ChorusStatsPerOnset(benchmark::State& state) {
  const std::vector<RecordedOnset>& onsets = recordedRun();
  StatsSettings settings;
  settings.individualCount = 200;
  double seen = 0;
  for (auto _ : state) {
    ChorusStats stats;
    startChorusStats(stats, settings, [&seen](const OrderSample& s) { seen += s.orderParameter; });
    for (const RecordedOnset& o : onsets) addOnset(stats, o.timeMs, o.individual);
    finishChorusStats(stats);
    benchmark::DoNotOptimize(stats.samples);
  }
  benchmark::DoNotOptimize(seen);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(onsets.size()));
}
BENCHMARK(BM_ChorusStatsPerOnset)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zirp
