// Cost of the automaton's step against its floors, each measured in the same run:
// - the 300 x 300 torus (eight neighbours, one-pixel cells) against one read-only pass
//   over the cells reading every field a step reads, plus the random draws that very
//   step consumed, drawn by xoshiro256** inlined with its state in registers;
// - the default 50 x 50 grid of 6-pixel cells against filling, with plain row writes,
//   only the squares whose colour that very step changes.
// Each is reported for colouring by phase and by chirp ("vs_floor"), with the build of
// a 300 x 300 grid beside them. Build in Release and run:
//   build/release/zirp_bench --benchmark_filter=Grid
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "grid/grid_display.hpp"
#include "grid/grid_engine.hpp"
#include "grid/grid_view.hpp"
#include "model/settings.hpp"
#include "platform/canvas.hpp"
#include "platform/headless/headless_frontend.hpp"
#include "platform/key_script.hpp"
#include "platform/machine.hpp"
#include "platform/random.hpp"
#include "platform/sdl/sdl_frontend.hpp"
#include "textui/windows.hpp"

namespace zirp {
namespace {

using Clock = std::chrono::steady_clock;

// A grid in a steady state (the chorus well under way) to time one step of, again and
// again from the same cells, random state, screen sink and time.
struct GridFixture {
  HeadlessFrontend frontend;
  Grid grid;
  std::optional<GridScreenSink> sink, savedSink;
  std::vector<GridCell> saved;
  RandomState savedRandom{};
  ScreenRect rect;
  Millis now = kGridStartMillis;
  int slot = 1;
  std::uint64_t draws = 0;  // random numbers the timed step consumes
  // The squares the timed step changes: offset of the top-left pixel, and the new colour.
  std::vector<std::pair<int, std::uint8_t>> changedSquares;

  GridFixture(int side, int cellSize, bool byPhase, bool four) {
    resetMachine(&frontend);
    simSettings() = SimSettings{};
    simSettings().gridRows = static_cast<std::int16_t>(side);
    simSettings().gridColumns = static_cast<std::int16_t>(side);
    simSettings().cellSize = static_cast<std::int16_t>(cellSize);
    simSettings().colourByPhase = byPhase;
    simSettings().fourNeighbours = four;
    seedRandom(7);
    startGraphics();
    PrcScatter scatter;
    startGrid(grid, simSettings(), randomState(), scatter);
    rect = startGridScreen(grid, scatter);
    sink.emplace(rect, grid);
    for (int k = 0; k < 600; ++k) advance(*sink);  // six seconds of simulated time
    saved.assign(grid.cells, grid.cells + grid.count);
    savedSink = sink;
    savedRandom = grid.random;
    restore();
    const auto before = canvas().pixels;
    stepGrid(grid, now, slot, *sink);
    draws = drawsSince(savedRandom, grid.random);
    const int size = simSettings().cellSize;
    for (int r = 0; r < side; ++r) {
      for (int c = 0; c < side; ++c) {
        const int at = (rect.y1 + r * size) * kCanvasWidth + rect.x1 + c * size;
        for (int y = 0; y < size; ++y) {
          const int row = at + y * kCanvasWidth;
          if (std::memcmp(&before[row], &canvas().pixels[row], size) != 0) {
            changedSquares.emplace_back(at, canvas().pixels[row]);
            break;
          }
        }
      }
    }
    canvas().pixels = before;
    restore();
  }
  ~GridFixture() {
    freeGrid(grid);
    resetMachine(nullptr);
  }

  void advance(GridScreenSink& drawing) {
    stepGrid(grid, now, slot, drawing);
    now += simSettings().gridTimeStep;
    slot = 1 - slot;
  }
  void restore() {
    std::copy(saved.begin(), saved.end(), grid.cells);
    *sink = *savedSink;
    grid.random = savedRandom;
  }
  // Numbers drawn from `from` to `to`.
  static std::uint64_t drawsSince(RandomState from, const RandomState& to) {
    std::uint64_t n = 0;
    while (std::memcmp(&from, &to, sizeof to) != 0) {
      nextRandom(from);
      ++n;
    }
    return n;
  }
};

inline std::uint64_t rotl(std::uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

// The floor of the big grid: every field a step reads (most visits read only visitFrom),
// once per cell, and the step's draws as uniform reals, summed so that nothing is left out.
[[gnu::noinline]] double readPassAndDraws(const GridCell* cells, std::int32_t count, int s,
                                          std::uint64_t draws) {
  // Wrapping 32-bit sums: as cheap as adding gets, and no overflow.
  const auto u = [](auto field) { return static_cast<std::uint32_t>(field); };
  std::uint32_t sum = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const GridCell& c = cells[i];
    sum += u(c.cycleStart) + u(c.chirpOnset) + u(c.stimulus[s]) + u(c.period) + u(c.chirping) +
           u(c.visitFrom);
  }
  std::uint64_t s0 = 0x9E3779B97F4A7C15ULL, s1 = 0xBF58476D1CE4E5B9ULL, s2 = 0x94D049BB133111EBULL,
                s3 = 0x2545F4914F6CDD1DULL;
  double reals = 0;
  for (std::uint64_t k = 0; k < draws; ++k) {
    const std::uint64_t result = rotl(s1 * 5, 7) * 9;
    const std::uint64_t t = s1 << 17;
    s2 ^= s0;
    s3 ^= s1;
    s1 ^= s2;
    s0 ^= s3;
    s2 ^= t;
    s3 = rotl(s3, 45);
    reals = reals + static_cast<double>(result >> 11) * 0x1.0p-53;
  }
  return static_cast<double>(sum) + reals;
}

// The floor of the small grid: the squares the step changes filled with plain row writes,
// the size a constant so that each row is a few stores.
template <int Size>
[[gnu::noinline]] void fillSquares(std::uint8_t* pixels,
                                   const std::vector<std::pair<int, std::uint8_t>>& squares) {
  for (const auto& [at, colour] : squares) {
    std::uint8_t* p = pixels + at;
    for (int y = 0; y < Size; ++y, p += kCanvasWidth) std::memset(p, colour, Size);
  }
}

template <typename Work>
double bestOf(Work&& work, GridFixture& f, int rounds) {
  double best = 1e30;
  for (int k = 0; k < rounds; ++k) {
    f.restore();
    const auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

void timeStepAgainstFloor(benchmark::State& state, int side, int cellSize, bool byPhase, bool four,
                          bool squaresFloor) {
  GridFixture f(side, cellSize, byPhase, four);
  const auto step = [&] { stepGrid(f.grid, f.now, f.slot, *f.sink); };
  for (auto _ : state) {
    state.PauseTiming();
    f.restore();
    state.ResumeTiming();
    step();
    benchmark::ClobberMemory();
  }
  assert(!squaresFloor || simSettings().cellSize == 6);
  const auto floor = [&] {
    if (squaresFloor) {
      fillSquares<6>(canvas().pixels.data(), f.changedSquares);
    } else {
      benchmark::DoNotOptimize(readPassAndDraws(f.grid.cells, f.grid.count, f.slot, f.draws));
    }
  };
  // Alternating rounds, the fastest of each kept, so that load does not skew the ratio.
  double stepBest = 1e30, floorBest = 1e30;
  for (int round = 0; round < 20; ++round) {
    stepBest = std::min(stepBest, bestOf(step, f, 10));
    floorBest = std::min(floorBest, bestOf(floor, f, 10));
  }
  state.counters["vs_floor"] = stepBest / floorBest;
  state.counters["floor_us"] = floorBest * 1e6;
  state.counters["draws"] = static_cast<double>(f.draws);
  if (squaresFloor)
    state.counters["squares_changed"] = static_cast<double>(f.changedSquares.size());
}

void BM_GridStep300TorusEightPhase(benchmark::State& state) {
  timeStepAgainstFloor(state, 300, 1, true, false, false);
}
BENCHMARK(BM_GridStep300TorusEightPhase)->Unit(benchmark::kMicrosecond);

void BM_GridStep300TorusEightChirp(benchmark::State& state) {
  timeStepAgainstFloor(state, 300, 1, false, false, false);
}
BENCHMARK(BM_GridStep300TorusEightChirp)->Unit(benchmark::kMicrosecond);

void BM_GridStep50DefaultPhase(benchmark::State& state) {
  timeStepAgainstFloor(state, 50, 6, true, true, true);
}
BENCHMARK(BM_GridStep50DefaultPhase)->Unit(benchmark::kMicrosecond);

// What the painters save: the default grid's step through the plain sink (a bar of the
// canvas per cell, the rule the tests hold the painters to), and its ratio to the step
// through the screen sink, both measured here in alternating rounds.
void BM_GridStep50DefaultPhasePlain(benchmark::State& state) {
  GridFixture f(50, 6, true, true);
  const PlainGridSink plain(f.rect);
  const auto plainStep = [&] { stepGrid(f.grid, f.now, f.slot, plain); };
  const auto paintedStep = [&] { stepGrid(f.grid, f.now, f.slot, *f.sink); };
  for (auto _ : state) {
    state.PauseTiming();
    f.restore();
    state.ResumeTiming();
    plainStep();
    benchmark::ClobberMemory();
  }
  double plainBest = 1e30, paintedBest = 1e30;
  for (int round = 0; round < 20; ++round) {
    plainBest = std::min(plainBest, bestOf(plainStep, f, 10));
    paintedBest = std::min(paintedBest, bestOf(paintedStep, f, 10));
  }
  state.counters["plain_vs_painter"] = plainBest / paintedBest;
}
BENCHMARK(BM_GridStep50DefaultPhasePlain)->Unit(benchmark::kMicrosecond);

void BM_GridStep50DefaultChirp(benchmark::State& state) {
  timeStepAgainstFloor(state, 50, 6, false, true, true);
}
BENCHMARK(BM_GridStep50DefaultChirp)->Unit(benchmark::kMicrosecond);

void BM_GridBuild300(benchmark::State& state) {
  HeadlessFrontend frontend;
  resetMachine(&frontend);
  simSettings() = SimSettings{};
  simSettings().gridRows = 300;
  simSettings().gridColumns = 300;
  seedRandom(7);
  Grid grid;
  for (auto _ : state) {
    buildGrid(grid, simSettings(), randomState());
    benchmark::DoNotOptimize(grid.cells);
    freeGrid(grid);
  }
  resetMachine(nullptr);
}
BENCHMARK(BM_GridBuild300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zirp

namespace zirp {
namespace {

// Steps per second of the whole run loop (time box, step, pace, key poll) of the default
// grid on the wall clock, headless on the real clock and in the window (which needs a
// display; under Xvfb: xvfb-run -a build/release/zirp_bench --benchmark_filter=GridRunLoop),
// the window at its own size (argument 0) and at 640 x 480 (1). The window's benchmark
// also times both front ends in alternating rounds of half a second and prints the
// window's figure over the headless one ("vs_headless"): what polling the keyboard and
// presenting 60 frames a second cost.

// A run of the default grid on `frontend`, ready to step; every poll finds no key.
struct RunLoopFixture {
  explicit RunLoopFixture(Frontend& frontend) {
    resetMachine(&frontend);
    // A wait that outlasts the benchmark: every poll finds no key, and the script never ends.
    std::string error;
    machine().script = *parseKeyScript("<wait 2000000000>", error);
    simSettings() = SimSettings{};
    seedRandom(7);
    startGraphics();
    PrcScatter scatter;
    startGrid(grid, simSettings(), randomState(), scatter);
    rect = startGridScreen(grid, scatter);
    run.emplace(grid, rect);
  }
  ~RunLoopFixture() {
    run.reset();
    freeGrid(grid);
    resetMachine(nullptr);
  }
  Grid grid;
  ScreenRect rect;
  std::optional<GridRun> run;
};

// Steps per second over `seconds` of the wall clock.
double stepsPerSecond(Frontend& frontend, double seconds) {
  RunLoopFixture f(frontend);
  std::int64_t steps = 0;
  const auto start = Clock::now();
  double elapsed = 0;
  do {
    for (int k = 0; k < 100; ++k) gridRunStep(*f.run);
    steps += 100;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < seconds);
  return static_cast<double>(steps) / elapsed;
}

void runLoop(benchmark::State& state, Frontend& frontend) {
  std::int64_t steps = 0;
  {
    RunLoopFixture f(frontend);
    for (auto _ : state) {
      gridRunStep(*f.run);
      ++steps;
    }
  }
  state.counters["steps_per_s"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

void BM_GridRunLoopHeadless(benchmark::State& state) {
  HeadlessFrontend frontend(true);
  runLoop(state, frontend);
}
BENCHMARK(BM_GridRunLoopHeadless)->MinTime(3.0)->UseRealTime();

void BM_GridRunLoopWindow(benchmark::State& state) {
  std::string error;
  SdlOptions options;
  options.scale = static_cast<int>(state.range(0));  // 0: the window's own choice
  std::unique_ptr<Frontend> frontend = createSdlFrontend(options, error);
  if (!frontend) {
    state.SkipWithError(error.c_str());
    for (auto _ : state) {
    }
    return;
  }
  runLoop(state, *frontend);
  // The best round of each, so that load on the machine between them does not skew it.
  HeadlessFrontend headless(true);
  double windowBest = 0, headlessBest = 0;
  for (int round = 0; round < 4; ++round) {
    windowBest = std::max(windowBest, stepsPerSecond(*frontend, 0.5));
    headlessBest = std::max(headlessBest, stepsPerSecond(headless, 0.5));
  }
  state.counters["headless_steps_per_s"] = headlessBest;
  state.counters["window_steps_per_s"] = windowBest;
  state.counters["vs_headless"] = windowBest / headlessBest;
}
BENCHMARK(BM_GridRunLoopWindow)->Arg(0)->Arg(1)->MinTime(3.0)->UseRealTime();

}  // namespace
}  // namespace zirp
