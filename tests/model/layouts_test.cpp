// The line, grid and scatter layouts and the start states of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/draws.hpp"
#include "model/oscillator.hpp"
#include "model_fixture.hpp"
#include "platform/clock.hpp"

namespace zirp {
namespace {

using LayoutTest = ModelTest;

// The area is 280 wide and 240 high. Scatter positions are relative to its corner and keep 5
// pixels from each edge, so x runs from 5 to 275 and y from 5 to 235.
const ScreenRect kAllTogetherArea{170, 50, 450, 290};

// Marks slots so that a test sees which ones a layout left alone.
Population untouchedPopulation() {
  Population population;
  // The loop covers slot 0 too, although individuals are numbered from 1. A drawn period is at
  // least 1, so a period of -1 afterwards proves that the slot was not filled.
  for (Oscillator& o : population) o = Oscillator{-1, -1, false, -1, -1};
  return population;
}

// The expected step is the width divided by count + 1, truncated, which leaves a gap before the
// first individual as well as after the last.
TEST_F(LayoutTest, LineSpacesIndividualsEvenlyThroughTheMiddle) {
  struct Case {
    std::int16_t x1, x2;
    int count;
    int step;
  };
  // Worked steps: 600 / 17 = 35, 600 / 2 = 300, 600 / 201 = 2, and 65526 / 2 = 32763 for the
  // reversed area.
  const Case cases[] = {
      {10, 610, 16, 35},
      {10, 610, 1, 300},
      {10, 610, 200, 2},
      // The width is divided as an unsigned 16-bit number: 60000 and 65526 (-10).
      {-30000, 30000, 1, 30000},
      {10, 0, 1, 32763},
  };
  for (const Case& c : cases) {
    simSettings().individualCount = static_cast<std::int16_t>(c.count);
    Population population = untouchedPopulation();
    // The area is 50 high and starts at y = 200, yet the expected y is 25: positions count from
    // the area's own corner, not from the screen's.
    layoutLine({c.x1, 200, c.x2, 250}, population, simSettings(), randomState());
    for (int i = 1; i <= c.count; ++i) {
      EXPECT_EQ(population[i].x, i * c.step) << c.x2 - c.x1 << " wide, " << c.count << ": " << i;
      EXPECT_EQ(population[i].y, 25);
      EXPECT_TRUE(population[i].chirping);
      EXPECT_EQ(population[i].cycleStart, 0);
      EXPECT_GT(population[i].period, 0);
    }
    // The slot after the last individual must keep its mark. At full capacity there is no such
    // slot, so the check would read past the end.
    if (c.count < kPopulationCapacity) {
      EXPECT_EQ(population[c.count + 1].x, -1);
    }
  }
}

// Sixteen individuals form a 4 by 4 grid with a step of 220 / (4 + 1) = 44. Individual 5 has j =
// 4, so it opens the second row at (44, 88).
TEST_F(LayoutTest, SquareGridFillsRowsFromTheTopLeft) {
  simSettings().individualCount = 16;
  Population population = untouchedPopulation();
  layoutSquareGrid({200, 50, 420, 270}, population, simSettings(), randomState());
  for (int j = 0; j < 16; ++j) {
    EXPECT_EQ(population[j + 1].x, 44 * (j % 4 + 1)) << j;
    EXPECT_EQ(population[j + 1].y, 44 * (j / 4 + 1)) << j;
  }

  // A single individual gives a side of 1 and a step of 220 / 2 = 110, the centre of the area.
  simSettings().individualCount = 1;
  population = untouchedPopulation();
  layoutSquareGrid({200, 50, 420, 270}, population, simSettings(), randomState());
  EXPECT_EQ(population[1].x, 110);
  EXPECT_EQ(population[1].y, 110);
}

// The side is the whole part of the square root: 20 gives 4, so 16 are placed and individuals 17
// to 20 get neither a position nor a period.
TEST_F(LayoutTest, SquareGridWithANonSquareCountPlacesOnlyTheSquare) {
  simSettings().individualCount = 20;
  Population population = untouchedPopulation();
  const int used = numbersUsedBy([&] {
    layoutSquareGrid({200, 50, 420, 270}, population, simSettings(), randomState());
  });
  // Default periods are Gaussian and take 12 numbers each. Drawing periods for the four left over
  // would make this 240 instead of 192 and shift every later draw.
  EXPECT_EQ(used, 16 * 12);
  EXPECT_EQ(population[16].x, 176);
  EXPECT_EQ(population[16].y, 176);
  for (int i = 17; i <= 20; ++i) {
    EXPECT_EQ(population[i].period, -1) << i;
    EXPECT_EQ(population[i].x, -1) << i;
  }
}

TEST_F(LayoutTest, LayoutsDrawOnePeriodPerIndividual) {
  simSettings().individualCount = 9;
  // Uniform periods take one number each unless redrawn, so the count of numbers equals the count
  // of periods. Nine is a square, so the grid places everyone too.
  simSettings().gaussianPeriods = false;
  Population population{};
  EXPECT_EQ(numbersUsedBy([&] {
              layoutLine({0, 0, 600, 50}, population, simSettings(), randomState());
            }),
            9);
  EXPECT_EQ(numbersUsedBy([&] {
              layoutSquareGrid({0, 0, 220, 220}, population, simSettings(), randomState());
            }),
            9);
}

// Here w and h are the area's width and height less 10, so the bounds are 5 to w + 5 and 5 to h +
// 5. A failed ASSERT leaves this helper but not the calling test, whose loop goes on with the next
// seed.
void expectSpacedWithin(const Population& population, int count, int w, int h) {
  for (int i = 1; i <= count; ++i) {
    ASSERT_GE(population[i].x, 5) << i;
    ASSERT_LE(population[i].x, w + 5) << i;
    ASSERT_GE(population[i].y, 5) << i;
    ASSERT_LE(population[i].y, h + 5) << i;
    for (int j = 1; j < i; ++j) {
      // A pair is too close only if both differences are below the spacing. Two individuals may
      // share a column when their rows are far enough apart.
      ASSERT_FALSE(std::abs(population[i].x - population[j].x) < kScatterSpacing &&
                   std::abs(population[i].y - population[j].y) < kScatterSpacing)
          << i << " and " << j;
    }
  }
}

TEST_F(LayoutTest, ScatterKeepsFifteenPixelsApartInOneDirection) {
  simSettings().individualCount = 150;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    seedRandom(seed);
    Population population{};
    layoutScattered(kAllTogetherArea, population, simSettings(), randomState());
    expectSpacedWithin(population, 150, 270, 230);
  }
}

// The scatter without any bound, as the rule states it.
void unboundedScatter(const ScreenRect& area, Population& population, int count) {
  const int w = area.x2 - area.x1 - 10;
  const int h = area.y2 - area.y1 - 10;
  for (int i = 1; i <= count; ++i) {
    // The period is drawn before the position. Both come from one random sequence, so swapping
    // them would change the results that follow.
    population[i].period = drawPeriod(simSettings(), randomState());
    // There is no way out of this loop except a free spot, so the function suits only counts that
    // the area takes easily.
    for (;;) {
      // Each attempt takes two numbers, x first, and a rejected attempt has used them up as well.
      const int x = roundHalfAway(w * uniformReal(randomState())) + 5;
      const int y = roundHalfAway(h * uniformReal(randomState())) + 5;
      bool free = true;
      for (int j = 1; j < i; ++j) {
        free = free && !(std::abs(x - population[j].x) < 15 && std::abs(y - population[j].y) < 15);
      }
      if (free) {
        population[i].x = static_cast<std::int16_t>(x);
        population[i].y = static_cast<std::int16_t>(y);
        break;
      }
    }
  }
}

TEST_F(LayoutTest, ScatterUpToOneHundredFiftyIsPlainRandomPlacement) {
  simSettings().individualCount = 150;
  for (std::uint64_t seed = 100; seed < 110; ++seed) {
    seedRandom(seed);
    Population expected{};
    unboundedScatter(kAllTogetherArea, expected, 150);
    // Equal end states show that both versions took the same numbers, so the layout made as many
    // attempts as the unbounded form and its fallback stayed out of play for these seeds.
    const RandomState expectedEnd = randomState();
    seedRandom(seed);
    Population population{};
    layoutScattered(kAllTogetherArea, population, simSettings(), randomState());
    EXPECT_EQ(std::memcmp(randomState().s, expectedEnd.s, sizeof expectedEnd.s), 0) << seed;
    for (int i = 1; i <= 150; ++i) {
      ASSERT_EQ(population[i].period, expected[i].period) << seed << " " << i;
      ASSERT_EQ(population[i].x, expected[i].x) << seed << " " << i;
      ASSERT_EQ(population[i].y, expected[i].y) << seed << " " << i;
    }
  }
}

// The scatter with the spacing rule checked against everyone placed, and the fallback
// measuring every pixel against everyone placed: the plain form of the rule.
void plainScatter(const ScreenRect& area, Population& population, int count) {
  // For areas narrower than 10 pixels w is negative: an area of zero width gives -10, and x then
  // falls between -5 and 5.
  const int w = area.x2 - area.x1 - 10;
  const int h = area.y2 - area.y1 - 10;
  // Checks individuals 1 to before - 1, those already placed. Slots from before onwards hold no
  // valid position yet and must stay out of the test.
  auto tooClose = [&](int before, int x, int y) {
    for (int j = 1; j < before; ++j) {
      if (std::abs(x - population[j].x) < 15 && std::abs(y - population[j].y) < 15) return true;
    }
    return false;
  };
  for (int i = 1; i <= count; ++i) {
    population[i].cycleStart = 0;
    population[i].chirping = true;
    population[i].period = drawPeriod(simSettings(), randomState());
    // The count of rejections starts again for each individual; it is not a total for the layout.
    for (int rejected = 0;; ++rejected) {
      // The limit is tested before the next attempt is drawn, so the fallback starts without
      // taking two further numbers for a position.
      if (rejected == kScatterRejectionLimit) {
        // The min and max put the bounds in order when w or h is negative: w = -10 gives -5 to 5,
        // w = 270 gives 5 to 275.
        const int xLow = 5 + std::min(w, 0), xHigh = 5 + std::max(w, 0);
        const int yLow = 5 + std::min(h, 0), yHigh = 5 + std::max(h, 0);
        // A distance map over the range, lowered by each individual placed.
        const int columns = xHigh - xLow + 1;
        // Cells run row by row from the top left. The large start value stands for no neighbour
        // yet and exceeds any distance in the area.
        std::vector<int> distance(static_cast<std::size_t>(columns) * (yHigh - yLow + 1), 1 << 30);
        auto lower = [&](int px, int py) {
          for (std::size_t cell = 0; cell < distance.size(); ++cell) {
            const int x = xLow + static_cast<int>(cell) % columns;
            const int y = yLow + static_cast<int>(cell) / columns;
            // The distance is the larger of the two coordinate differences, the same measure as
            // the spacing rule: two individuals are far enough apart exactly when it is 15 or
            // more.
            distance[cell] = std::min(distance[cell], std::max(std::abs(x - px), std::abs(y - py)));
          }
        };
        for (int j = 1; j < i; ++j) lower(population[j].x, population[j].y);
        for (int k = i; k <= count; ++k) {
          // Individual i had its period drawn before its attempts began. Drawing it again would
          // move the random sequence on by one period too many.
          if (k != i) {
            population[k].cycleStart = 0;
            population[k].chirping = true;
            population[k].period = drawPeriod(simSettings(), randomState());
          }
          // max_element returns the first of equal maxima, so ties go to the topmost row and then
          // to the leftmost column. The positions depend on this choice.
          const auto cell = std::max_element(distance.begin(), distance.end()) - distance.begin();
          population[k].x = static_cast<std::int16_t>(xLow + cell % columns);
          population[k].y = static_cast<std::int16_t>(yLow + cell / columns);
          // The map must include this individual before the next one is placed; otherwise the next
          // would choose the same pixel.
          lower(population[k].x, population[k].y);
        }
        // The fallback has placed everyone left, so random placement does not resume.
        return;
      }
      const int x = roundHalfAway(w * uniformReal(randomState())) + 5;
      const int y = roundHalfAway(h * uniformReal(randomState())) + 5;
      if (!tooClose(i, x, y)) {
        population[i].x = static_cast<std::int16_t>(x);
        population[i].y = static_cast<std::int16_t>(y);
        break;
      }
    }
  }
}

// The same individuals, positions and numbers used as the plain form: random placement
// alone, placement that jams and falls back, small and degenerate areas.
TEST_F(LayoutTest, ScatterGivesThePlainFormsResult) {
  struct Case {
    ScreenRect area;
    int count;
    std::uint64_t seeds;
  };
  // The small areas are sure to jam. The 100 by 60 one offers 91 by 51 positions, room for at most
  // 7 by 4 = 28 individuals under the rule, and 60 are asked for.
  const Case cases[] = {
      {kAllTogetherArea, 150, 2}, {kAllTogetherArea, 190, 1}, {kAllTogetherArea, 200, 2},
      {{0, 0, 40, 40}, 40, 2},    {{0, 0, 100, 60}, 60, 2},   {{100, 100, 100, 100}, 5, 2},
      {{0, 0, 5, 40}, 12, 2},
  };
  for (const Case& c : cases) {
    simSettings().individualCount = static_cast<std::int16_t>(c.count);
    for (std::uint64_t seed = 1; seed <= c.seeds; ++seed) {
      seedRandom(seed);
      Population expected = untouchedPopulation();
      plainScatter(c.area, expected, c.count);
      const RandomState expectedEnd = randomState();
      seedRandom(seed);
      Population population = untouchedPopulation();
      layoutScattered(c.area, population, simSettings(), randomState());
      EXPECT_EQ(std::memcmp(randomState().s, expectedEnd.s, sizeof expectedEnd.s), 0)
          << c.count << " seed " << seed;
      // The comparison takes in slot 0 and the slots after the count, so a layout that writes
      // outside its individuals fails here.
      for (int i = 0; i <= kPopulationCapacity; ++i) {
        ASSERT_EQ(population[i].period, expected[i].period) << c.count << " " << seed << " " << i;
        ASSERT_EQ(population[i].x, expected[i].x) << c.count << " " << seed << " " << i;
        ASSERT_EQ(population[i].y, expected[i].y) << c.count << " " << seed << " " << i;
        ASSERT_EQ(population[i].chirping, expected[i].chirping) << i;
      }
    }
  }
}

TEST_F(LayoutTest, ScatterOfTwoHundredEndsInsideTheArea) {
  simSettings().individualCount = 200;
  Population population = untouchedPopulation();
  layoutScattered(kAllTogetherArea, population, simSettings(), randomState());
  // Spacing is not checked, because individuals placed by the fallback may stand closer than the
  // rule allows.
  for (int i = 1; i <= 200; ++i) {
    EXPECT_GE(population[i].x, 5);
    EXPECT_LE(population[i].x, 275);
    EXPECT_GE(population[i].y, 5);
    EXPECT_LE(population[i].y, 235);
    EXPECT_GE(population[i].period, 1);
    EXPECT_TRUE(population[i].chirping);
  }
}

TEST_F(LayoutTest, ScatterFallbackSpreadsTheRestOverASmallArea) {
  // 31 x 31 positions hold at most nine individuals under the spacing rule; the rest
  // are placed where there is most room, so no two share a pixel.
  simSettings().individualCount = 40;
  Population population{};
  // Positions run from 5 to 35. With 15 pixels between them, 5, 20 and 35 fit in each direction,
  // which gives the nine.
  layoutScattered({0, 0, 40, 40}, population, simSettings(), randomState());
  for (int i = 1; i <= 40; ++i) {
    ASSERT_GE(std::min(population[i].x, population[i].y), 5) << i;
    ASSERT_LE(std::max(population[i].x, population[i].y), 35) << i;
    for (int j = 1; j < i; ++j) {
      ASSERT_FALSE(population[i].x == population[j].x && population[i].y == population[j].y)
          << i << " and " << j;
    }
  }
}

// With no width or height the range is -10, so positions fall between -5 and 5. Any two are then
// closer than 15, so the second individual can be placed only by the fallback; without it the call
// would not return.
TEST_F(LayoutTest, ScatterEndsInADegenerateArea) {
  simSettings().individualCount = 5;
  Population population{};
  layoutScattered({100, 100, 100, 100}, population, simSettings(), randomState());
  for (int i = 1; i <= 5; ++i) {
    EXPECT_GE(population[i].x, -5);
    EXPECT_LE(population[i].x, 5);
  }
}

TEST_F(LayoutTest, SynchronousStartChirpsEveryoneNow) {
  simSettings().individualCount = 30;
  Population population{};
  layoutLine({0, 0, 600, 50}, population, simSettings(), randomState());
  // Moves the clock on, so that the start time differs from the 0 that layoutLine stores in
  // cycleStart.
  delayMs(1230);
  simSettings().synchronousStart = true;
  const Millis now = clockMillis();
  const int used =
      numbersUsedBy([&] { setStartTimes(population, simSettings(), randomState(), now); });
  // A synchronous start has nothing to draw and must leave the random sequence where it was.
  EXPECT_EQ(used, 0);
  for (int i = 1; i <= 30; ++i) {
    EXPECT_EQ(population[i].cycleStart, now);
    EXPECT_TRUE(population[i].chirping);
  }
}

TEST_F(LayoutTest, RandomStartFallsWithinTheFirstCycle) {
  simSettings().individualCount = 200;
  // Periods lie between 10 and 30 ms here. With the default mean of 2000 an offset of exactly 0
  // would be rare.
  simSettings().meanPeriod = 20;  // short periods, so that offsets of 0 do occur
  simSettings().periodSpread = 10;
  simSettings().gaussianPeriods = false;
  int chirping = 0;
  for (int run = 0; run < 5; ++run) {
    Population population{};
    layoutLine({0, 0, 600, 50}, population, simSettings(), randomState());
    delayMs(500);
    const Millis now = clockMillis();
    EXPECT_EQ(numbersUsedBy([&] { setStartTimes(population, simSettings(), randomState(), now); }),
              200);
    for (int i = 1; i <= 200; ++i) {
      const Oscillator& o = population[i];
      EXPECT_LE(now - o.period, o.cycleStart);
      EXPECT_LE(o.cycleStart, now);
      // layoutLine sets chirping for everyone, so the start must also clear it for those whose
      // cycle began before now.
      EXPECT_EQ(o.chirping, o.cycleStart == now) << i;
      chirping += o.chirping;
    }
  }
  // Without a single offset of 0 in the 1000 starts, the check above would have seen only silent
  // individuals.
  EXPECT_GT(chirping, 0);
}

}  // namespace
}  // namespace zirp
