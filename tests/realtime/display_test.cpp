// Pixel checks of the real-time screen: histogram bars and labels, the scatter of the
// phase response, the individuals, the frame and the elapsed time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "model/draws.hpp"
#include "platform/canvas.hpp"
#include "realtime/realtime.hpp"
#include "realtime/realtime_display.hpp"
#include "realtime_fixture.hpp"

namespace zirp {
namespace {

int pixel(int x, int y) {
  return canvas().pixels[y * kCanvasWidth + x];
}

std::vector<std::uint8_t> region(int left, int top, int right, int bottom) {
  std::vector<std::uint8_t> out;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) out.push_back(static_cast<std::uint8_t>(pixel(x, y)));
  }
  return out;
}

class DisplayTest : public RealtimeTest {
 protected:
  void SetUp() override {
    RealtimeTest::SetUp();
    resetCanvas();
  }

  void setPeriods(const std::vector<std::int32_t>& periods) {
    simSettings().individualCount = static_cast<std::int16_t>(periods.size());
    for (std::size_t i = 0; i < periods.size(); ++i) population[i + 1].period = periods[i];
  }

  // The three labels as the histogram should write them, on an empty canvas.
  static std::vector<std::uint8_t> expectedLabels(const std::vector<std::pair<int, int>>& labels) {
    resetCanvas();
    setDrawColour(15);
    setTextJustify(CentreTextH, CentreTextV);
    setTextSize(4);
    for (const auto& [x, value] : labels) drawTextAt(x, 120, std::to_string(value));
    return region(500, 116, 625, 135);
  }

  Population population{};
};

constexpr ScreenRect kHistogramBox{510, 10, 610, 110};

TEST_F(DisplayTest, HistogramWithoutSpreadIsOneFullBarLabelledTenEitherSide) {
  simSettings().periodSpread = 0;
  setPeriods(std::vector<std::int32_t>(16, 2000));
  drawPeriodHistogram(kHistogramBox, population);

  for (int x = 555; x <= 560; ++x) EXPECT_EQ(pixel(x, 15), 14) << x;  // 95 pixels high
  EXPECT_EQ(pixel(557, 14), 0);
  std::set<int> inside;
  for (int y = 16; y < 110; ++y) {
    for (int x = 556; x <= 559; ++x) inside.insert(pixel(x, y));
  }
  EXPECT_EQ(inside, (std::set<int>{0, 14}));  // close dots, not solid
  for (int x = 515; x <= 600; ++x) {
    EXPECT_TRUE(pixel(x, 110) == 14 || pixel(x, 110) == 15) << x;  // empty bars and ticks
  }
  EXPECT_EQ(pixel(552, 60), 0);  // the neighbouring bins are empty
  EXPECT_EQ(pixel(510, 60), 11);
  for (int x : {517, 557, 598}) {
    for (int y = 111; y <= 115; ++y) EXPECT_EQ(pixel(x, y), 15) << x << "," << y;
  }
  const std::vector<std::uint8_t> drawn = region(500, 116, 625, 135);
  EXPECT_EQ(drawn, expectedLabels({{557, 2000}, {517, 1990}, {598, 2010}}));
}

TEST_F(DisplayTest, UniformPeriodsAtTheRangeEndsFallIntoTheEndBins) {
  simSettings().gaussianPeriods = false;
  setPeriods({2100, 1900, 2000});  // positions 18, 1 and 9.5
  drawPeriodHistogram(kHistogramBox, population);

  for (int x : {515, 520, 555, 560, 595, 600}) EXPECT_EQ(pixel(x, 15), 14) << x;
  for (int x : {530, 575, 590}) EXPECT_EQ(pixel(x, 15), 0) << x;
  for (int x : {515, 557, 600}) EXPECT_EQ(pixel(x, 113), 15) << x;  // bin edges, not centres
  EXPECT_EQ(pixel(517, 113), 0);
  const std::vector<std::uint8_t> drawn = region(500, 116, 625, 135);
  EXPECT_EQ(drawn, expectedLabels({{557, 2000}, {515, 1900}, {600, 2100}}));
}

TEST_F(DisplayTest, NormalPeriodsSpanFourSpreadsAndScaleToTheTallestBin) {
  simSettings().periodSpread = 50;  // range 1800..2200, bins 23.53 ms wide
  setPeriods({1700, 1810, 2000, 2000, 2199, 2300});
  drawPeriodHistogram(kHistogramBox, population);
  for (int x : {515, 555, 595}) EXPECT_EQ(pixel(x, 15), 14) << x;  // 2 each: full height
  for (int x : {520 + 1, 590 - 1}) EXPECT_EQ(pixel(x, 15), 0) << x;
  for (int x : {517, 557, 598}) EXPECT_EQ(pixel(x, 113), 15) << x;
}

TEST_F(DisplayTest, ScatterWithoutNoiseLiesOnTheBareCurve) {
  // Every yellow pixel must belong to a perception time t of its column.
  auto offCurve = [] {
    int count = 0;
    std::set<int> columns;
    for (int y = 0; y < 200; ++y) {
      for (int x = 10; x <= 110; ++x) {
        if (pixel(x, y) != 14) continue;
        columns.insert(x);
        bool onCurve = false;
        for (int t = (x - 10) * 10; t <= (x - 10) * 10 + 9 && t <= 1000; ++t) {
          const double phase = t / 1000.0;
          const int shift = phase <= 0 || phase >= 1
                                ? 0
                                : roundHalfAway(phaseResponseCurve(simSettings(), phase) * 1000);
          onCurve = onCurve || y == 60 - shift / 10;
        }
        count += !onCurve;
      }
    }
    EXPECT_GT(columns.size(), 90u);
    return count;
  };
  noiseOff();
  setDrawColour(11);
  drawPrcScatter({10, 10, 110, 110}, drawPrcPerceptions(simSettings(), randomState()));
  EXPECT_EQ(offCurve(), 0);

  resetCanvas();
  simSettings() = SimSettings{};
  drawPrcScatter({10, 10, 110, 110}, drawPrcPerceptions(simSettings(), randomState()));
  EXPECT_GT(offCurve(), 0);  // with noise the points leave it
}

TEST_F(DisplayTest, ScreenHasADoubleFrameWithBlackBetween) {
  const ScreenRect area = populationArea(Line);  // (10, 200, 610, 250)
  setPeriods(std::vector<std::int32_t>(4, 2000));
  drawRealtimeScreen(area, population, drawPrcPerceptions(simSettings(), randomState()));
  const int midY = 225, midX = 300;
  const std::vector<int> across{pixel(7, midY), pixel(8, midY), pixel(9, midY), pixel(10, midY)};
  EXPECT_EQ(across, (std::vector<int>{11, 0, 11, 0}));
  const std::vector<int> right{pixel(610, midY), pixel(611, midY), pixel(612, midY),
                               pixel(613, midY), pixel(614, midY)};
  EXPECT_EQ(right, (std::vector<int>{0, 11, 0, 11, 0}));
  const std::vector<int> down{pixel(midX, 196), pixel(midX, 197), pixel(midX, 198),
                              pixel(midX, 199), pixel(midX, 251), pixel(midX, 252),
                              pixel(midX, 253), pixel(midX, 254)};
  EXPECT_EQ(down, (std::vector<int>{0, 11, 0, 11, 11, 0, 11, 0}));
}

TEST_F(DisplayTest, IndividualIsARedRingFilledYellowOrGreyClippedToTheArea) {
  const ScreenRect area = populationArea(AllTogether);  // (170, 50, 450, 290)
  setPeriods(std::vector<std::int32_t>(4, 2000));
  drawRealtimeScreen(area, population, drawPrcPerceptions(simSettings(), randomState()));

  drawIndividual(20, 30, true, area);
  EXPECT_EQ(pixel(190, 80), 14);
  EXPECT_EQ(pixel(193, 80), 14);
  EXPECT_EQ(pixel(195, 80), 12);
  EXPECT_EQ(pixel(190, 75), 12);
  EXPECT_EQ(pixel(196, 80), 0);
  drawIndividual(20, 30, false, area);
  EXPECT_EQ(pixel(190, 80), 8);
  EXPECT_EQ(pixel(193, 80), 8);
  EXPECT_EQ(pixel(195, 80), 12);

  drawIndividual(2, 100, true, area);  // the ring would cross the frame
  EXPECT_EQ(pixel(172, 150), 14);
  EXPECT_EQ(pixel(169, 150), 11);
  EXPECT_EQ(pixel(168, 150), 0);
  EXPECT_EQ(pixel(167, 150), 11);
}

TEST_F(DisplayTest, ElapsedTimeChangesWithTheClocksWholeSecond) {
  simSettings().runStartMillis = 1500;
  forgetShownSecond();
  showElapsedTime(1500);
  EXPECT_EQ(pixel(10, 390), 11);
  EXPECT_EQ(pixel(110, 410), 11);
  EXPECT_EQ(pixel(12, 392), 1);
  const std::vector<std::uint8_t> atStart = region(0, 380, 120, 420);
  EXPECT_NE(atStart, std::vector<std::uint8_t>(atStart.size(), 0));
  showElapsedTime(1990);
  EXPECT_EQ(region(0, 380, 120, 420), atStart);
  showElapsedTime(2000);  // 500 ms after the start, but a new second of the clock
  const std::vector<std::uint8_t> oneSecond = region(0, 380, 120, 420);
  EXPECT_NE(oneSecond, atStart);

  // The same texts from a run that started on a whole second.
  resetCanvas();
  simSettings().runStartMillis = 0;
  forgetShownSecond();
  showElapsedTime(0);
  EXPECT_EQ(region(0, 380, 120, 420), atStart);
  showElapsedTime(1000);
  EXPECT_EQ(region(0, 380, 120, 420), oneSecond);
}

TEST_F(DisplayTest, ElapsedTimeIsYellowInsideItsBoxEndingNearItsRightEdge) {
  simSettings().runStartMillis = 0;
  // 00:01:05, 99:59:59 and the widest the clock allows, 596:31:23.
  for (const Millis now : {65000, 99 * 3600000 + 3599000, INT32_MAX}) {
    resetCanvas();
    forgetShownSecond();
    showElapsedTime(now);
    int right = 0;
    for (int y = 0; y < kCanvasHeight; ++y) {
      for (int x = 0; x < kCanvasWidth; ++x) {
        if (pixel(x, y) != 14) continue;
        ASSERT_TRUE(x > 10 && x < 110 && y > 390 && y < 410) << x << "," << y << " at " << now;
        right = std::max(right, x);
      }
    }
    EXPECT_LE(right, 100) << now;  // justified right at x = 100
    EXPECT_GE(right, 97) << now;
  }
}

// The columns of row band [top, bottom] that hold ink of `colour`, as runs of adjacent
// columns: [first, last] each.
std::vector<std::pair<int, int>> inkRuns(int top, int bottom, int colour) {
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < kCanvasWidth; ++x) {
    bool ink = false;
    for (int y = top; y <= bottom; ++y) ink = ink || pixel(x, y) == colour;
    if (!ink) continue;
    if (!runs.empty() && runs.back().second == x - 1) {
      runs.back().second = x;
    } else {
      runs.push_back({x, x});
    }
  }
  return runs;
}

// The tick labels at the widest values the dialogs allow (periods 1000 to 5000 ms with a
// spread up to 500, four spreads either side for normal periods): three labels that do
// not touch, in the real-time screen's box and the automaton's.
TEST_F(DisplayTest, HistogramLabelsNeverTouchAtTheWidestValues) {
  const struct {
    std::int16_t mean, spread;
    bool gaussian;
  } settings[] = {{1000, 500, true},  {5000, 500, true},  {3000, 500, true},
                  {1000, 500, false}, {5000, 500, false}, {1000, 0, true}};
  const struct {
    ScreenRect box;
    int labelY;
  } boxes[] = {{kHistogramBox, 120}, {{10, 160, 110, 250}, 260}};
  for (const auto& s : settings) {
    for (const auto& b : boxes) {
      SCOPED_TRACE(std::to_string(s.mean) + " +- " + std::to_string(s.spread) +
                   (s.gaussian ? " normal, box at " : " uniform, box at ") +
                   std::to_string(b.box.x1));
      resetCanvas();
      simSettings().meanPeriod = s.mean;
      simSettings().periodSpread = s.spread;
      simSettings().gaussianPeriods = s.gaussian;
      setPeriods({s.mean});
      drawPeriodHistogram(b.box, population);
      // Below the ticks: only the labels' ink.
      const auto runs = inkRuns(b.box.y2 + 6, b.labelY + 8, 15);
      ASSERT_GE(runs.size(), 3u);
      // Each run of ink belongs to the label whose place is nearest: the centres of bins
      // 1, 9 and 17 for normal periods, the outer bin edges for uniform ones.
      const int baseX = b.box.x1 + 5;
      const int places[3] = {s.gaussian ? baseX + 2 : baseX, baseX + 42,
                             s.gaussian ? baseX + 82 : baseX + 85};
      int first[3] = {kCanvasWidth, kCanvasWidth, kCanvasWidth}, last[3] = {-1, -1, -1};
      for (const auto& [from, to] : runs) {
        int nearest = 0;
        for (int k = 1; k < 3; ++k) {
          if (std::abs((from + to) / 2 - places[k]) < std::abs((from + to) / 2 - places[nearest]))
            nearest = k;
        }
        first[nearest] = std::min(first[nearest], from);
        last[nearest] = std::max(last[nearest], to);
      }
      for (int k = 0; k < 3; ++k) ASSERT_GE(last[k], 0) << "label " << k << " has no ink";
      // At least one blank column between neighbours.
      EXPECT_LT(last[0] + 1, first[1]);
      EXPECT_LT(last[1] + 1, first[2]);
    }
  }
}

TEST(ElapsedTimeText, PadsToTwoDigitsAndLetsHoursGrow) {
  const std::pair<std::int32_t, const char*> cases[] = {{0, "00:00:00"},
                                                        {65, "00:01:05"},
                                                        {3599, "00:59:59"},
                                                        {86400, "24:00:00"},
                                                        {360000, "100:00:00"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(elapsedTimeText(seconds), text) << seconds;
}

}  // namespace
}  // namespace zirp
