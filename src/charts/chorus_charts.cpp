// The shared charts, through the canvas procedures only. The histogram reads the period
// distribution from the settings: its bins span the range the periods are drawn from.
#include "charts/chorus_charts.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "model/settings.hpp"
#include "platform/canvas.hpp"

namespace zirp {

namespace {

// Odd, so that one bin lies in the middle: the 9 and the 8 bar widths further down count on 17.
constexpr int kBinCount = 17;

}  // namespace

void drawPrcScatter(const ScreenRect& box, const PrcScatter& scatter) {
  drawRectangle(box.x1, box.y1, box.x2, box.y2);
  const int centreY = box.y2 - (box.y2 - box.y1) / 2;
  for (const PrcPerception& point : scatter) {
    // Ten time units share a pixel. Screen y grows downwards, hence the minus: a positive
    // cycleStart lands above the centre line.
    putPixel(box.x1 + point.chirpTime / 10, centreY - point.cycleStart / 10, 14);
  }
}

void drawPeriodHistogram(const ScreenRect& box, const Population& population) {
  const std::int16_t count = simSettings().individualCount;
  std::vector<std::int32_t> periods;
  // A negative count cast to size_t would ask for a huge reserve; held at 0, it gives an empty
  // list, as the loop then does not run.
  periods.reserve(static_cast<std::size_t>(std::max<int>(count, 0)));
  for (int i = 1; i <= count; ++i) periods.push_back(population[i].period);
  drawPeriodHistogramOf(box, periods);
}

void drawPeriodHistogramOf(const ScreenRect& box, std::span<const std::int32_t> periods) {
  const SimSettings& s = simSettings();
  std::array<double, kBinCount + 1> bins{};  // 1..17
  std::int32_t a = 10;                       // half the labelled range when all periods are equal
  if (s.periodSpread == 0) {
    // The bin width would be 0 here, and the division by it below meaningless.
    bins[9] = static_cast<double>(periods.size());
  } else {
    // Normal draws have no hard limit, so the range stops at four spreads and the end bins take
    // whatever lies beyond.
    a = s.gaussianPeriods ? 4 * s.periodSpread : s.periodSpread;
    const double width = 2.0 * a / kBinCount;
    for (const std::int32_t period : periods) {
      // With mean 2000 and a = 170 the width is 20: period 2000 gives 9.5, bin 9; 1830 gives 1,
      // bin 1; 2170 gives 18, which the upper branch puts in bin 17.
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
  // Whole pixels only: a box 200 wide gives bars of 11, with 3 pixels left over at the right.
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
    // Ticks and numbers fall below the box, so the caller must leave room there.
    drawLine(label.x, baseY, label.x, baseY + 5);
    drawTextAt(label.x, baseY + 10, std::to_string(label.value));
  }
}

}  // namespace zirp
