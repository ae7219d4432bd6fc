// Shared set-up of the automaton's tests: a fresh machine and settings, a grid freed
// after each case, and a sink that records what a step would draw.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "grid/grid_engine.hpp"
#include "machine_fixture.hpp"
#include "model/settings.hpp"
#include "platform/heap.hpp"
#include "platform/random.hpp"

namespace zirp {

struct DrawnCell {
  char what;  // 'p' phase, 's' chirp start, 'e' chirp end
  int column, row;
  bool operator==(const DrawnCell&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const DrawnCell& d) {
  return out << d.what << "(" << d.row << "," << d.column << ")";
}

struct RecordingSink {
  void drawCellPhase(const GridCell&, int column, int row, Millis) {
    drawn.push_back({'p', column, row});
  }
  void drawChirpStart(const GridCell&, int column, int row) { drawn.push_back({'s', column, row}); }
  void drawChirpEnd(int column, int row) { drawn.push_back({'e', column, row}); }
  std::vector<DrawnCell> drawn;
};

class GridTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    simSettings() = SimSettings{};
  }
  void TearDown() override {
    freeGrid(grid);
    setAllocationBudget(-1);
    simSettings() = SimSettings{};
    MachineTest::TearDown();
  }

  // No noise, in the process's settings and in the grid's.
  void noiseOff() {
    for (SimSettings* s : {&simSettings(), &grid.settings}) {
      s->phaseSpread = 0;
      s->shiftSpread = 0;
    }
  }

  void build(int rows, int columns, bool torus) {
    simSettings().gridRows = static_cast<std::int16_t>(rows);
    simSettings().gridColumns = static_cast<std::int16_t>(columns);
    simSettings().gridTorus = torus;
    ASSERT_TRUE(buildGrid(grid, simSettings(), randomState()));
  }

  GridCell& cell(int row, int column) { return grid.cells[(row - 1) * grid.columns + column - 1]; }

  // Every cell silent in a long cycle that started at `start`, with empty slots.
  void quiet(Millis start, std::int16_t period = 30000) {
    for (int i = 0; i < grid.count; ++i) {
      GridCell& c = grid.cells[i];
      c.cycleStart = start;
      c.chirpOnset = start;
      c.period = period;
      c.stimulus = {0, 0};
      c.chirping = false;
      c.visitFrom = kVisitNow;
    }
  }

  Grid grid;
};

}  // namespace zirp
