// The strip chart. A band is individualCount traces of traceWidth pixels, followed by a
// gap of 10 pixels; the drawing cursor lives in the settings record beside the view's
// settings, so it survives between runs, but every run starts a new page.
#include "timecourse/sequence_display.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "model/settings.hpp"
#include "platform/canvas.hpp"

namespace zirp {

namespace {

constexpr int kChartLeft = 10;     // x of column 0
constexpr int kChartTop = 25;      // top of band 1
constexpr int kChartBottom = 479;  // lowest row a band may reach
constexpr int kBandGap = 10;
constexpr int kRulerRight = 629;
constexpr std::uint8_t kColourSilent = 1;     // blue
constexpr std::uint8_t kColourChirping = 14;  // yellow

// The common first half of both column operations: advance the cursor, find the band's
// top; false when the band does not fit.
bool nextColumn(int& x, std::int32_t& top) {
  SimSettings& s = simSettings();
  s.traceColumn = static_cast<std::int16_t>(s.traceColumn + 1);
  if (s.traceColumn + 20 > kCanvasWidth - 1) {
    s.traceBand = static_cast<std::int16_t>(s.traceBand + 1);
    s.traceColumn = 1;
  }
  x = s.traceColumn + kChartLeft;
  top = bandTop(s.traceBand, s.traceWidth, s.individualCount);
  return top + std::int32_t{s.traceWidth} * s.individualCount <= kChartBottom;
}

}  // namespace

std::int32_t bandTop(int band, int width, int count) {
  return (std::int32_t{width} * count + kBandGap) * (band - 1) + kChartTop;
}

void drawSequenceFrame() {
  SimSettings& s = simSettings();
  setBackgroundColour(0);
  clearGraphics();
  setDrawColour(11);
  drawRectangle(0, 0, kCanvasWidth - 1, kCanvasHeight - 1);
  drawLine(0, 20, kCanvasWidth - 1, 20);
  // The dialog keeps the step within 1..500, so a second is at least two columns.
  assert(s.sequenceTimeStep >= 1 && s.sequenceTimeStep <= 500);
  const int perSecond = std::max(1, 1000 / std::max<int>(1, s.sequenceTimeStep));
  const int segments = kTraceColumns / perSecond;
  for (int i = 0; i <= segments; ++i) {
    const int colour = i % 2 == 0 ? 7 : 4;
    setDrawColour(colour);
    setFillStyle(SolidFill, colour);
    fillBar3d(i * perSecond + kChartLeft, 5, std::min((i + 1) * perSecond + 9, kRulerRight), 15, 0,
              false);
  }
  s.traceColumn = 0;
  s.traceBand = 1;
}

bool drawSingleColumn(const Population& displayState) {
  int x = 0;
  std::int32_t top = 0;
  if (!nextColumn(x, top)) return false;
  const SimSettings& s = simSettings();
  const int width = s.traceWidth;
  const int count = populationCount(s);
  // A band that fits is at most the screen's height, so the column is built whole and
  // written in one go. Each trace is stored eight pixels at a time (a loop of single bytes
  // becomes a call of memset per trace); the slack takes the last store's overhang.
  std::array<std::uint8_t, kCanvasHeight + 8> colours;
  std::uint8_t* next = colours.data();
  for (int i = 1; i <= count; ++i) {
    const std::uint64_t eight =
        0x0101010101010101ULL * (displayState[i].chirping ? kColourChirping : kColourSilent);
    for (int r = 0; r < width; r += 8) std::memcpy(next + r, &eight, 8);
    next += width;
  }
  putPixelColumn(x, static_cast<int>(top), colours.data(), static_cast<int>(next - colours.data()));
  return true;
}

bool drawSummedColumn(const Population& displayState) {
  int x = 0;
  std::int32_t top = 0;
  if (!nextColumn(x, top)) return false;
  const SimSettings& s = simSettings();
  const int count = populationCount(s);
  int chirping = 0;
  for (int i = 1; i <= count; ++i) chirping += displayState[i].chirping ? 1 : 0;
  const int y0 = static_cast<int>(top);
  const int boundary = y0 + (count - chirping) * s.traceWidth;
  setDrawColour(kColourSilent);
  drawLine(x, y0, x, boundary);
  setDrawColour(kColourChirping);
  drawLine(x, boundary, x, y0 + count * s.traceWidth);
  return true;
}

}  // namespace zirp
