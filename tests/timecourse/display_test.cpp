// The strip chart pixel by pixel: the frame and ruler, the band geometry, the summed
// and single columns, the band that fits exactly and the one that never fits.
#include <gtest/gtest.h>

#include "timecourse/sequence_display.hpp"
#include "timecourse_fixture.hpp"

namespace zirp {
namespace {

// The cursor, traceBand and traceColumn, lives in simSettings(), not in the fixture:
// drawSequenceFrame resets it, and each column drawn moves it on. A case therefore draws the frame
// first, then columns from `state`, and reads the pixels back. Column k of a band is at x = 10 +
// k, and the first band starts at row 25. Colour 14 marks a chirping individual and 1 a silent
// one.
class DisplayTest : public TimeCourseTest {
 protected:
  void setPopulation(int count, int width) {
    simSettings().individualCount = static_cast<std::int16_t>(count);
    simSettings().traceWidth = static_cast<std::int16_t>(width);
  }
  void setChirping(int from, int to) {
    // All 200 flags are written, so flags of an earlier call do not linger; from 1 to 0 silences
    // everyone.
    for (int i = 1; i <= 200; ++i) state[i].chirping = i >= from && i <= to;
  }
  // Draws `n` columns; false if one of them was refused.
  bool drawColumns(int n, bool single = true) {
    bool all = true;
    // The draw stands left of &&, so columns after a refused one are still drawn and the cursor
    // still moves.
    for (int k = 0; k < n; ++k)
      all = (single ? drawSingleColumn(state) : drawSummedColumn(state)) && all;
    return all;
  }
  Population state{};
};

TEST_F(DisplayTest, FrameIsALightCyanBorderWithTheRulerStripAboveALine) {
  drawSequenceFrame();
  for (int x = 0; x < 640; ++x) {
    EXPECT_EQ(pixel(x, 0), 11) << x;
    EXPECT_EQ(pixel(x, 20), 11) << x;
    EXPECT_EQ(pixel(x, 479), 11) << x;
  }
  for (int y = 0; y < 480; ++y) {
    EXPECT_EQ(pixel(0, y), 11) << y;
    EXPECT_EQ(pixel(639, y), 11) << y;
  }
  // The ruler covers x 10 to 629 and y 5 to 15; these points lie just outside it.
  EXPECT_EQ(pixel(5, 10), 0);
  EXPECT_EQ(pixel(630, 10), 0);
  EXPECT_EQ(pixel(100, 4), 0);
  EXPECT_EQ(pixel(100, 16), 0);
  EXPECT_EQ(pixel(100, 200), 0);
  EXPECT_EQ(simSettings().traceColumn, 0);
  EXPECT_EQ(simSettings().traceBand, 1);
}

TEST_F(DisplayTest, RulerAlternatesGreyAndRedEverySecondOfColumns) {
  struct Case {
    int step;
    int perSecond;  // columns per segment
  };
  // 1000 / 300 is 3 columns: the segments then do not show whole seconds.
  for (const Case c : {Case{100, 10}, Case{1, 1000}, Case{300, 3}, Case{500, 2}, Case{7, 142}}) {
    simSettings().sequenceTimeStep = static_cast<std::int16_t>(c.step);
    drawSequenceFrame();
    for (int x = 10; x <= 629; ++x) {
      // Step 7 gives 1000 / 7 = 142 columns, so the first red one is x = 152. Step 1 gives 1000,
      // more than the 620 columns of the ruler, which is then grey throughout.
      const int segment = (x - 10) / c.perSecond;
      const int want = segment % 2 == 0 ? 7 : 4;
      for (int y = 5; y <= 15; ++y) ASSERT_EQ(pixel(x, y), want) << c.step << ": " << x << "," << y;
    }
    for (int y = 5; y <= 15; ++y) ASSERT_EQ(pixel(630, y), 0) << c.step;
  }
}

TEST_F(DisplayTest, StepOneHundredHasSixtyTwoSegmentsTheLastFrom620To629) {
  simSettings().sequenceTimeStep = 100;
  drawSequenceFrame();
  EXPECT_EQ(pixel(619, 10), 7);  // segment 60
  EXPECT_EQ(pixel(620, 10), 4);  // segment 61, cut off at 629
  EXPECT_EQ(pixel(629, 10), 4);
}

TEST_F(DisplayTest, SingleColumnsDrawEachTraceInItsColourFromTheBandTop) {
  drawSequenceFrame();
  setChirping(3, 4);
  ASSERT_TRUE(drawSingleColumn(state));
  EXPECT_EQ(simSettings().traceColumn, 1);
  for (int y = 25; y < 25 + 32; ++y) {
    // With two rows each, individuals 3 and 4 take rows 29 to 32.
    const int individual = (y - 25) / 2 + 1;
    EXPECT_EQ(pixel(11, y), individual == 3 || individual == 4 ? 14 : 1) << y;
  }
  EXPECT_EQ(pixel(11, 24), 0);
  EXPECT_EQ(pixel(11, 57), 0) << "the gap under the band stays black";
  EXPECT_EQ(pixel(10, 30), 0);
  EXPECT_EQ(pixel(12, 30), 0);
}

TEST_F(DisplayTest, The620thColumnIsTheFirstOfTheNextBand) {
  drawSequenceFrame();
  setChirping(1, 16);
  // These 619 columns end at x = 629; x = 10 belongs to the ruler only.
  ASSERT_TRUE(drawColumns(kTraceColumns));
  EXPECT_EQ(pixel(629, 25), 14);
  EXPECT_EQ(pixel(11, 67), 0);
  ASSERT_TRUE(drawSingleColumn(state));
  EXPECT_EQ(simSettings().traceBand, 2);
  EXPECT_EQ(simSettings().traceColumn, 1);
  EXPECT_EQ(pixel(11, 67), 14) << "band 2 starts 42 pixels below band 1";
  EXPECT_EQ(pixel(11, 66), 0);
}

TEST_F(DisplayTest, DefaultsFitElevenBands) {
  drawSequenceFrame();
  EXPECT_TRUE(drawColumns(11 * kTraceColumns));
  // Each band takes 32 rows and a gap of 10, so band 11 starts at 25 + 10 * 42 = 445 and ends at
  // 477. Band 12 would start at 487, below the screen.
  EXPECT_EQ(bandTop(11, 2, 16), 445);
  EXPECT_FALSE(drawSingleColumn(state));
  EXPECT_EQ(simSettings().traceBand, 12) << "the cursor moves all the same";
}

TEST_F(DisplayTest, ABandFitsWhenItEndsExactlyOnTheLastRow) {
  struct Case {
    int count;
    bool secondBandFits;  // band 2: top 25 + 2 * count + 10, bottom 2 * (2 * count) + 35
  };
  // With 111 individuals band 2 runs from 257 to a bottom of 479, which still fits; with 112 it
  // would run from 259 to 483.
  for (const Case c : {Case{111, true}, Case{112, false}}) {
    setPopulation(c.count, 2);
    drawSequenceFrame();
    setChirping(1, 200);
    ASSERT_TRUE(drawColumns(kTraceColumns));
    EXPECT_EQ(drawSingleColumn(state), c.secondBandFits) << c.count;
    if (c.secondBandFits) {
      EXPECT_EQ(bandTop(2, 2, c.count) + 2 * c.count, 479);
      EXPECT_EQ(pixel(11, 478), 14);
      EXPECT_EQ(pixel(11, 479), 11) << "the frame's last row is not part of the band";
      // Band 2 already has one column: 618 more fill it and the last two fall into band 3, where
      // they are refused.
      EXPECT_FALSE(drawColumns(kTraceColumns + 1)) << "a third band never fits";
    } else {
      EXPECT_EQ(pixel(11, 259), 0);
    }
  }
}

TEST_F(DisplayTest, ABandTallerThanTheScreenIsNeverDrawn) {
  setPopulation(200, 3);  // 600 + 25 > 479
  drawSequenceFrame();
  const auto before = canvas().pixels;
  setChirping(1, 200);
  // The 1400 attempts are more than two bands of 619 columns, so the refusal is tested beyond band
  // 1 as well.
  for (int k = 0; k < 700; ++k) {
    ASSERT_FALSE(drawSingleColumn(state));
    ASSERT_FALSE(drawSummedColumn(state));
  }
  EXPECT_TRUE(canvas().pixels == before);
}

TEST_F(DisplayTest, SummedColumnHasABlueTopAndAYellowBottomOnePixelLonger) {
  struct Case {
    int chirping;
  };
  for (const Case c : {Case{0}, Case{16}, Case{5}}) {
    drawSequenceFrame();
    setChirping(1, c.chirping);
    ASSERT_TRUE(drawSummedColumn(state));
    // With 5 chirping the boundary is 25 + 11 * 2 = 47. With none it is 57, so one yellow row
    // remains under the blue; with 16 it is 25 and no blue is left.
    const int boundary = 25 + (16 - c.chirping) * 2;
    for (int y = 25; y <= 57; ++y) {
      EXPECT_EQ(pixel(11, y), y < boundary ? 1 : 14) << c.chirping << " at " << y;
    }
    EXPECT_EQ(pixel(11, 24), 0);
    EXPECT_EQ(pixel(11, 58), 0);
  }
}

TEST_F(DisplayTest, SummedColumnCountsChirpersNotTheirPlaces) {
  drawSequenceFrame();
  for (int i = 1; i <= 16; ++i) state[i].chirping = i % 4 == 0;  // four of them
  state[17].chirping = true;                                     // not in the population
  ASSERT_TRUE(drawSummedColumn(state));
  // Four chirpers leave 12 * 2 = 24 blue rows; counting individual 17 would make it 22.
  EXPECT_EQ(pixel(11, 25 + 24 - 1), 1);
  EXPECT_EQ(pixel(11, 25 + 24), 14);
}

TEST_F(DisplayTest, WidthOneWithTwoHundredIndividualsFitsTwoBands) {
  setPopulation(200, 1);
  drawSequenceFrame();
  setChirping(200, 200);
  ASSERT_TRUE(drawColumns(2 * kTraceColumns));
  EXPECT_EQ(bandTop(2, 1, 200), 235);
  EXPECT_EQ(pixel(11, 25), 1);
  EXPECT_EQ(pixel(11, 224), 14) << "individual 200 is the band's last row";
  EXPECT_EQ(pixel(11, 225), 0);
  EXPECT_EQ(pixel(11, 235), 1);
  EXPECT_EQ(pixel(11, 434), 14);
  // Band 3 would start at 445 and need 200 rows.
  EXPECT_FALSE(drawSingleColumn(state));
}

TEST_F(DisplayTest, WideTracesFillTheirWholeWidth) {
  setPopulation(3, 50);
  drawSequenceFrame();
  setChirping(2, 2);
  ASSERT_TRUE(drawSingleColumn(state));
  for (int y = 25; y < 175; ++y) EXPECT_EQ(pixel(11, y), y >= 75 && y < 125 ? 14 : 1) << y;
}

}  // namespace
}  // namespace zirp
