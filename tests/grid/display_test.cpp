// Pixel checks of the automaton's screen: the grid area and its frames, the cell-size
// fit, both legends, the time box, and the colours of phases and chirps.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "grid/grid_display.hpp"
#include "grid/grid_view.hpp"
#include "grid_fixture.hpp"
#include "platform/canvas.hpp"
#include "platform/cpu_features.hpp"
#include "platform/random.hpp"

namespace zirp {
namespace {

int pixel(int x, int y) {
  return canvas().pixels[y * kCanvasWidth + x];
}

class DisplayTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    resetCanvas();
  }
  ScreenRect drawScreen() {
    if (grid.count == 0) {
      EXPECT_TRUE(buildGrid(grid, simSettings(), randomState()));
    }
    return startGridScreen(grid, drawPrcPerceptions(grid.settings, grid.random));
  }
};

TEST_F(DisplayTest, DefaultGridAreaAndItsDoubleFrame) {
  const ScreenRect r = drawScreen();
  EXPECT_EQ(r.x1, 160);
  EXPECT_EQ(r.y1, 89);
  EXPECT_EQ(r.x2, 460);
  EXPECT_EQ(r.y2, 389);
  for (int y : {86, 88, 200, 390, 392}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(pixel(157, y), 11);
    EXPECT_EQ(pixel(463, y), 11);
  }
  EXPECT_EQ(pixel(159, 200), 11);
  EXPECT_EQ(pixel(461, 200), 11);
  EXPECT_EQ(pixel(158, 200), 0);
  EXPECT_EQ(pixel(160, 200), 0);  // cells are black until drawn
  EXPECT_EQ(pixel(300, 86), 11);
  EXPECT_EQ(pixel(300, 87), 0);
  EXPECT_EQ(pixel(300, 88), 11);
  EXPECT_EQ(pixel(300, 392), 11);
  EXPECT_EQ(pixel(10, 10), 11);   // scatter box
  EXPECT_EQ(pixel(10, 160), 11);  // histogram box
  EXPECT_EQ(pixel(15, 250), 14);  // the bars stand on y = 250 from x = 15
  EXPECT_EQ(pixel(14, 250), 11);
}

TEST_F(DisplayTest, CellSizeIsFittedToTheScreenAndTheNextDialogShowsIt) {
  struct Case {
    int rows, columns, size, fitted;
  } cases[] = {{50, 50, 20, 9}, {50, 50, 6, 6},  {300, 300, 20, 1}, {1, 300, 2, 1},
               {10, 1, 20, 20}, {24, 1, 20, 19}, {23, 53, 9, 9},    {23, 54, 9, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns << " of " << c.size);
    freeGrid(grid);
    simSettings().gridRows = static_cast<std::int16_t>(c.rows);
    simSettings().gridColumns = static_cast<std::int16_t>(c.columns);
    simSettings().cellSize = static_cast<std::int16_t>(c.size);
    const ScreenRect r = drawScreen();
    EXPECT_EQ(simSettings().cellSize, c.fitted);
    EXPECT_EQ(r.x2 - r.x1, c.columns * c.fitted);
    EXPECT_EQ(r.y1, (479 - c.rows * c.fitted) / 2);
    EXPECT_EQ(gridSetupForm(300)[9].valueText, std::to_string(c.fitted));
  }
}

TEST_F(DisplayTest, PhaseLegendUnderTheScatter) {
  simSettings().colourByPhase = true;
  drawScreen();
  const std::vector<int> colours{14, 12, 4, 13, 5, 1, 3, 11, 2, 10};
  for (int y = 111; y <= 116; ++y) {
    for (int x = 10; x <= 109; ++x) {
      ASSERT_EQ(pixel(x, y), colours[static_cast<std::size_t>((x - 10) / 10)]) << x << "," << y;
    }
    EXPECT_EQ(pixel(110, y), 14);
  }
  EXPECT_EQ(pixel(50, 117), 0);
  EXPECT_EQ(pixel(6, 50), 0);  // no chirp legend
}

TEST_F(DisplayTest, ChirpLegendBesideTheScatter) {
  simSettings().colourByPhase = false;
  drawScreen();
  struct Band {
    int top, bottom, colour;
  } bands[] = {{17, 25, 1},  {26, 32, 3},  {33, 39, 11}, {40, 46, 2}, {47, 53, 10},
               {54, 66, 14}, {67, 73, 12}, {74, 80, 4},  {81, 87, 13}};
  for (const Band& b : bands) {
    for (int y = b.top; y <= b.bottom; ++y) {
      for (int x = 4; x <= 9; ++x) ASSERT_EQ(pixel(x, y), b.colour) << x << "," << y;
    }
  }
  EXPECT_EQ(pixel(6, 16), 0);
  EXPECT_EQ(pixel(6, 88), 0);
  EXPECT_EQ(pixel(3, 50), 0);
  EXPECT_EQ(pixel(50, 113), 0);  // no phase legend
}

TEST_F(DisplayTest, TimeBoxShowsTheTimeSinceTheStart) {
  struct Case {
    Millis now;
    const char* text;
  } cases[] = {
      {kGridStartMillis, "00:00:00.000"},
      {kGridStartMillis + 100 * 10, "00:00:01.000"},
      {kGridStartMillis + 65250, "00:01:05.250"},
      {kGridStartMillis + 25 * 3600000 + 7, "25:00:00.007"},
      {kGridStartMillis + 100 * 3600000, "100:00:00.000"},
      // The engine's time wraps after 2^31 ms; the box reads on across it.
      {INT32_MAX, "596:31:13.647"},
      {INT32_MIN, "596:31:13.648"},
  };
  for (const Case& c : cases) EXPECT_EQ(gridTimeText(c.now), c.text);

  showGridTime(kGridStartMillis);
  EXPECT_EQ(pixel(10, 390), 11);
  EXPECT_EQ(pixel(110, 410), 11);
  EXPECT_EQ(pixel(108, 392), 1);
  int yellow = 0;
  for (int y = 391; y < 410; ++y) {
    for (int x = 11; x < 110; ++x) yellow += pixel(x, y) == 14;
  }
  EXPECT_GT(yellow, 20);
  std::vector<std::uint8_t> first(canvas().pixels.begin(), canvas().pixels.end());
  showGridTime(kGridStartMillis + 1000);
  EXPECT_NE(first, std::vector<std::uint8_t>(canvas().pixels.begin(), canvas().pixels.end()));
}

// The time stays inside its box, right-justified at x = 105, at every width: two-digit
// hours, three (hours are not limited), and the widest the 32-bit time gives.
TEST_F(DisplayTest, TimeTextFitsItsBoxAtEveryWidth) {
  for (const Millis now : {kGridStartMillis, kGridStartMillis + 99 * 3600000 + 3599999,
                           kGridStartMillis + 100 * 3600000, INT32_MAX}) {
    SCOPED_TRACE(gridTimeText(now));
    resetCanvas();
    showGridTime(now);
    int left = kCanvasWidth, right = 0;
    for (int y = 0; y < kCanvasHeight; ++y) {
      for (int x = 0; x < kCanvasWidth; ++x) {
        if (pixel(x, y) != 14) continue;
        ASSERT_TRUE(x >= 11 && x <= 105 && y >= 391 && y <= 409) << x << "," << y;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    EXPECT_GE(right, 102);
    EXPECT_LT(left, 105 - 60) << "the whole text is drawn";
    // The border stays light cyan all round.
    for (int x = 10; x <= 110; ++x) EXPECT_EQ(pixel(x, 390), 11) << x;
    for (int y = 390; y <= 410; ++y) EXPECT_EQ(pixel(10, y), 11) << y;
  }
}

TEST_F(DisplayTest, PhaseColoursIncludingTheDueStepAndNegativePhases) {
  GridCell cell;
  cell.period = 1000;
  cell.cycleStart = 9000;
  struct Case {
    Millis now;
    std::int16_t percent;
    int colour;
  } cases[] = {
      {9000, 0, 14},
      {9104, 10, 14},
      {9105, 11, 12},
      {9204, 20, 12},
      {9505, 51, 1},
      {9950, 95, 10},
      {10000, 100, 10},  // slot 10, drawn in the step before the
                         // chirp
      {10005, 101, 14},  // slot 1
      {8990, -1, 14},    // a delay moved the cycle start past now
      {8000, -100, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    EXPECT_EQ(cellPhasePercent(cell, c.now), c.percent);
    EXPECT_EQ(phaseColour(c.percent), c.colour);
  }
  // On screen: cell (2, 3) of 6-pixel cells, the square and nothing around it.
  simSettings().periodSpread = 0;
  simSettings().meanPeriod = 1000;
  const ScreenRect rect = drawScreen();
  GridScreenSink sink(rect, grid);
  GridCell& onScreen = grid.cells[1 * 50 + 2];
  onScreen.cycleStart = cell.cycleStart;
  ASSERT_EQ(onScreen.period, 1000);
  sink.drawCellPhase(onScreen, 3, 2, 10000);
  const int x = 160 + 12, y = 89 + 6;
  for (int dy = 0; dy < 6; ++dy) {
    for (int dx = 0; dx < 6; ++dx) EXPECT_EQ(pixel(x + dx, y + dy), 10);
  }
  EXPECT_EQ(pixel(x - 1, y), 0);
  EXPECT_EQ(pixel(x + 6, y), 0);
  EXPECT_EQ(pixel(x, y + 6), 0);
  sink.drawCellPhase(onScreen, 3, 2, 10005);
  EXPECT_EQ(pixel(x + 5, y + 5), 14);
}

// The screen finds a cell's colour without dividing; it must agree with the rule at
// every elapsed time, far before and after the cycle too.
TEST_F(DisplayTest, ScreenPhaseColourAgreesWithTheRuleEverywhere) {
  simSettings().gridRows = 30;
  simSettings().gridColumns = 30;
  simSettings().periodSpread = 500;
  simSettings().meanPeriod = 1000;
  const ScreenRect rect = drawScreen();
  ASSERT_EQ(simSettings().cellSize, 6);
  GridScreenSink sink(rect, grid);
  const Millis now = 50000;
  for (int i = 0; i < grid.count; i += 7) {
    GridCell& cell = grid.cells[i];
    const int row = i / 30 + 1, column = i % 30 + 1;
    const int x = rect.x1 + (column - 1) * 6, y = rect.y1 + (row - 1) * 6;
    SCOPED_TRACE(cell.period);
    std::vector<std::int32_t> times;
    for (std::int32_t elapsed = -3 * cell.period; elapsed <= 4 * cell.period; ++elapsed) {
      times.push_back(elapsed);
    }
    // Far away, where the percent leaves 16 bits.
    for (std::int32_t elapsed : {INT32_MIN, INT32_MIN + 1, -400 * cell.period, 300 * cell.period,
                                 400 * cell.period, INT32_MAX - 20000, INT32_MAX}) {
      times.push_back(elapsed);
    }
    for (const std::int32_t elapsed : times) {
      cell.cycleStart = wrappingSubtract(now, elapsed);
      sink.drawCellPhase(cell, column, row, now);
      ASSERT_EQ(pixel(x + 5, y + 5), phaseColour(cellPhasePercent(cell, now))) << elapsed;
    }
    // As in a run: one cycle start, time moving on ms by ms, so that the screen may keep
    // a colour from one draw to the next.
    cell.cycleStart = now;
    for (Millis later = now - 2 * cell.period; later <= now + 3 * cell.period; ++later) {
      sink.drawCellPhase(cell, column, row, later);
      ASSERT_EQ(pixel(x + 5, y + 5), phaseColour(cellPhasePercent(cell, later))) << later - now;
    }
  }
}

TEST_F(DisplayTest, ChirpColoursTellTheShiftOfTheEndingCycle) {
  struct Case {
    std::int16_t code;
    int colour;
  } codes[] = {{kBlackCode, 0}, {-101, 15}, {-100, 13}, {-3, 13}, {-2, 4}, {-1, 12}, {0, 14},
               {1, 10},         {2, 2},     {3, 11},    {4, 3},   {5, 1},  {100, 1}, {101, 15}};
  for (const Case& c : codes) EXPECT_EQ(codeColour(c.code), c.colour) << c.code;

  GridCell cell;
  cell.period = 1000;
  cell.chirpOnset = 5000;
  struct Shift {
    Millis cycleStart;
    std::int32_t code;
  } shifts[] = {{5000, 0}, {5064, 0},  {5065, 1},  {5134, 1},          {5135, 2},
                {4936, 0}, {4935, -1}, {4860, -2}, {5000 + 7070, 101}, {5000 - 7070, -101}};
  for (const Shift& s : shifts) {
    cell.cycleStart = s.cycleStart;
    EXPECT_EQ(shiftCode(cell), s.code) << s.cycleStart;
  }
}

TEST_F(DisplayTest, ChirpColouringFlashesAndBlanksTheSquare) {
  simSettings().colourByPhase = false;
  simSettings().synchronousStart = true;
  const ScreenRect rect = drawScreen();
  GridScreenSink sink(rect, grid);
  stepGrid(grid, kGridStartMillis, 1, sink);
  // Every cell flashes yellow in the first step: nothing was answered before.
  for (int y = rect.y1; y < rect.y2; ++y) {
    for (int x = rect.x1; x < rect.x2; ++x) ASSERT_EQ(pixel(x, y), 14) << x << "," << y;
  }
  sink.drawChirpEnd(1, 1);
  EXPECT_EQ(pixel(160, 89), 0);
  EXPECT_EQ(pixel(165, 94), 0);
  EXPECT_EQ(pixel(166, 89), 14);
  // Phase colouring ignores chirp starts and ends.
  simSettings().colourByPhase = true;
  GridScreenSink phaseSink(rect, grid);
  phaseSink.drawChirpEnd(2, 1);
  EXPECT_EQ(pixel(166, 89), 14);
}

// The grid area's pixels, row by row.
std::vector<std::uint8_t> gridArea(const ScreenRect& rect) {
  std::vector<std::uint8_t> area;
  for (int y = rect.y1; y < rect.y2; ++y) {
    const auto* row = canvas().pixels.data() + y * kCanvasWidth;
    area.insert(area.end(), row + rect.x1, row + rect.x2);
  }
  return area;
}

// Every painter a run uses (one per cell size up to 6, the general one above it) paints
// what the plain sink paints, pixel for pixel, step after step, in both colourings.
TEST_F(DisplayTest, EveryPainterPaintsWhatThePlainSinkPaints) {
  constexpr int kRows = 12, kColumns = 16, kSteps = 160, kEvery = 4;
  for (const bool byPhase : {true, false}) {
    for (int size = 1; size <= 20; ++size) {
      SCOPED_TRACE(std::string(byPhase ? "phase" : "chirp") + " colouring, size " +
                   std::to_string(size));
      // The same grid twice from one seed, stepped through either sink.
      const auto run = [&](bool plain) {
        freeGrid(grid);
        simSettings() = SimSettings{};
        simSettings().gridRows = kRows;
        simSettings().gridColumns = kColumns;
        simSettings().cellSize = static_cast<std::int16_t>(size);
        simSettings().colourByPhase = byPhase;
        simSettings().meanPeriod = 1000;
        simSettings().periodSpread = 300;
        simSettings().gridTimeStep = 20;
        seedRandom(static_cast<std::uint64_t>(size));
        EXPECT_TRUE(buildGrid(grid, simSettings(), randomState()));
        resetCanvas();
        const ScreenRect rect{160, 40, static_cast<std::int16_t>(160 + kColumns * size),
                              static_cast<std::int16_t>(40 + kRows * size)};
        GridScreenSink fast(rect, grid);
        const PlainGridSink rule(rect);
        std::vector<std::vector<std::uint8_t>> shots;
        Millis now = kGridStartMillis;
        int slot = 1;
        for (int step = 1; step <= kSteps; ++step) {
          if (plain) {
            stepGrid(grid, now, slot, rule);
          } else {
            stepGrid(grid, now, slot, fast);
          }
          now += simSettings().gridTimeStep;
          slot = 1 - slot;
          if (step % kEvery == 0) shots.push_back(gridArea(rect));
        }
        return shots;
      };
      const auto painted = run(false);
      const auto ruled = run(true);
      ASSERT_EQ(painted.size(), ruled.size());
      for (std::size_t k = 0; k < painted.size(); ++k) {
        ASSERT_EQ(painted[k], ruled[k]) << "after step " << (k + 1) * kEvery;
      }
    }
  }
}

// The screen sink follows the colours of quiet cells itself, from the time each one's
// colour can next change; after every step its picture is the plain sink's, which paints
// every cell at every visit. The cases reach the first step, time steps of 1 to 50 ms,
// the band around the time's wrap (where every visit is a full one) and beyond it, time
// that jumps, cells changed from outside the step, a sink made part-way through a run,
// one drawn through another sink, and the last step of a run.
TEST_F(DisplayTest, FollowedColoursArePaintedAsThePlainSinkPaintsAfterEveryStep) {
  constexpr Millis kMax = std::numeric_limits<Millis>::max();
  struct Case {
    const char* what;
    int timeStep, steps, size;
    Millis start;
    int jumpEvery;  // every this many steps, time moves on by jumpSteps steps (0: never)
    int jumpSteps;
    int changeEvery;   // a cell's cycle start moved from outside, every this many steps
    int sinkFrom;      // the fast sink is made before this step, the plain one paints before
    bool synchronous;  // every cell starts due at once
    // The fast sink drawn through one that hands it every cell, as a recorder of the
    // draws does, and does not follow the rows.
    bool wrapped = false;
  } cases[] = {
      {"defaults", 10, 700, 1, kGridStartMillis, 0, 0, 0, 1, false},
      {"one-millisecond steps", 1, 3000, 2, kGridStartMillis, 0, 0, 0, 1, false},
      {"seven-millisecond steps", 7, 700, 3, kGridStartMillis, 0, 0, 0, 1, true},
      {"the longest steps", 50, 300, 6, kGridStartMillis, 0, 0, 0, 1, false},
      {"into and across the wrap", 10, 900, 1, kMax - kTimeWrapMargin - 3000, 0, 0, 0, 1, false},
      {"just past the wrap's band", 10, 700, 5, wrappingAdd(kMax, kTimeWrapMargin - 2000), 0, 0, 0,
       1, false},
      {"time that jumps a step", 10, 700, 4, kGridStartMillis, 97, 2, 0, 1, false},
      {"time that jumps far", 10, 700, 1, kGridStartMillis, 61, 137, 0, 1, false},
      {"cells changed from outside", 10, 700, 1, kGridStartMillis, 0, 0, 13, 1, false},
      // Below 0, where the sink's fresh times would not all be due.
      {"a sink made part-way", 10, 500, 7, std::numeric_limits<Millis>::min() / 2, 0, 0, 0, 240,
       false},
      {"drawn through another sink", 10, 700, 2, std::numeric_limits<Millis>::min() / 2, 0, 0, 0, 1,
       false, true},
  };
  constexpr int kRows = 13, kColumns = 11;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto run = [&](bool plain) {
      freeGrid(grid);
      simSettings() = SimSettings{};
      simSettings().gridRows = kRows;
      simSettings().gridColumns = kColumns;
      simSettings().cellSize = static_cast<std::int16_t>(c.size);
      simSettings().meanPeriod = 1000;
      simSettings().periodSpread = 300;
      simSettings().gridTimeStep = static_cast<std::int16_t>(c.timeStep);
      simSettings().synchronousStart = c.synchronous;
      seedRandom(5);
      EXPECT_TRUE(buildGrid(grid, simSettings(), randomState()));
      const Millis shift = wrappingSubtract(c.start, kGridStartMillis);
      for (int i = 0; i < grid.count; ++i) {
        grid.cells[i].cycleStart = wrappingAdd(grid.cells[i].cycleStart, shift);
        grid.cells[i].chirpOnset = wrappingAdd(grid.cells[i].chirpOnset, shift);
      }
      resetCanvas();
      const ScreenRect rect{160, 40, static_cast<std::int16_t>(160 + kColumns * c.size),
                            static_cast<std::int16_t>(40 + kRows * c.size)};
      const PlainGridSink rule(rect);
      std::optional<GridScreenSink> fast;
      std::vector<std::vector<std::uint8_t>> shots;
      Millis now = c.start;
      int slot = 1;
      for (int step = 1; step <= c.steps; ++step) {
        if (c.changeEvery != 0 && step % c.changeEvery == 0) {
          GridCell& moved = grid.cells[(step * 7) % grid.count];
          moved.cycleStart = wrappingSubtract(moved.cycleStart, 3 * step % 500);
          moved.visitFrom = kVisitNow;
        }
        if (plain || step < c.sinkFrom) {
          stepGrid(grid, now, slot, rule);
        } else {
          if (!fast) fast.emplace(rect, grid);
          if (c.wrapped) {
            struct Forward {
              GridScreenSink& to;
              void drawCellPhase(const GridCell& cell, int column, int row, Millis t) {
                to.drawCellPhase(cell, column, row, t);
              }
              void drawChirpStart(const GridCell& cell, int column, int row) {
                to.drawChirpStart(cell, column, row);
              }
              void drawChirpEnd(int column, int row) { to.drawChirpEnd(column, row); }
            } forward{*fast};
            stepGrid(grid, now, slot, forward);
          } else {
            stepGrid(grid, now, slot, *fast);
          }
        }
        shots.push_back(gridArea(rect));
        const bool jump = c.jumpEvery != 0 && step % c.jumpEvery == 0;
        now = wrappingAdd(now, (jump ? c.jumpSteps : 1) * c.timeStep);
        slot = 1 - slot;
      }
      return shots;
    };
    const auto ruled = run(true);
    const auto painted = run(false);
    ASSERT_EQ(painted.size(), ruled.size());
    std::size_t changes = 0;
    for (std::size_t k = 0; k < painted.size(); ++k) {
      ASSERT_EQ(painted[k], ruled[k]) << "after step " << k + 1;
      if (k > 0 && ruled[k] != ruled[k - 1]) ++changes;
    }
    // A run whose picture keeps changing, not one the two sinks agree on by standing still.
    EXPECT_GT(changes, painted.size() / 2);
  }
}

// The wide searches for due cells find what the plain one finds, for every row length a
// grid can have (the vectors' ends), times on both sides of `now` and across the wrap,
// and the plain one takes the times up to half the clock back from `now` and no others.
TEST_F(DisplayTest, EverySearchForDueCellsFindsThePlainOnesCells) {
  using Search = void (*)(const Millis*, int, Millis, std::uint32_t*);
  std::vector<std::pair<const char*, Search>> searches{{"dispatch", dueMasks}};
  if (gProcessorHasAvx2) searches.emplace_back("avx2", dueMasksAvx2);
  if (gProcessorHasAvx512) searches.emplace_back("avx512", dueMasksAvx512);
  std::mt19937 draw(17);
  constexpr Millis kMax = std::numeric_limits<Millis>::max();
  constexpr std::int64_t kClock = std::int64_t{1} << 32;
  for (const Millis now : {Millis{10000}, kMax - 5, std::numeric_limits<Millis>::min() + 3}) {
    for (int count = 0; count <= kGridSideLimit; ++count) {
      // The padding the wide searches read past the end is drawn like the rest, so that
      // an entry taken from it shows.
      std::vector<Millis> due(static_cast<std::size_t>(count + kDuePadding));
      for (Millis& d : due) {
        // Mostly ahead, some at now, some behind, some about half the clock away.
        const int kind = static_cast<int>(draw() % 16);
        const auto offset = static_cast<Millis>(draw() % 3000);
        d = kind == 0   ? now
            : kind <= 2 ? wrappingSubtract(now, offset)
            : kind == 3 ? wrappingAdd(now, kMax - offset)
            : kind == 4 ? wrappingAdd(now, std::numeric_limits<Millis>::min() + offset)
                        : wrappingAdd(now, offset + 1);
      }
      const std::size_t words = static_cast<std::size_t>(count + 31) / 32;
      std::vector<std::uint32_t> expected(words + 1, 0xA5A5A5A5), found(words + 1, 0xA5A5A5A5);
      dueMasksPlain(due.data(), count, now, expected.data());
      for (int c = 0; c < count; ++c) {
        const std::int64_t back =
            ((std::int64_t{now} - due[static_cast<std::size_t>(c)]) % kClock + kClock) % kClock;
        SCOPED_TRACE(c);
        ASSERT_EQ((expected[static_cast<std::size_t>(c / 32)] >> (c % 32)) & 1,
                  back < kClock / 2 ? 1u : 0u);
      }
      for (std::size_t w = 0; w < words; ++w) {
        const int inWord = std::min(32, count - static_cast<int>(32 * w));
        if (inWord < 32) {
          ASSERT_EQ(expected[w] >> inWord, 0u) << "bits past the count";
        }
      }
      ASSERT_EQ(expected[words], 0xA5A5A5A5u) << "a word past the count written";
      for (const auto& [name, search] : searches) {
        SCOPED_TRACE(std::string(name) + ", " + std::to_string(count) + " entries");
        search(due.data(), count, now, found.data());
        ASSERT_EQ(found, expected);
      }
    }
  }
}

}  // namespace
}  // namespace zirp
