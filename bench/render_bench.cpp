// Cost of presenting one frame, the work a front end does per redraw: the text screen
// to colour numbers to ARGB, and the graphics canvas to ARGB. A window presents at most
// 60 frames a second, so either path should stay far below 16.7 ms. Build in Release and
// run:
//   build/release/zirp_bench --benchmark_filter='Present|RenderText'
#include <benchmark/benchmark.h>

#include <vector>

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
  std::vector<std::uint32_t> argb(indices.size());
  for (auto _ : state) {
    renderTextScreen(console, font, true, indices.data());
    indicesToArgb(indices.data(), static_cast<int>(indices.size()), argb.data());
    benchmark::DoNotOptimize(argb.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kTextPixelWidth * kTextPixelHeight);
}
BENCHMARK(BM_PresentTextFrame);

void BM_PresentCanvasFrame(benchmark::State& state) {
  std::vector<std::uint8_t> pixels(kCanvasWidth * kCanvasHeight);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 640) % 16);
  std::vector<std::uint32_t> argb(pixels.size());
  for (auto _ : state) {
    indicesToArgb(pixels.data(), static_cast<int>(pixels.size()), argb.data());
    benchmark::DoNotOptimize(argb.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCanvasWidth * kCanvasHeight);
}
BENCHMARK(BM_PresentCanvasFrame);

}  // namespace
}  // namespace zirp
