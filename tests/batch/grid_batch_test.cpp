// The automaton's batch mode against the view: the same seed gives the same rows, and the
// rows are the chirp starts that the view's screen sink is asked to draw.
#include "batch/grid_batch.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "grid/grid_display.hpp"
#include "grid/grid_view.hpp"
#include "machine_fixture.hpp"
#include "model/settings.hpp"
#include "platform/random.hpp"
#include "textui/windows.hpp"

namespace zirp {
namespace {

// Compares the chirp starts of a grid batch with those of the view for the same seed. batchRows
// collects what runGridBatch hands to its row sink, while viewRows repeats the view's start and
// stepping with a recorder around the screen sink. Both bring times to a zero at the start of the
// run, so the two lists can be compared element by element. The last test covers the step sink and
// how it ends a run.
struct Row {
  std::int64_t time;
  int row, column;
  std::int64_t onset;
  bool operator==(const Row&) const = default;
};

class GridBatchTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    simSettings() = SimSettings{};
    simSettings().gridRows = 12;
    simSettings().gridColumns = 17;
  }
  void TearDown() override {
    // The settings are global, so they go back to their defaults before the next test.
    simSettings() = SimSettings{};
    MachineTest::TearDown();
  }

  std::vector<Row> batchRows(std::uint64_t seed, std::int64_t steps) {
    std::vector<Row> rows;
    GridBatchSink sink;
    sink.row = [&rows](const GridChirpRow& r) {
      rows.push_back({r.timeMs, r.row, r.column, r.onsetMs});
      return true;
    };
    runGridBatch(simSettings(), seed, steps, sink);
    return rows;
  }

  // The view's own steps, with its screen sink, recording what it is asked to start.
  std::vector<Row> viewRows(std::uint64_t seed, std::int64_t steps) {
    const SimSettings settings = simSettings();
    resetMachine(&frontend);
    // The view draws from the process's generator, so it must be seeded before startGrid for the
    // start to match the batch's.
    seedRandom(seed);
    startGraphics();
    Grid grid;
    PrcScatter scatter;
    EXPECT_TRUE(startGrid(grid, simSettings(), randomState(), scatter));
    const ScreenRect rect = startGridScreen(grid, scatter);
    // Stands in for the screen sink in stepGrid: it notes each chirp start and forwards all three
    // calls, so the drawing still takes place.
    struct Recorder {
      GridScreenSink screen;
      std::vector<Row>* rows;
      Millis now;
      void drawCellPhase(const GridCell& c, int column, int row, Millis t) {
        screen.drawCellPhase(c, column, row, t);
      }
      void drawChirpStart(const GridCell& c, int column, int row) {
        // The view's clock starts at 10000, so both times are shifted: a start drawn at 12010 is
        // recorded as 2010. The onset is the end of the cell's cycle, which may lie before the
        // step that draws it.
        rows->push_back({now - 10000, row, column, c.cycleStart + c.period - 10000});
        screen.drawChirpStart(c, column, row);
      }
      void drawChirpEnd(int column, int row) { screen.drawChirpEnd(column, row); }
    };
    std::vector<Row> rows;
    Recorder recorder{GridScreenSink(rect, grid), &rows, 0};
    Millis now = kGridStartMillis;
    for (std::int64_t k = 0; k < steps; ++k) {
      showGridTime(now);
      // The draw calls carry no time for a chirp start, so the recorder must get the step's time
      // before stepGrid runs.
      recorder.now = now;
      // The third argument alternates 1, 0, 1, 0 from the first step on.
      stepGrid(grid, now, static_cast<int>(1 - k % 2), recorder);
      now += simSettings().gridTimeStep;
    }
    freeGrid(grid);
    simSettings() = settings;  // the fit may have changed the cell size
    return rows;
  }
};

TEST_F(GridBatchTest, SameSeedSameRowsAndTheViewsChirpStarts) {
  struct Case {
    const char* what;
    bool torus, four, byPhase, synchronous;
  } cases[] = {
      {"defaults", true, true, true, false},
      {"plane, eight, by chirp", false, false, false, false},
      {"synchronous torus, eight", true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    simSettings().gridTorus = c.torus;
    simSettings().fourNeighbours = c.four;
    simSettings().colourByPhase = c.byPhase;
    simSettings().synchronousStart = c.synchronous;
    const std::vector<Row> first = batchRows(21, 800);
    EXPECT_GT(first.size(), 12u * 17u * 2u);  // 8 s of 2 s periods: every cell chirps
    // Repeating the seed must give identical rows, and another seed different ones, which shows
    // that the seed really reaches the run.
    EXPECT_EQ(batchRows(21, 800), first);
    EXPECT_NE(batchRows(22, 800), first);
    EXPECT_EQ(viewRows(21, 800), first);
    for (const Row& r : first) {
      ASSERT_LE(r.onset, r.time);
      // An onset may lie at most two steps of 10 ms before its row: a row at 2010 allows onsets
      // from 1990 to 2010.
      ASSERT_GE(r.onset, r.time - 2 * 10);
    }
  }
}

TEST_F(GridBatchTest, StepSinkSeesEveryStepAndCanStopTheRun) {
  std::vector<Millis> times;
  double phaseSum = 0;
  GridBatchSink sink;
  sink.row = [](const GridChirpRow&) { return true; };
  sink.step = [&](const Grid& grid, Millis now, std::int64_t timeMs) {
    EXPECT_EQ(timeMs, now - 10000);
    times.push_back(now);
    for (int i = 0; i < grid.count; ++i) phaseSum += gridCellPhase(grid.cells[i], now);
    // The fifth call returns false after its time was stored, so the run ends with five times
    // although 100 steps were asked for.
    return times.size() < 5;
  };
  runGridBatch(simSettings(), 3, 100, sink);
  EXPECT_EQ(times, (std::vector<Millis>{10000, 10010, 10020, 10030, 10040}));
  EXPECT_GT(phaseSum, 0);
}

}  // namespace
}  // namespace zirp
