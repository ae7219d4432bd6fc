// Cost of scheduling one chirp in the all-together mode with 200 individuals when it is
// heard: 199 phase responses of 24 random draws each. Those draws are the floor, so the
// benchmark also reports "vs_floor": its time over the time of drawing (and summing)
// 199 x 24 uniform reals with floor.hpp's inlined generator, measured in alternating
// rounds of the same run. Build in Release and run:
//   build/release/zirp_bench --benchmark_filter=Schedule
#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>

#include "chorus/chorus.hpp"
#include "floor.hpp"
#include "model/settings.hpp"
#include "platform/headless/headless_frontend.hpp"
#include "platform/machine.hpp"
#include "platform/random.hpp"

namespace zirp {

namespace {

constexpr int kIndividuals = 200;
constexpr int kDrawsPerChirp = (kIndividuals - 1) * 24;

bool sameState(const RandomState& a, const RandomState& b) {
  return std::equal(std::begin(a.s), std::end(a.s), std::begin(b.s));
}

// Individual 1 is due first, at 2000; the others began their cycles around 1000, so no
// chirp may still sound and each perceives it near the middle of its cycle, where the
// noise cannot push the phase out of (0, 1): all 199 respond with 24 draws. Each call
// starts from this state again, since after one heard chirp the next is masked.
void makeHeardRun(ChorusRun& run) {
  run.settings = SimSettings{};
  run.settings.individualCount = kIndividuals;
  run.random = seededRandom(1);
  run.mode = AllTogether;
  run.count = kIndividuals;
  run.population[1].period = 2000;
  run.population[1].cycleStart = 0;
  for (int i = 2; i <= kIndividuals; ++i) {
    run.population[i].period = 2000 + i;
    run.population[i].cycleStart = 1000 - i;
  }
}

void scheduleHeardChirp(ChorusRun& run, const Population& start) {
  run.population = start;
  populationChanged(run);
  scheduleOneChirp(run);
  removeHead(run.events, run.onsetQueue);
}

void BM_ScheduleOneChirpAllTogether200(benchmark::State& state) {
  ChorusRun run;
  makeHeardRun(run);
  const Population start = run.population;
  for (auto _ : state) {
    scheduleHeardChirp(run, start);
    benchmark::DoNotOptimize(run.population[2].cycleStart);
  }

  state.counters["vs_floor"] =
      bench::ratioToDraws([&](int) { scheduleHeardChirp(run, start); }, kDrawsPerChirp, 200);
  // Beside the sum of the draws, whose additions wait on each other, the generator's own
  // chain of states: no code that draws these numbers in order can be faster.
  state.counters["vs_state_chain"] = bench::ratioOfRounds(
      [&](int) { scheduleHeardChirp(run, start); },
      [](int) { benchmark::DoNotOptimize(bench::floorXorOfDraws(kDrawsPerChirp)); }, 200);
  // Whether the chirp was really heard: the sequence moves on by 24 numbers per hearer.
  run.population = start;
  populationChanged(run);
  RandomState counted = run.random;
  scheduleOneChirp(run);
  std::int64_t draws = 0;
  while (draws <= 2 * kDrawsPerChirp && !sameState(counted, run.random)) {
    nextRandom(counted);
    ++draws;
  }
  state.counters["draws_per_chirp"] = static_cast<double>(draws);
  finishChorus(run);
}
BENCHMARK(BM_ScheduleOneChirpAllTogether200)->Unit(benchmark::kMicrosecond);

// A run's chirps one after another, in each mode with the most individuals it allows
// (200, or 196 on the plane), started as the batch runner starts it and timed from its
// ten-thousandth chirp on: with 200 individuals all together nearly every chirp is
// masked, so that mode times the sender choice and masking; the others add the
// neighbours' responses.
void BM_ScheduleChirps(benchmark::State& state) {
  const auto mode = static_cast<RunMode>(state.range(0));
  SimSettings settings;
  settings.individualCount = mode == PlaneFour || mode == PlaneEight ? 196 : 200;
  ChorusRun run;
  startChorus(run, mode, settings, seededRandom(1), 0);
  freeQueue(run.events, run.onsetQueue);
  auto chirp = [&run] {
    scheduleOneChirp(run);
    removeHead(run.events, run.onsetQueue);
  };
  for (int k = 0; k < 10000; ++k) chirp();
  for (auto _ : state) chirp();
  state.SetItemsProcessed(state.iterations());
  finishChorus(run);
}
BENCHMARK(BM_ScheduleChirps)
    ->ArgName("mode")
    ->Arg(AllTogether)
    ->Arg(Line)
    ->Arg(PlaneFour)
    ->Arg(PlaneEight);

}  // namespace
}  // namespace zirp
