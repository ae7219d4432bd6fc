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

constexpr int kBinCount = 17;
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

void drawPrcScatter(const ScreenRect& box, const PrcScatter& scatter) {
  drawRectangle(box.x1, box.y1, box.x2, box.y2);
  const int centreY = box.y2 - (box.y2 - box.y1) / 2;
  for (const PrcPerception& point : scatter) {
    putPixel(box.x1 + point.chirpTime / 10, centreY - point.cycleStart / 10, 14);
  }
}

void drawPeriodHistogram(const ScreenRect& box, const Population& population) {
  const std::int16_t count = simSettings().individualCount;
  std::vector<std::int32_t> periods;
  periods.reserve(static_cast<std::size_t>(std::max<int>(count, 0)));
  for (int i = 1; i <= count; ++i) periods.push_back(population[i].period);
  drawPeriodHistogramOf(box, periods);
}

void drawPeriodHistogramOf(const ScreenRect& box, std::span<const std::int32_t> periods) {
  const SimSettings& s = simSettings();
  std::array<double, kBinCount + 1> bins{};  // 1..17
  std::int32_t a = 10;                       // half the labelled range when all periods are equal
  if (s.periodSpread == 0) {
    bins[9] = static_cast<double>(periods.size());
  } else {
    a = s.gaussianPeriods ? 4 * s.periodSpread : s.periodSpread;
    const double width = 2.0 * a / kBinCount;
    for (const std::int32_t period : periods) {
      const double pos = (period + a - s.meanPeriod) / width + 1;
      if (pos < 1) {
        bins[1] += 1;
      } else if (pos > kBinCount) {
        bins[kBinCount] += 1;
      } else {
        bins[static_cast<int>(pos)] += 1;
      }
    }
  }
  const double tallest = *std::max_element(bins.begin() + 1, bins.end());

  setDrawColour(11);
  drawRectangle(box.x1, box.y1, box.x2, box.y2);
  const int baseX = box.x1 + 5;
  const int baseY = box.y2;
  const int height = (box.y2 - box.y1) - 5;
  const int barWidth = ((box.x2 - box.x1) - 10) / kBinCount;
  const double scale = height / tallest;

  setDrawColour(14);
  setFillStyle(CloseDotFill, 14);
  for (int k = 1; k <= kBinCount; ++k) {
    fillBar3d(baseX + (k - 1) * barWidth, baseY - roundHalfAway(bins[k] * scale),
              baseX + k * barWidth, baseY, 0, true);
  }

  setDrawColour(15);
  setTextJustify(CentreTextH, CentreTextV);
  setTextSize(4);
  const bool centred = s.gaussianPeriods;  // normal periods label bin centres, uniform ones edges
  const int middleX = baseX + 8 * barWidth + barWidth / 2;
  const int leftX = centred ? baseX + barWidth / 2 : baseX;
  const int rightX =
      centred ? baseX + kBinCount * barWidth - barWidth / 2 : baseX + kBinCount * barWidth;
  const struct {
    int x;
    std::int32_t value;
  } labels[] = {{middleX, s.meanPeriod}, {leftX, s.meanPeriod - a}, {rightX, s.meanPeriod + a}};
  for (const auto& label : labels) {
    drawLine(label.x, baseY, label.x, baseY + 5);
    drawTextAt(label.x, baseY + 10, std::to_string(label.value));
  }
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
