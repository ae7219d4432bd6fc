// Cost of the time-course view. Build in Release and run:
//   build/release/zirp_bench --benchmark_filter='TimeCourse|Column'
//
// BM_TimeCourseStep200: one engine step (replay of the due ends and onsets, then the
// look-ahead's onset computation) with 200 individuals, in the steady state of a run. Its
// floor is the random draws the step consumes: "vs_draws" is its time over the time of
// drawing (and summing) the same count of uniform reals with xoshiro256** inlined, its
// state in registers (bench/floor.hpp); "draws_per_step" is that count. Mode 0 with a chirp of 1 ms
// (almost every chirp heard by 199 individuals) and mode 1 (two hearers each).
//
// BM_SingleColumn200x2 and BM_SummedColumn200x2: one column of 200 individuals of 2 pixels;
// "vs_floor" is their time over the time of writing the same 400 pixels (single) or the
// same two runs of one colour (summed) straight into the canvas array.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>

#include "floor.hpp"
#include "model/settings.hpp"
#include "platform/canvas.hpp"
#include "platform/headless/headless_frontend.hpp"
#include "platform/machine.hpp"
#include "platform/random.hpp"
#include "timecourse/sequence_display.hpp"
#include "timecourse/timecourse.hpp"

namespace zirp {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kIndividuals = 200;
constexpr int kWarmupSteps = 400;  // past the start's burst of look-ahead
constexpr int kTimedSteps = 50;
constexpr int kRounds = 15;

bool sameState(const RandomState& a, const RandomState& b) {
  return std::memcmp(a.s, b.s, sizeof a.s) == 0;
}

std::uint64_t numbersBetween(RandomState from, RandomState to) {
  std::uint64_t n = 0;
  while (!sameState(from, to)) {
    nextRandom(from);
    ++n;
  }
  return n;
}

void engineStep(SequenceRun& run) {
  replaySequenceEvents(run);
  refillOnsets(run.chorus);
  run.displayTime += simSettings().sequenceTimeStep;
}

void startSteadyRun(SequenceRun& run, int mode, std::uint64_t seed) {
  seedRandom(seed);
  startTimeCourse(run, mode == 0 ? SequenceAll : SequenceLine);
  for (int k = 0; k < kWarmupSteps; ++k) engineStep(run);
}

void BM_TimeCourseStep200(benchmark::State& state) {
  HeadlessFrontend frontend;
  resetMachine(&frontend);
  simSettings() = SimSettings{};
  const int mode = static_cast<int>(state.range(0));
  simSettings().individualCount = kIndividuals;
  if (mode == 0) simSettings().chirpDuration = 1;
  auto run = std::make_unique<SequenceRun>();

  std::uint64_t seed = 1;
  startSteadyRun(*run, mode, seed);
  for (auto _ : state) {
    engineStep(*run);
    benchmark::DoNotOptimize(run->chorus.population[1].cycleStart);
  }
  finishTimeCourse(*run);

  // Alternating rounds of the same steps from the same state and of their draws alone;
  // the fastest of each.
  double stepsBest = 1e30, drawsBest = 1e30;
  std::uint64_t draws = 0;
  for (int round = 0; round < kRounds; ++round) {
    startSteadyRun(*run, mode, seed);
    const RandomState before = run->chorus.random;
    auto start = Clock::now();
    for (int k = 0; k < kTimedSteps; ++k) engineStep(*run);
    stepsBest = std::min(stepsBest, std::chrono::duration<double>(Clock::now() - start).count());
    draws = numbersBetween(before, run->chorus.random);
    finishTimeCourse(*run);
    start = Clock::now();
    benchmark::DoNotOptimize(bench::floorSumOfDraws(static_cast<int>(draws)));
    drawsBest = std::min(drawsBest, std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["draws_per_step"] = static_cast<double>(draws) / kTimedSteps;
  state.counters["vs_draws"] = stepsBest / drawsBest;
  resetMachine(nullptr);
  simSettings() = SimSettings{};
}
BENCHMARK(BM_TimeCourseStep200)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Two bands of 200 x 2 pixels do not fit: the cursor goes back to column 0 of band 1
// before it leaves the band, so that every column is drawn.
Population halfChirping() {
  Population state{};
  for (int i = 1; i <= kIndividuals; ++i) state[i].chirping = i % 3 == 0;
  return state;
}

template <typename Draw>
void drawColumns(benchmark::State& state, Draw draw) {
  HeadlessFrontend frontend;
  resetMachine(&frontend);
  simSettings() = SimSettings{};
  simSettings().individualCount = kIndividuals;
  simSettings().traceWidth = 2;
  drawSequenceFrame();
  const Population population = halfChirping();
  for (auto _ : state) {
    if (simSettings().traceColumn == kTraceColumns) simSettings().traceColumn = 0;
    benchmark::DoNotOptimize(draw(population));
  }
}

// The floor of one column: the same pixels written straight into the canvas array.
[[gnu::noinline]] void directSingle(std::uint8_t* pixels, int x, const Population& population) {
  std::uint8_t* p = pixels + 25 * kCanvasWidth + x;
  for (int i = 1; i <= kIndividuals; ++i) {
    const std::uint8_t colour = population[i].chirping ? 14 : 1;
    p[0] = colour;
    p[kCanvasWidth] = colour;
    p += 2 * kCanvasWidth;
  }
}

[[gnu::noinline]] void directSummed(std::uint8_t* pixels, int x, int chirping) {
  std::uint8_t* p = pixels + 25 * kCanvasWidth + x;
  const int blue = (kIndividuals - chirping) * 2;
  for (int y = 0; y < blue; ++y) p[y * kCanvasWidth] = 1;
  for (int y = blue; y <= 2 * kIndividuals; ++y) p[y * kCanvasWidth] = 14;
}

template <typename Work>
double bestSeconds(Work work, int calls) {
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i) work(i);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

void BM_SingleColumn200x2(benchmark::State& state) {
  drawColumns(state, [](const Population& p) { return drawSingleColumn(p); });
  const Population population = halfChirping();
  constexpr int kCalls = 20000;
  const double ours = bestSeconds(
      [&](int) {
        if (simSettings().traceColumn == kTraceColumns) simSettings().traceColumn = 0;
        benchmark::DoNotOptimize(drawSingleColumn(population));
      },
      kCalls);
  const double floor = bestSeconds(
      [&](int i) {
        directSingle(canvas().pixels.data(), 11 + i % kTraceColumns, population);
        benchmark::ClobberMemory();
      },
      kCalls);
  state.counters["vs_floor"] = ours / floor;
  resetMachine(nullptr);
  simSettings() = SimSettings{};
}
BENCHMARK(BM_SingleColumn200x2);

void BM_SummedColumn200x2(benchmark::State& state) {
  drawColumns(state, [](const Population& p) { return drawSummedColumn(p); });
  const Population population = halfChirping();
  int chirping = 0;
  for (int i = 1; i <= kIndividuals; ++i) chirping += population[i].chirping;
  constexpr int kCalls = 20000;
  const double ours = bestSeconds(
      [&](int) {
        if (simSettings().traceColumn == kTraceColumns) simSettings().traceColumn = 0;
        benchmark::DoNotOptimize(drawSummedColumn(population));
      },
      kCalls);
  const double floor = bestSeconds(
      [&](int i) {
        directSummed(canvas().pixels.data(), 11 + i % kTraceColumns, chirping);
        benchmark::ClobberMemory();
      },
      kCalls);
  state.counters["vs_floor"] = ours / floor;
  resetMachine(nullptr);
  simSettings() = SimSettings{};
}
BENCHMARK(BM_SummedColumn200x2);

}  // namespace
}  // namespace zirp
