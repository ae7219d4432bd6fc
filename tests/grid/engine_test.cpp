// The automaton's build and step rule: links, start states, the answering window, the
// two slots, the hearing rule, the clamp, and a build that runs out of memory.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include "grid/grid_engine.hpp"
#include "grid_fixture.hpp"
#include "model/draws.hpp"
#include "model/oscillator.hpp"
#include "platform/heap.hpp"
#include "platform/random.hpp"

namespace zirp {
namespace {

using EngineTest = GridTest;

// Seeding with 11 twice replays one random sequence, so the loop can repeat the build's draws and
// compare them cell by cell. An extra, missing or reordered draw in the build would shift the
// values of the cells after it.
TEST_F(EngineTest, BuildDrawsPeriodAndStartCellByCellInRowMajorOrder) {
  simSettings().gridRows = 3;
  simSettings().gridColumns = 4;
  seedRandom(11);
  ASSERT_TRUE(buildGrid(grid, simSettings(), randomState()));
  ASSERT_EQ(grid.count, 12);
  seedRandom(11);
  for (int i = 0; i < grid.count; ++i) {
    // The period comes first because the start scales with it: a period of 1000 and a draw of 0.25
    // put the cycle start 250 ms before kGridStartMillis.
    const auto period = static_cast<std::int16_t>(drawPeriod(simSettings(), randomState()));
    const Millis start = kGridStartMillis - roundHalfAway(period * uniformReal(randomState()));
    EXPECT_EQ(grid.cells[i].period, period) << i;
    EXPECT_EQ(grid.cells[i].cycleStart, start) << i;
    EXPECT_EQ(grid.cells[i].chirpOnset, start) << i;
    EXPECT_FALSE(grid.cells[i].chirping);
    EXPECT_EQ(grid.cells[i].next, i + 1 < grid.count ? i + 1 : kNoCell);
  }
}

// Offers reached from one chirper, counted by the hearers whose write slot took the onset.
int hearersOf(Grid& grid, int row, int column) {
  const Millis onset = 5000;
  for (int i = 0; i < grid.count; ++i) {
    GridCell& c = grid.cells[i];
    // With the cycle start at 0, the offset stored in a slot equals the onset itself, so the count
    // below can compare slots with 5000. The period of 30000 keeps that onset inside the cycle; at
    // or past the period it would not be recorded.
    c.cycleStart = 0;
    c.period = 30000;
    c.stimulus = {0, 0};
  }
  GridCell& chirper = grid.cells[(row - 1) * grid.columns + column - 1];
  chirper.cycleStart = onset;
  if (simSettings().fourNeighbours) {
    notifyFourNeighbours(grid, chirper, 0, onset);
  } else {
    notifyEightNeighbours(grid, chirper, 0, onset);
  }
  int heard = 0;
  for (int i = 0; i < grid.count; ++i) heard += grid.cells[i].stimulus[0] == onset;
  return heard;
}

TEST_F(EngineTest, NeighbourCountsOnPlaneAndTorus) {
  // Five rows and columns keep the eight neighbours of a torus cell distinct. hearersOf counts
  // cells, not offers, so on a torus two cells wide a neighbour reached from both sides would
  // count once.
  struct Case {
    bool torus, four;
    int row, column, expected;
  } cases[] = {
      {false, true, 1, 1, 2}, {false, false, 1, 1, 3},  // corner
      {false, true, 1, 3, 3}, {false, false, 1, 3, 5},  // border
      {false, true, 3, 3, 4}, {false, false, 3, 3, 8},  // inner
      {false, true, 5, 5, 2}, {false, false, 5, 5, 3},  // the opposite corner
      {true, true, 1, 1, 4},  {true, false, 1, 1, 8},  {true, true, 1, 3, 4},
      {true, false, 5, 3, 8}, {true, true, 3, 3, 4},   {true, false, 3, 3, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.torus ? "torus" : "plane") << (c.four ? " four" : " eight") << " at "
                 << c.row << "," << c.column);
    // On the first pass no grid has been built yet, so freeGrid must also accept an empty one.
    freeGrid(grid);
    simSettings().fourNeighbours = c.four;
    build(5, 5, c.torus);
    EXPECT_EQ(hearersOf(grid, c.row, c.column), c.expected);
  }
}

// Links are zero-based row-major indices, while cell() counts rows and columns from 1: with four
// columns, (3, 2) is 2 * 4 + 1 = 9.
TEST_F(EngineTest, TorusLinksJoinOppositeBorders) {
  build(3, 4, true);
  EXPECT_EQ(cell(1, 1).left, 3);   // (1, 4)
  EXPECT_EQ(cell(1, 4).right, 0);  // (1, 1)
  EXPECT_EQ(cell(1, 2).above, 9);  // (3, 2)
  EXPECT_EQ(cell(3, 2).below, 1);  // (1, 2)
  EXPECT_EQ(cell(2, 2).below, 9);  // (3, 2)
  EXPECT_EQ(cell(2, 2).right, 6);  // (2, 3)
  freeGrid(grid);
  build(3, 4, false);
  EXPECT_EQ(cell(1, 1).left, kNoCell);
  EXPECT_EQ(cell(1, 1).above, kNoCell);
  EXPECT_EQ(cell(3, 4).right, kNoCell);
  EXPECT_EQ(cell(3, 4).below, kNoCell);
  EXPECT_EQ(cell(3, 4).left, 10);
  EXPECT_EQ(cell(3, 4).above, 7);
}

TEST_F(EngineTest, NarrowToriLinkCellsToThemselves) {
  build(3, 1, true);  // one column: own left and right
  for (GridLink i = 0; i < 3; ++i) {
    EXPECT_EQ(grid.cells[i].left, i);
    EXPECT_EQ(grid.cells[i].right, i);
  }
  EXPECT_EQ(grid.cells[0].above, 2);
  freeGrid(grid);
  build(1, 3, true);  // one row: own above and below
  for (GridLink i = 0; i < 3; ++i) {
    EXPECT_EQ(grid.cells[i].above, i);
    EXPECT_EQ(grid.cells[i].below, i);
  }
  freeGrid(grid);
  build(2, 3, true);  // two rows: the same cell above and below
  // In three columns, index 0 has index 3 both above and below: one link steps to the other row
  // and the other wraps round to it.
  for (GridLink i = 0; i < 6; ++i) EXPECT_EQ(grid.cells[i].above, grid.cells[i].below);
}

TEST_F(EngineTest, OwnChirpOfferedToItselfChangesNothing) {
  simSettings().fourNeighbours = false;
  build(1, 1, true);
  quiet(0, 1000);
  // The 1000 ms cycle ends exactly at the step's time, so the cell chirps now. Its own onset then
  // has offset 0 from the new cycle start, and 0 is the value that marks an empty slot.
  cell(1, 1).cycleStart = kGridStartMillis - 1000;
  NoGridDrawing sink;
  // The third argument names the slot this step answers; onsets heard during the step go into the
  // other one. Passing 1 answers slot 1 and writes slot 0.
  stepGrid(grid, kGridStartMillis, 1, sink);
  EXPECT_TRUE(cell(1, 1).chirping);
  EXPECT_EQ(cell(1, 1).cycleStart, kGridStartMillis);
  EXPECT_EQ(cell(1, 1).stimulus[0], 0);
  EXPECT_EQ(cell(1, 1).stimulus[1], 0);
}

TEST_F(EngineTest, StepVisitsRowMajorAndDrawsPhaseBeforeTheChirp) {
  simSettings().synchronousStart = true;
  build(2, 3, true);
  RecordingSink sink;
  stepGrid(grid, kGridStartMillis, 1, sink);
  std::vector<DrawnCell> expected;
  for (int r = 1; r <= 2; ++r) {
    for (int c = 1; c <= 3; ++c) {
      // DrawnCell holds the column before the row, the reverse of cell(row, column).
      expected.push_back({'p', c, r});
      expected.push_back({'s', c, r});
    }
  }
  EXPECT_EQ(sink.drawn, expected);
}

// Cells are visited row by row, so an onset is offered both to cells that have already chirped in
// this step and to cells that are still to do so. Both must end with empty slots, or a later step
// could answer a chirp that coincided with their own.
TEST_F(EngineTest, SynchronousStartChirpsEverywhereAndNobodyRecordsIt) {
  simSettings().synchronousStart = true;
  for (bool four : {true, false}) {
    SCOPED_TRACE(four ? "four" : "eight");
    freeGrid(grid);
    simSettings().fourNeighbours = four;
    build(6, 7, true);
    RecordingSink sink;
    stepGrid(grid, kGridStartMillis, 1, sink);
    int starts = 0;
    for (const DrawnCell& d : sink.drawn) starts += d.what == 's';
    EXPECT_EQ(starts, 42);
    for (int i = 0; i < grid.count; ++i) {
      EXPECT_EQ(grid.cells[i].cycleStart, kGridStartMillis);
      EXPECT_EQ(grid.cells[i].chirpOnset, kGridStartMillis);
      EXPECT_EQ(grid.cells[i].stimulus[0], 0);
      EXPECT_EQ(grid.cells[i].stimulus[1], 0);
      EXPECT_TRUE(grid.cells[i].chirping);
    }
  }
}

TEST_F(EngineTest, FirstStepOfRandomStartAnswersNothingAndChirpsOnlyCellsDueAtOnce) {
  simSettings().gridRows = 40;
  simSettings().gridColumns = 40;
  seedRandom(5);
  ASSERT_TRUE(buildGrid(grid, simSettings(), randomState()));
  std::set<int> due;
  for (int i = 0; i < grid.count; ++i) {
    // A random start can be due at once through rounding: with a period of 1000, a draw of 0.9996
    // gives 999.6, which rounds to 1000, so the cycle ends exactly at the first step.
    if (grid.cells[i].cycleStart + grid.cells[i].period <= kGridStartMillis) due.insert(i);
  }
  const std::vector<GridCell> before(grid.cells, grid.cells + grid.count);
  RecordingSink sink;
  const RandomState randomBefore = randomState();
  stepGrid(grid, kGridStartMillis, 1, sink);
  std::set<int> started;
  for (const DrawnCell& d : sink.drawn) {
    // Turns the sink's one-based position back into a cell index: row 2, column 3 is 40 + 2 = 42.
    if (d.what == 's') started.insert((d.row - 1) * 40 + d.column - 1);
  }
  EXPECT_EQ(started, due);
  for (int i = 0; i < grid.count; ++i) {
    if (due.count(i) == 0) {
      EXPECT_EQ(grid.cells[i].cycleStart, before[i].cycleStart) << i;
    }
  }
  // Nothing was answered, so nothing was drawn from the random sequence.
  EXPECT_EQ(0, std::memcmp(&randomBefore, &randomState(), sizeof randomBefore));
}

TEST_F(EngineTest, RecordStimulusKeepsTheLaterOnsetAndIgnoresOnesDuringAChirp) {
  build(1, 1, false);
  simSettings().gridTimeStep = 10;
  simSettings().chirpDuration = 250;
  struct Offer {
    Millis onset, now;
  };
  // An onset is judged against the slot's content and the cell's own cycle start. Offers with the
  // same `now` belong to one step, where the later onset wins. In a later step the new onset must
  // lie more than 250 ms after the stored one: 5200 - 4995 = 205 is ignored, 5246 - 4995 = 251 is
  // taken.
  struct Case {
    const char* what;
    std::vector<Offer> offers;
    std::int16_t slot;  // afterwards, counted from the cycle start 0
  } cases[] = {
      {"an empty slot takes an onset", {{4995, 5000}}, 4995},
      {"the later of two in one step wins", {{4995, 5000}, {4998, 5000}}, 4998},
      {"an earlier one in the same step loses", {{4998, 5000}, {4995, 5000}}, 4998},
      {"within the chirp duration in a later step: not heard", {{4995, 5000}, {5200, 5200}}, 4995},
      {"beyond it: heard", {{4995, 5000}, {5246, 5250}}, 5246},
      {"at the cycle start: stored as nothing", {{0, 5000}}, 0},
      {"before the cycle start: nothing", {{-5, 5000}}, 0},
      {"a period or more after the cycle start: nothing", {{30000, 30000}}, 0},
      {"within the duration after the own cycle start: nothing", {{250, 255}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the slots between cases and puts the cycle start at 0, so the expected offsets read
    // the same as the onsets.
    quiet(0);
    for (const Offer& o : c.offers)
      recordStimulus(gridStepSettings(simSettings()), cell(1, 1), o.onset, 0, o.now);
    EXPECT_EQ(cell(1, 1).stimulus[0], c.slot);
    EXPECT_EQ(cell(1, 1).stimulus[1], 0);
  }
}

TEST_F(EngineTest, AnOnsetEqualToTheCycleStartIsNeverAnswered) {
  build(1, 1, false);
  // The default period of 30000 keeps the cell from being due, so a changed cycle start or random
  // state could only come from answering the stimulus.
  quiet(kGridStartMillis - 20);
  recordStimulus(gridStepSettings(simSettings()), cell(1, 1), kGridStartMillis - 20, 0,
                 kGridStartMillis - 15);
  EXPECT_EQ(cell(1, 1).stimulus[0], 0);
  const RandomState randomBefore = grid.random;
  NoGridDrawing sink;
  stepGrid(grid, kGridStartMillis, 0, sink);
  EXPECT_EQ(cell(1, 1).cycleStart, kGridStartMillis - 20);
  EXPECT_EQ(0, std::memcmp(&randomBefore, &grid.random, sizeof randomBefore));
}

TEST_F(EngineTest, GridPhaseResponseIsTheModelsRuleWithTheClamp) {
  for (const double spread : {0.0, 0.02}) {
    simSettings().phaseSpread = spread;
    simSettings().shiftSpread = spread;
    for (const Millis t : {100, 450, 700, 900, 999}) {
      SCOPED_TRACE(testing::Message() << "spread " << spread << " onset " << t);
      seedRandom(static_cast<std::uint64_t>(t));
      Oscillator o;
      o.period = 1000;
      o.cycleStart = 3000;
      applyPhaseResponse(simSettings(), randomState(), o, 3000 + t);
      // The state is copied after the model's draws, so the grid's version must match in the
      // number of values it takes from the sequence as well as in its result.
      const RandomState afterModel = randomState();
      seedRandom(static_cast<std::uint64_t>(t));
      const Millis n = gridPhaseResponse(simSettings(), randomState(), 3000, 3000 + t, 1000);
      // The clamp: a new start of 2500 would end the cycle at 3500, before an onset at 3900, so
      // the start becomes 3900 - 1000 = 2900.
      const Millis expected = o.cycleStart + 1000 < 3000 + t ? 3000 + t - 1000 : o.cycleStart;
      EXPECT_EQ(n, expected);
      EXPECT_EQ(0, std::memcmp(&afterModel, &randomState(), sizeof afterModel));
    }
  }
  // A curve that advances by half a period: the new cycle may not end before the onset.
  noiseOff();
  simSettings().aboveJump = {-0.5, 0, 0, 0};
  // Half a period of advance gives -500 and a cycle ending at 500, before the onset at 900; the
  // clamp moves the start to 900 - 1000 = -100.
  EXPECT_EQ(gridPhaseResponse(simSettings(), randomState(), 0, 900, 1000), -100);  // not -500
  EXPECT_EQ(gridPhaseResponse(simSettings(), randomState(), 0, 750, 1000), -250);
}

TEST_F(EngineTest, AClampedCellChirpsInTheSameStepWithTheHeardOnset) {
  noiseOff();
  // Set before build(), because the step uses the settings held in the grid.
  simSettings().aboveJump = {-0.5, 0, 0, 0};
  build(1, 3, false);
  const Millis now = 20000;
  // The cycles started at 19100 and run to 20100, so no cell is due at 20000 by itself; only the
  // answer can make the middle one chirp.
  quiet(now - 900, 1000);
  // The middle cell heard an onset 10 ms ago, at phase 0.89: advanced by 500 ms it would
  // have ended its cycle 390 ms before the onset, so its cycle ends at the onset instead.
  cell(1, 2).stimulus[1] = 890;
  RecordingSink sink;
  stepGrid(grid, now, 1, sink);
  EXPECT_TRUE(cell(1, 2).chirping);
  EXPECT_EQ(cell(1, 2).chirpOnset, now - 10);
  EXPECT_EQ(cell(1, 2).stimulus[0], 0);
  // Its neighbours record that onset even though it lies before this step.
  EXPECT_EQ(cell(1, 1).stimulus[0], 890);
  // The left cell was visited before the chirper and the right one is visited after it, yet both
  // store 19990 - 19100 = 890.
  EXPECT_EQ(cell(1, 3).stimulus[0], 890);
}

TEST_F(EngineTest, AnsweredStimulusOverwritesWhatAnEarlierNeighbourWrote) {
  noiseOff();
  build(1, 2, false);
  const Millis now = 20000;
  quiet(now - 1000, 1000);        // the left cell chirps at `now`
  cell(1, 2).cycleStart = 19400;  // the right one heard an onset at 19985
  cell(1, 2).chirpOnset = 19400;
  cell(1, 2).stimulus[1] = 585;
  const Millis answered = gridPhaseResponse(simSettings(), randomState(), 19400, 19985, 1000);
  // If the response left the cycle start where it was, the checks below could not tell an answered
  // stimulus from an ignored one.
  ASSERT_NE(answered, 19400);
  NoGridDrawing sink;
  stepGrid(grid, now, 1, sink);
  EXPECT_TRUE(cell(1, 1).chirping);
  const auto offset = static_cast<std::int16_t>(19985 - answered);
  EXPECT_EQ(cell(1, 2).cycleStart, answered);
  // Offsets count from the cycle start, so moving the start means the answered onset has to be
  // stored again relative to the new one, in both slots.
  EXPECT_EQ(cell(1, 2).stimulus[1], offset);
  EXPECT_EQ(cell(1, 2).stimulus[0], offset);  // not the left cell's 600
}

TEST_F(EngineTest, AStimulusOutsideTheWindowIsNeitherAnsweredNorCleared) {
  noiseOff();
  build(1, 1, false);
  const Millis now = 20000;
  struct Case {
    std::int16_t offset;  // from the cycle start now - 1000
    bool answered;
  } cases[] = {{979, false}, {980, false}, {981, true}, {990, true}, {991, false}};
  // With the cycle starting at 19000, offset 981 is an onset 19 ms old and 990 one 10 ms old;
  // these are the two ends of the answering window.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    quiet(now - 1000, 5000);
    cell(1, 1).stimulus[1] = c.offset;
    NoGridDrawing sink;
    stepGrid(grid, now, 1, sink);
    // An answer may leave the cycle start unchanged, so a written slot 0 counts as a sign of one
    // too.
    EXPECT_EQ(cell(1, 1).cycleStart != now - 1000 || cell(1, 1).stimulus[0] != 0, c.answered);
    if (!c.answered) {
      EXPECT_EQ(cell(1, 1).stimulus[1], c.offset);
    }
  }
}

// A curve that delays by 13 periods of 5 s: the answered onset lies 64,015 ms before the new
// cycle start, which 16 bits would wrap to an onset 1,521 ms after it that nobody chirped.
// Such an onset is no stimulus.
TEST_F(EngineTest, AnOffsetBeyondSixteenBitsIsNoStimulus) {
  noiseOff();
  // Both curves get the same value, so the outcome does not depend on which side of the jump the
  // phase 985 / 5000 = 0.197 falls.
  simSettings().belowJump = {13, 0, 0, 0};
  simSettings().aboveJump = {13, 0, 0, 0};
  build(1, 1, false);
  const Millis now = 20000;
  quiet(now - 1000, 5000);
  cell(1, 1).stimulus[1] = 985;
  NoGridDrawing sink;
  stepGrid(grid, now, 1, sink);
  EXPECT_EQ(cell(1, 1).cycleStart, now - 1000 + 13 * 5000);
  EXPECT_EQ(cell(1, 1).stimulus[0], 0);
  EXPECT_EQ(cell(1, 1).stimulus[1], 0);
}

TEST_F(EngineTest, ChirpEndsWhenItsDurationIsOverUnlessTheCellIsDueAgain) {
  build(1, 1, false);
  // The grid is already built, so its own copy of the settings is changed.
  grid.settings.chirpDuration = 250;
  quiet(kGridStartMillis - 300, 300);
  RecordingSink sink;
  Millis now = kGridStartMillis;
  int slot = 1;
  // The slots swap roles after each step, so what was written in one step is answered in the next.
  // The 61 steps run from 10,000 to 10,600 inclusive, which leaves the third chirp without an end.
  for (int step = 0; step < 61; ++step, now += 10, slot = 1 - slot) stepGrid(grid, now, slot, sink);
  // Chirps at 10,000, 10,300, 10,600; each ends at the first step 250 ms after its onset.
  const std::vector<DrawnCell> expected{
      {'s', 1, 1}, {'e', 1, 1}, {'s', 1, 1}, {'e', 1, 1}, {'s', 1, 1}};
  std::vector<DrawnCell> got;
  for (const DrawnCell& d : sink.drawn) {
    if (d.what != 'p') got.push_back(d);
  }
  EXPECT_EQ(got, expected);

  // A chirp longer than the period: the cell stays chirping into the next chirp.
  grid.settings.chirpDuration = 400;
  quiet(kGridStartMillis - 300, 300);
  sink.drawn.clear();
  now = kGridStartMillis;
  for (int step = 0; step < 61; ++step, now += 10, slot = 1 - slot) stepGrid(grid, now, slot, sink);
  // The chirp from 10,000 would end at 10,400, but the next one starts at 10,300 and takes over.
  for (const DrawnCell& d : sink.drawn) EXPECT_NE(d.what, 'e');
}

// A visit before a cell's visitFrom only draws its phase; forcing every visit to be a
// full one must give the same drawing, cells and random draws, also where the time
// enters and leaves the band around its 32-bit wrap in which every visit is full.
TEST_F(EngineTest, SkippedVisitsChangeNothing) {
  constexpr Millis kMax = std::numeric_limits<Millis>::max();
  constexpr Millis kMin = std::numeric_limits<Millis>::min();
  // With 10 ms steps the 1200 steps cover 12,000 ms, so a start 5000 or 6000 ms before a boundary
  // leaves several hundred steps on either side of it.
  struct Case {
    const char* what;
    bool torus, four, byPhase, synchronous;
    int rows, columns, timeStep;
    Millis start;  // the first step's time
  } cases[] = {
      {"defaults", true, true, true, false, 20, 20, 10, kGridStartMillis},
      {"plane, eight, by chirp", false, false, false, false, 17, 23, 10, kGridStartMillis},
      {"synchronous torus, eight, long steps", true, false, true, true, 12, 12, 50,
       kGridStartMillis},
      {"one-column torus", true, false, false, false, 15, 1, 7, kGridStartMillis},
      {"into the band before the wrap", true, false, true, false, 10, 10, 10,
       kMax - kTimeWrapMargin - 5000},
      {"across the wrap", true, true, false, false, 10, 10, 10, kMax - 6000},
      {"out of the band after the wrap", false, true, true, false, 10, 10, 10,
       kMin + kTimeWrapMargin - 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    simSettings() = SimSettings{};
    simSettings().fourNeighbours = c.four;
    simSettings().colourByPhase = c.byPhase;
    simSettings().synchronousStart = c.synchronous;
    simSettings().gridTimeStep = static_cast<std::int16_t>(c.timeStep);
    std::vector<GridCell> start;
    std::vector<DrawnCell> drawn[2];
    std::vector<GridCell> after[2];
    RandomState randomAfter[2];
    for (int forced = 0; forced < 2; ++forced) {
      freeGrid(grid);
      // The same seed before both builds gives both runs identical cells and the same random
      // sequence, so a difference can only come from the forced visits.
      seedRandom(31);
      build(c.rows, c.columns, c.torus);
      // The same cells, moved to the case's time.
      const Millis shift = wrappingSubtract(c.start, kGridStartMillis);
      for (int i = 0; i < grid.count; ++i) {
        grid.cells[i].cycleStart = wrappingAdd(grid.cells[i].cycleStart, shift);
        grid.cells[i].chirpOnset = wrappingAdd(grid.cells[i].chirpOnset, shift);
      }
      RecordingSink sink;
      Millis now = c.start;
      int slot = 1;
      for (int step = 0; step < 1200; ++step) {
        if (forced == 1) {
          // Repeated before each step, since a step may move visitFrom forward again.
          for (int i = 0; i < grid.count; ++i) grid.cells[i].visitFrom = kVisitNow;
        }
        stepGrid(grid, now, slot, sink);
        now = wrappingAdd(now, c.timeStep);
        slot = 1 - slot;
      }
      drawn[forced] = sink.drawn;
      after[forced].assign(grid.cells, grid.cells + grid.count);
      randomAfter[forced] = randomState();
    }
    EXPECT_EQ(drawn[0], drawn[1]);
    int starts = 0;
    for (const DrawnCell& d : drawn[0]) starts += d.what == 's';
    EXPECT_GT(starts, c.rows * c.columns);  // every cell chirped at least once
    ASSERT_EQ(after[0].size(), after[1].size());
    for (std::size_t i = 0; i < after[0].size(); ++i) {
      const GridCell& a = after[0][i];
      const GridCell& b = after[1][i];
      // Fields are compared one by one, leaving out visitFrom, which the forced run overwrites.
      ASSERT_EQ(a.cycleStart, b.cycleStart) << i;
      ASSERT_EQ(a.chirpOnset, b.chirpOnset) << i;
      ASSERT_EQ(a.stimulus, b.stimulus) << i;
      ASSERT_EQ(a.chirping, b.chirping) << i;
    }
    EXPECT_EQ(0, std::memcmp(&randomAfter[0], &randomAfter[1], sizeof randomAfter[0]));
  }
}

TEST_F(EngineTest, BuildThatRunsOutOfMemoryKeepsWhatItCreatedForFreeGrid) {
  simSettings().gridRows = 10;
  simSettings().gridColumns = 10;
  // One allocation goes to something other than a cell, so a budget of n yields n - 1 cells: 51
  // gives 50, and 100 falls one short of the full grid.
  struct Case {
    std::int64_t budget;
    std::int32_t created;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {51, 50}, {100, 99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget);
    grid.allocationBudget = c.budget;
    EXPECT_FALSE(buildGrid(grid, simSettings(), randomState()));
    EXPECT_EQ(grid.count, c.created);
    // Even a partial grid must be chained in index order. The last cell's link is not checked
    // here.
    for (int i = 0; i + 1 < grid.count; ++i) EXPECT_EQ(grid.cells[i].next, i + 1);
    // Releasing a partial grid must leave it empty, with a null cell pointer, because the next
    // pass builds into the same object.
    freeGrid(grid);
    EXPECT_EQ(grid.count, 0);
    EXPECT_EQ(grid.cells, nullptr);
  }
  // The smallest budget that completes the grid: 100 cells and the one further allocation.
  grid.allocationBudget = 101;
  EXPECT_TRUE(buildGrid(grid, simSettings(), randomState()));
  EXPECT_EQ(grid.count, 100);
}

}  // namespace
}  // namespace zirp
