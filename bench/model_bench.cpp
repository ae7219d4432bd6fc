// Cost of the model's hot operations. The random draws are the floor of normalDraw and
// applyPhaseResponse, so each of them also reports "vs_draws": its time per call over
// the time of drawing (and summing) the same count of uniform reals alone, measured in
// the same run. Build in Release and run:
//   build/zirp_bench --benchmark_filter='Draws|Normal|Phase|Scatter'
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>

#include "model/draws.hpp"
#include "model/oscillator.hpp"
#include "model/settings.hpp"
#include "platform/random.hpp"

namespace zirp {
namespace {

using Clock = std::chrono::steady_clock;

double secondsOf(auto&& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Time of `call` over the time of summing `count` uniform reals, the call's floor. The
// two are timed in alternating rounds and the fastest round of each is kept, so that
// load on the machine or a clock change between them does not skew the ratio.
template <typename Call>
double ratioToDraws(Call call, int count) {
  constexpr int kRounds = 15;
  constexpr int kCallsPerRound = 20000;
  double callBest = 1e30, drawsBest = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    callBest = std::min(callBest, secondsOf([&] {
                          for (int i = 0; i < kCallsPerRound; ++i) call(i);
                        }));
    drawsBest = std::min(drawsBest, secondsOf([&] {
                           for (int i = 0; i < kCallsPerRound; ++i) {
                             double sum = 0.0;
                             for (int k = 0; k < count; ++k) sum = sum + uniformReal();
                             benchmark::DoNotOptimize(sum);
                           }
                         }));
  }
  return callBest / drawsBest;
}

void BM_UniformDraws(benchmark::State& state) {
  seedRandom(1);
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    double sum = 0.0;
    for (int k = 0; k < count; ++k) sum = sum + uniformReal();
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_UniformDraws)->Arg(12)->Arg(24);

void BM_NormalDraw(benchmark::State& state) {
  seedRandom(1);
  for (auto _ : state) benchmark::DoNotOptimize(normalDraw(2000.0, 100.0));
  state.counters["vs_draws"] =
      ratioToDraws([](int) { benchmark::DoNotOptimize(normalDraw(2000.0, 100.0)); }, 12);
}
BENCHMARK(BM_NormalDraw);

// A hearer hit at phases from 0.2 to 0.85 under the default noise: every call goes
// through the curve and both noise draws (24 numbers).
void BM_ApplyPhaseResponse(benchmark::State& state) {
  seedRandom(1);
  simSettings() = SimSettings{};
  const std::array<Millis, 8> chirps{400, 700, 1000, 1300, 1420, 1500, 1600, 1700};
  Oscillator hearer;
  hearer.period = 2000;
  auto respond = [&](unsigned i) {
    hearer.cycleStart = 0;
    applyPhaseResponse(hearer, chirps[i % chirps.size()]);
    benchmark::DoNotOptimize(hearer.cycleStart);
  };
  unsigned next = 0;
  for (auto _ : state) respond(next++);
  state.counters["vs_draws"] = ratioToDraws(respond, 24);
}
BENCHMARK(BM_ApplyPhaseResponse);

// The all-together area with 150 individuals (random placement alone) and with 200,
// the most the dialog allows (random placement jams and the fallback places the rest).
void BM_LayoutScattered(benchmark::State& state) {
  simSettings() = SimSettings{};
  simSettings().individualCount = static_cast<std::int16_t>(state.range(0));
  std::uint64_t seed = 1;
  Population population{};
  for (auto _ : state) {
    seedRandom(seed++);
    layoutScattered({170, 50, 450, 290}, population);
    benchmark::DoNotOptimize(population);
  }
  simSettings() = SimSettings{};
}
BENCHMARK(BM_LayoutScattered)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zirp
