// Cost of presenting one frame, the work a front end does per redraw: the text screen
// to ARGB, and the graphics canvas to ARGB. Each reports "vs_floor": its time over that
// of the simplest palette lookup of as many pixels (inlined below, one table read per
// pixel from ready colour numbers), measured in the same run. Build in Release and run:
//   build/release/zirp_bench --benchmark_filter='Present|RenderText'
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "floor.hpp"
#include "platform/canvas.hpp"
#include "platform/render.hpp"
#include "platform/text_console.hpp"

namespace zirp {
namespace {

// A busy text screen: every character and a spread of colours, so that no glyph row
// or colour is special.
TextConsole busyConsole() {
  TextConsole console;
  for (int cell = 0; cell < kTextCells; ++cell) {
    console.memory[2 * cell] = static_cast<std::uint8_t>(cell % 256);
    console.memory[2 * cell + 1] = static_cast<std::uint8_t>((cell * 37) % 128);
  }
  console.cursorX = 40;
  console.cursorY = 12;
  return console;
}

// The floor: colour numbers to ARGB through a 16-entry table.
[[gnu::noinline, gnu::aligned(64)]] void paletteLookup(const std::uint8_t* indices, int count,
                                                       std::uint32_t* out) {
  static constexpr std::uint32_t kTable[16] = {0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA,
                                               0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
                                               0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF,
                                               0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF};
  for (int i = 0; i < count; ++i) out[i] = kTable[indices[i] & 15];
}

void BM_RenderTextIndices(benchmark::State& state) {
  const Cp437Font& font = systemFont();
  const TextConsole console = busyConsole();
  std::vector<std::uint8_t> indices(kTextPixelWidth * kTextPixelHeight);
  for (auto _ : state) {
    renderTextScreen(console, font, true, indices.data());
    benchmark::DoNotOptimize(indices.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kTextPixelWidth * kTextPixelHeight);
}
BENCHMARK(BM_RenderTextIndices);

void BM_PresentTextFrame(benchmark::State& state) {
  const Cp437Font& font = systemFont();
  const TextConsole console = busyConsole();
  std::vector<std::uint8_t> indices(kTextPixelWidth * kTextPixelHeight);
  renderTextScreen(console, font, true, indices.data());
  std::vector<std::uint32_t> argb(indices.size());
  auto present = [&](int) {
    renderTextScreenArgb(console, font, true, argb.data());
    benchmark::DoNotOptimize(argb.data());
    benchmark::ClobberMemory();
  };
  for (auto _ : state) present(0);
  state.SetItemsProcessed(state.iterations() * kTextPixelWidth * kTextPixelHeight);
  auto floor = [&](int) {
    paletteLookup(indices.data(), static_cast<int>(indices.size()), argb.data());
    benchmark::DoNotOptimize(argb.data());
    benchmark::ClobberMemory();
  };
  state.counters["vs_floor"] = bench::ratioOfRounds(present, floor, 20);
}
BENCHMARK(BM_PresentTextFrame);

void BM_PresentCanvasFrame(benchmark::State& state) {
  std::vector<std::uint8_t> pixels(kCanvasWidth * kCanvasHeight);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 640) % 16);
  std::vector<std::uint32_t> argb(pixels.size());
  const int count = static_cast<int>(pixels.size());
  auto present = [&](int) {
    indicesToArgb(pixels.data(), count, argb.data());
    benchmark::DoNotOptimize(argb.data());
    benchmark::ClobberMemory();
  };
  for (auto _ : state) present(0);
  state.SetItemsProcessed(state.iterations() * kCanvasWidth * kCanvasHeight);
  auto floor = [&](int) {
    paletteLookup(pixels.data(), count, argb.data());
    benchmark::DoNotOptimize(argb.data());
    benchmark::ClobberMemory();
  };
  state.counters["vs_floor"] = bench::ratioOfRounds(present, floor, 20);
}
BENCHMARK(BM_PresentCanvasFrame);

}  // namespace
}  // namespace zirp
