// Drawing of a real-time run. Everything goes through the canvas procedures, and draws
// only what it is handed: the scatter's perceptions come from the engine's start, which
// draws them from the run's random sequence in their fixed place.
#include "realtime/realtime_display.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <vector>

#include "model/draws.hpp"
#include "platform/canvas.hpp"

namespace zirp {

namespace {

constexpr ScreenRect kScatterBox{10, 10, 110, 110};
constexpr ScreenRect kHistogramBox{510, 10, 610, 110};

// No whole second of a 32-bit clock reading divided by 1000 can take this value.
constexpr std::int32_t kNoSecondShown = std::numeric_limits<std::int32_t>::min();

std::int32_t lastSecond = 0;

std::string twoDigits(std::int32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", static_cast<int>(value));
  return buffer;
}

}  // namespace

std::int32_t& lastShownSecond() {
  return lastSecond;
}

void forgetShownSecond() {
  lastSecond = kNoSecondShown;
}

void drawRealtimeScreen(const ScreenRect& area, const Population& population,
                        const PrcScatter& scatter) {
  setBackgroundColour(0);
  clearGraphics();
  setDrawColour(11);
  drawPrcScatter(kScatterBox, scatter);
  drawPeriodHistogram(kHistogramBox, population);
  setDrawColour(11);
  drawRectangle(area.x1 - 3, area.y1 - 3, area.x2 + 3, area.y2 + 3);
  drawRectangle(area.x1 - 1, area.y1 - 1, area.x2 + 1, area.y2 + 1);
}

void drawIndividual(int x, int y, bool chirping, const ScreenRect& area) {
  setViewport(area.x1, area.y1, area.x2, area.y2, true);
  setDrawColour(12);
  drawCircle(x, y, 5);
  setFillStyle(SolidFill, chirping ? 14 : 8);
  floodFill(x, y, 12);
}

std::string elapsedTimeText(std::int32_t elapsedSeconds) {
  const std::int32_t hours = elapsedSeconds / 3600;
  const std::int32_t minutes = (elapsedSeconds / 60) % 60;
  const std::int32_t seconds = elapsedSeconds % 60;
  return twoDigits(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(seconds);
}

void showElapsedTime(Millis now) {
  const std::int32_t second = now / 1000;
  if (second == lastSecond) return;
  lastSecond = second;
  const std::int32_t elapsed = second - simSettings().runStartMillis / 1000;

  setViewport(0, 0, 619, 479, true);
  setDrawColour(11);
  setFillStyle(SolidFill, 1);
  fillBar3d(10, 390, 110, 410, 0, true);
  setDrawColour(14);
  setTextJustify(RightText, CentreTextV);
  setTextSize(6);
  drawTextAt(100, 398, elapsedTimeText(elapsed));
}

}  // namespace zirp
