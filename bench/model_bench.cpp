// Cost of the model's hot operations, each with "vs_floor": its time over the time of
// the same draws done by the inlined generator of floor.hpp, measured in the same run.
// Build in Release and run:
//   build/release/zirp_bench --benchmark_filter='Uniform|Normal|Phase|Scatter'
#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cstdint>
#include <functional>

#include "floor.hpp"
#include "model/draws.hpp"
#include "model/oscillator.hpp"
#include "model/settings.hpp"
#include "platform/random.hpp"

namespace zirp {
namespace {

constexpr int kUniformsPerCall = 1200;

// The program's uniform draw in a run of `count`, folded as the floor folds them.
[[gnu::noinline, gnu::aligned(64)]] std::uint64_t xorOfUniformReals(int count) {
  std::uint64_t folded = 0;
  for (int k = 0; k < count; ++k)
    folded ^= std::bit_cast<std::uint64_t>(uniformReal(randomState()));
  return folded;
}

// "vs_floor" per draw: a run of uniformReal(randomState()) over the same run of inlined draws.
void BM_UniformReal(benchmark::State& state) {
  seedRandom(1);
  for (auto _ : state) benchmark::DoNotOptimize(xorOfUniformReals(kUniformsPerCall));
  state.SetItemsProcessed(state.iterations() * kUniformsPerCall);
  auto call = [](int) { benchmark::DoNotOptimize(xorOfUniformReals(kUniformsPerCall)); };
  auto floor = [](int) { benchmark::DoNotOptimize(bench::floorXorOfDraws(kUniformsPerCall)); };
  state.counters["vs_floor"] = bench::ratioOfRounds(call, floor, 200);
}
BENCHMARK(BM_UniformReal);

[[gnu::noinline, gnu::aligned(64)]] double callNormalDraw() {
  return normalDraw(randomState(), 2000.0, 100.0);
}

void BM_NormalDraw(benchmark::State& state) {
  seedRandom(1);
  for (auto _ : state) benchmark::DoNotOptimize(callNormalDraw());
  state.counters["vs_floor"] =
      bench::ratioToDraws([](int) { benchmark::DoNotOptimize(callNormalDraw()); }, 12);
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
    applyPhaseResponse(simSettings(), randomState(), hearer, chirps[i % chirps.size()]);
    benchmark::DoNotOptimize(hearer.cycleStart);
  };
  unsigned next = 0;
  for (auto _ : state) respond(next++);
  state.counters["vs_floor"] = bench::ratioToDraws(respond, 24);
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
    layoutScattered({170, 50, 450, 290}, population, simSettings(), randomState());
    benchmark::DoNotOptimize(population);
  }
  simSettings() = SimSettings{};
}
BENCHMARK(BM_LayoutScattered)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zirp
