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
#include <functional>

#include "model/draws.hpp"
#include "model/oscillator.hpp"
#include "model/settings.hpp"
#include "platform/random.hpp"

namespace zirp {
namespace {

using Clock = std::chrono::steady_clock;

// The floor: `count` uniform reals drawn and summed. Both sides of a ratio run out of
// line, each on its own cache line, so that every ratio compares the same machine code
// from build to build: copies inlined into each benchmark ran up to a tenth faster or
// slower depending only on where the linker put them.
[[gnu::noinline, gnu::aligned(64)]] double sumOfUniforms(int count) {
  double sum = 0.0;
  // Unrolled by twelve as normalDraw is, so that the floor carries no loop of its own.
  for (int k = 0; k < count; k += 12) {
#pragma GCC unroll 12
    for (int j = 0; j < 12; ++j) sum = sum + uniformReal();
  }
  return sum;
}

// Seconds taken by `calls` calls of `work`.
template <typename Work>
[[gnu::noinline, gnu::aligned(64)]] double timeRound(Work& work, int calls) {
  const auto start = Clock::now();
  for (int i = 0; i < calls; ++i) work(i);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Time of `call` over the time of summing `count` uniform reals, the call's floor. The
// two are timed in alternating rounds and the fastest round of each is kept, so that
// load on the machine or a clock change between them does not skew the ratio.
template <typename Call>
double ratioToDraws(Call call, int count, int callsPerRound = 20000) {
  constexpr int kRounds = 40;
  auto draws = [count](int) { benchmark::DoNotOptimize(sumOfUniforms(count)); };
  double callBest = 1e30, drawsBest = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    callBest = std::min(callBest, timeRound(call, callsPerRound));
    drawsBest = std::min(drawsBest, timeRound(draws, callsPerRound));
  }
  return callBest / drawsBest;
}

void BM_UniformDraws(benchmark::State& state) {
  seedRandom(1);
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(sumOfUniforms(count));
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

// The same ratio for the other benchmarks of this binary, so that all divide by one floor.
double ratioToUniformDraws(const std::function<void()>& call, int count, int callsPerRound) {
  return ratioToDraws([&call](int) { call(); }, count, callsPerRound);
}

}  // namespace zirp
