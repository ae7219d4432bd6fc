// Cost of presenting a whole frame into a window of twice 640 x 480, the work the window
// does when everything changed: the text screen rendered and scaled, the canvas scaled.
// Ratios to floors written out below and timed in the same run: "vs_fill" storing the
// frame's pixels and nothing else, "vs_glyph_kernel" the plainest code that makes the
// same text picture. Build in Release and run:
//   build/release/zirp_bench --benchmark_filter='Present|RenderText|ChangedRects'
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "floor.hpp"
#include "platform/canvas.hpp"
#include "platform/frame_scaler.hpp"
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

// The window at its usual size: 640 x 480 scaled by 2.
constexpr int kWindowWidth = 2 * kCanvasWidth;
constexpr int kWindowHeight = 2 * kCanvasHeight;
constexpr int kWindowPixels = kWindowWidth * kWindowHeight;

constexpr std::uint32_t kArgb[16] = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF};

// Floor of any frame: storing its pixels, nothing computed.
[[gnu::noinline, gnu::aligned(64)]] void storeOnlyFill(std::uint32_t* out, std::uint32_t value) {
  for (int i = 0; i < kWindowPixels; ++i) out[i] = value;
}

// Floor of a text frame: the plainest glyph kernel that makes the same window picture,
// each window row straight from its glyph row, two window pixels per glyph bit (the
// cursor left out, which costs it nothing).
[[gnu::noinline, gnu::aligned(64)]] void glyphKernel(const TextConsole& console,
                                                     const Cp437Font& font, std::uint32_t* out) {
  for (int y = 0; y < kWindowHeight; ++y) {
    const int textY = (2 * y + 1) * kTextPixelHeight / (2 * kWindowHeight);
    const int row = textY / 16, glyphRow = textY % 16;
    std::uint32_t* line = out + y * kWindowWidth;
    for (int column = 0; column < kTextColumns; ++column) {
      const std::uint8_t character = console.memory[2 * (row * kTextColumns + column)];
      const std::uint8_t attribute = console.memory[2 * (row * kTextColumns + column) + 1];
      const std::uint32_t fg = kArgb[attribute & 15], bg = kArgb[(attribute >> 4) & 7];
      const unsigned bits = font.glyphs[character][glyphRow];
      for (int x = 0; x < 8; ++x) {
        const std::uint32_t colour = (bits & (0x80u >> x)) ? fg : bg;
        line[16 * column + 2 * x] = colour;
        line[16 * column + 2 * x + 1] = colour;
      }
    }
  }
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

// A whole text frame as the window shows it: the screen rendered, scaled into the window.
void BM_PresentTextFrame(benchmark::State& state) {
  const Cp437Font& font = systemFont();
  const TextConsole console = busyConsole();
  std::vector<std::uint8_t> indices(kTextPixelWidth * kTextPixelHeight);
  std::vector<std::uint32_t> window(kWindowPixels);
  FrameScaler scaler;
  setupFrameScaler(scaler, kTextPixelWidth, kTextPixelHeight, {0, 0, kWindowWidth, kWindowHeight});
  auto present = [&](int) {
    renderTextScreen(console, font, true, indices.data());
    paintScaled(scaler, indices.data(), {0, 0, kTextPixelWidth, kTextPixelHeight}, kArgb,
                window.data(), kWindowWidth);
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  };
  for (auto _ : state) present(0);
  state.SetItemsProcessed(state.iterations() * kWindowPixels);
  auto fill = [&](int i) {
    storeOnlyFill(window.data(), kArgb[i & 15]);
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  };
  auto kernel = [&](int) {
    glyphKernel(console, font, window.data());
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  };
  state.counters["vs_fill"] = bench::ratioOfRounds(present, fill, 20);
  state.counters["vs_glyph_kernel"] = bench::ratioOfRounds(present, kernel, 20);
}
BENCHMARK(BM_PresentTextFrame);

// A whole graphics frame scaled into the window.
void BM_PresentCanvasFrame(benchmark::State& state) {
  std::vector<std::uint8_t> pixels(kCanvasWidth * kCanvasHeight);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 640) % 16);
  std::vector<std::uint32_t> window(kWindowPixels);
  FrameScaler scaler;
  setupFrameScaler(scaler, kCanvasWidth, kCanvasHeight, {0, 0, kWindowWidth, kWindowHeight});
  auto present = [&](int) {
    paintScaled(scaler, pixels.data(), {0, 0, kCanvasWidth, kCanvasHeight}, kArgb, window.data(),
                kWindowWidth);
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  };
  for (auto _ : state) present(0);
  state.SetItemsProcessed(state.iterations() * kWindowPixels);
  auto fill = [&](int i) {
    storeOnlyFill(window.data(), kArgb[i & 15]);
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  };
  state.counters["vs_fill"] = bench::ratioOfRounds(present, fill, 20);
}
BENCHMARK(BM_PresentCanvasFrame);

// What a frame of A with 200 individuals costs: finding the few changed rectangles of
// the canvas (about 40 circles a frame) against reading both pictures once.
void BM_FindChangedRects(benchmark::State& state) {
  std::vector<std::uint8_t> shown(kCanvasWidth * kCanvasHeight, 8), now = shown;
  for (int k = 0; k < 40; ++k) {
    const int x = 20 + (k * 97) % 600, y = 20 + (k * 61) % 440;
    for (int dy = 0; dy < 10; ++dy)
      for (int dx = 0; dx < 10; ++dx) now[(y + dy) * kCanvasWidth + x + dx] = 14;
  }
  std::vector<PixelRect> rects;
  auto find = [&](int) {
    rects.clear();
    changedRects(now.data(), shown.data(), kCanvasWidth, kCanvasHeight, rects);
    benchmark::DoNotOptimize(rects.data());
  };
  for (auto _ : state) find(0);
  auto read = [&](int) {
    std::uint64_t folded = 0;
    for (std::size_t i = 0; i < now.size(); ++i) folded += now[i] ^ shown[i];
    benchmark::DoNotOptimize(folded);
  };
  state.counters["vs_read_both"] = bench::ratioOfRounds(find, read, 20);
}
BENCHMARK(BM_FindChangedRects);

}  // namespace
}  // namespace zirp
