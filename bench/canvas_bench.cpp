// Speed of the canvas primitives the screens lean on: filled bars (a whole-screen bar
// and one 5 x 95 histogram bar) and flood fills (an individual's radius-5 disc and a
// screen-sized region). The whole-screen bar reports "vs_floor": its time over one
// memset of the screen, measured in the same run. Run:
//   build/release/zirp_bench --benchmark_filter='FillBar|Histogram|FloodFill'
#include <benchmark/benchmark.h>

#include <cstring>

#include "floor.hpp"
#include "platform/canvas.hpp"
#include "platform/machine.hpp"

namespace zirp {
namespace {

// The floor: the screen's bytes set in one call.
[[gnu::noinline, gnu::aligned(64)]] void setScreen(std::uint8_t* pixels, int colour) {
  std::memset(pixels, colour, static_cast<std::size_t>(kCanvasWidth) * kCanvasHeight);
}

void BM_FillBarScreen(benchmark::State& state) {
  resetCanvas();
  const int pattern = static_cast<int>(state.range(0));
  auto bar = [pattern](int) {
    setFillStyle(pattern, 1);
    fillBar(0, 0, kCanvasWidth - 1, kCanvasHeight - 1);
    benchmark::DoNotOptimize(canvas().pixels.data());
    benchmark::ClobberMemory();
  };
  for (auto _ : state) bar(0);
  state.SetItemsProcessed(state.iterations() * kCanvasWidth * kCanvasHeight);
  auto floor = [](int k) {
    setScreen(canvas().pixels.data(), k & 1);
    benchmark::DoNotOptimize(canvas().pixels.data());
    benchmark::ClobberMemory();
  };
  state.counters["vs_floor"] = bench::ratioOfRounds(bar, floor, 200);
}
BENCHMARK(BM_FillBarScreen)->Arg(SolidFill)->Arg(CloseDotFill);

// One bar of the period histogram: close dots with an outline.
void BM_HistogramBar(benchmark::State& state) {
  resetCanvas();
  setDrawColour(14);
  setFillStyle(CloseDotFill, 14);
  for (auto _ : state) {
    fillBar3d(555, 15, 560, 110, 0, true);
    benchmark::DoNotOptimize(canvas().pixels.data());
  }
}
BENCHMARK(BM_HistogramBar);

// An individual switching between silent and chirping.
void BM_FloodFillRing(benchmark::State& state) {
  resetCanvas();
  setDrawColour(12);
  drawCircle(320, 240, 5);
  int colour = 8;
  for (auto _ : state) {
    colour ^= 8 ^ 14;
    setFillStyle(SolidFill, colour);
    floodFill(320, 240, 12);
    benchmark::DoNotOptimize(canvas().pixels.data());
  }
}
BENCHMARK(BM_FloodFillRing);

void BM_FloodFillScreen(benchmark::State& state) {
  resetCanvas();
  setDrawColour(12);
  drawRectangle(0, 0, kCanvasWidth - 1, kCanvasHeight - 1);
  const int pattern = static_cast<int>(state.range(0));
  int colour = 8;
  for (auto _ : state) {
    colour ^= 8 ^ 14;
    setFillStyle(pattern, colour);
    floodFill(320, 240, 12);
    benchmark::DoNotOptimize(canvas().pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * (kCanvasWidth - 2) * (kCanvasHeight - 2));
}
BENCHMARK(BM_FloodFillScreen)->Arg(SolidFill)->Arg(CloseDotFill);

}  // namespace
}  // namespace zirp
