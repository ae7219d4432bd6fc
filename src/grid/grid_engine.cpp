// Building, linking and freeing the grid, and the parts of the step rule that run only
// when a cell hears or answers a chirp.
#include "grid/grid_engine.hpp"

#include <cassert>
#include <new>

#include "model/draws.hpp"
#include "platform/heap.hpp"
#include "platform/random.hpp"

namespace zirp {

namespace {

// A drawn period whose low 16 bits are not positive (only possible for settings no dialog
// allows) is drawn again, so that no phase computation divides by zero.
constexpr int kPeriodDrawLimit = 1000;

std::int16_t drawCellPeriod(Grid& grid) {
  for (int attempt = 0; attempt < kPeriodDrawLimit; ++attempt) {
    const auto period = static_cast<std::int16_t>(drawPeriod(grid.settings, grid.random));
    if (period > 0) return period;
  }
  return 1;
}

// Cell (row, column) of the block, both from 1: the grid is held row by row, so this is
// the cell reached from the start of `row` along `next` column - 1 times.
GridLink cellAt(const Grid& grid, int row, int column) {
  return (row - 1) * grid.columns + (column - 1);
}

void linkTorus(Grid& grid) {
  GridCell* cells = grid.cells;
  for (int r = 1; r <= grid.rows; ++r) {
    for (int c = 1; c <= grid.columns; ++c) {
      const GridLink self = cellAt(grid, r, c);
      GridCell& cell = cells[self];
      cell.right = c == grid.columns ? cellAt(grid, r, 1) : cell.next;
      cells[cell.right].left = self;
      cell.above = r == 1 ? cellAt(grid, grid.rows, c) : cellAt(grid, r - 1, c);
      cells[cell.above].below = self;
    }
  }
}

void linkPlane(Grid& grid) {
  GridCell* cells = grid.cells;
  for (int r = 1; r <= grid.rows; ++r) {
    for (int c = 1; c <= grid.columns; ++c) {
      const GridLink self = cellAt(grid, r, c);
      GridCell& cell = cells[self];
      cell.right = c == grid.columns ? kNoCell : cell.next;
      if (cell.right != kNoCell) cells[cell.right].left = self;
      if (r == 1) {
        cell.above = kNoCell;
      } else {
        cell.above = cellAt(grid, r - 1, c);
        cells[cell.above].below = self;
      }
      if (c == 1) cell.left = kNoCell;
      if (r == grid.rows) cell.below = kNoCell;
    }
  }
}

}  // namespace

GridCell* createCell(Grid& grid) {
  if (grid.count >= grid.capacity || !allocationAllowed(grid.allocationBudget)) return nullptr;
  GridCell& cell = grid.cells[grid.count];
  cell = GridCell{};
  cell.stimulus = {0, 0};
  cell.period = drawCellPeriod(grid);
  if (grid.settings.synchronousStart) {
    cell.cycleStart = kGridStartMillis - cell.period;
  } else {
    const double u = uniformReal(grid.random);
    cell.cycleStart = kGridStartMillis - roundHalfAway(cell.period * u);
  }
  cell.chirpOnset = cell.cycleStart;
  cell.chirping = false;
  ++grid.count;
  return &cell;
}

bool buildGrid(Grid& grid, const SimSettings& settings, const RandomState& random) {
  freeGrid(grid);
  grid.settings = settings;
  grid.random = random;
  const SimSettings& s = grid.settings;
  assert(s.gridRows >= 1 && s.gridRows <= kGridSideLimit);
  assert(s.gridColumns >= 1 && s.gridColumns <= kGridSideLimit);
  const std::int32_t total = std::int32_t{s.gridRows} * s.gridColumns;
  grid.rows = s.gridRows;
  grid.columns = s.gridColumns;
  // The block is itself one allocation; the cells in it are counted one by one.
  if (!allocationAllowed(grid.allocationBudget)) return false;
  grid.cells = new (std::nothrow) GridCell[static_cast<std::size_t>(total)];
  if (grid.cells == nullptr) return false;
  grid.capacity = total;
  grid.answered.assign(static_cast<std::size_t>(total), 0);

  GridCell* previous = createCell(grid);
  if (previous == nullptr) return false;
  for (std::int32_t i = 2; i <= total; ++i) {
    GridCell* cell = createCell(grid);
    if (cell == nullptr) return false;
    previous->next = grid.count - 1;
    previous = cell;
  }
  if (s.gridTorus) {
    linkTorus(grid);
  } else {
    linkPlane(grid);
  }
  return true;
}

bool startGrid(Grid& grid, const SimSettings& settings, const RandomState& random,
               PrcScatter& scatter) {
  if (!buildGrid(grid, settings, random)) return false;
  scatter = drawPrcPerceptions(grid.settings, grid.random);
  return true;
}

void freeGrid(Grid& grid) {
  delete[] grid.cells;
  grid.cells = nullptr;
  grid.count = 0;
  grid.capacity = 0;
  grid.rows = 0;
  grid.columns = 0;
  grid.answered.clear();
}

void gridFacts(const Grid& grid, EngineFacts& facts) {
  facts.place = EngineFacts::Place::Cell;
  facts.masking = false;
  facts.individuals.assign(static_cast<std::size_t>(grid.count) + 1, IndividualFacts{});
  for (std::int32_t k = 0; k < grid.count; ++k) {
    IndividualFacts& f = facts.individuals[static_cast<std::size_t>(k) + 1];
    f.period = grid.cells[k].period;
    f.x = k / grid.columns + 1;
    f.y = k % grid.columns + 1;
    if (!grid.answered.empty()) f.heard = grid.answered[static_cast<std::size_t>(k)];
  }
}

Millis gridPhaseResponse(const SimSettings& s, RandomState& random, Millis a, Millis t,
                         std::int16_t p) {
  Millis n = respondedCycleStart(s, a, p, t, [&random] { return sumOfTwelve(random); });
  if (wrappingAdd(n, p) < t) n = wrappingSubtract(t, p);
  return n;
}

namespace {

constexpr Millis kMaxStimulusOffset = std::numeric_limits<std::int16_t>::max();

}  // namespace

void answerStimulus(Grid& grid, GridCell& cell, int s) {
  const Millis t = wrappingAdd(cell.cycleStart, cell.stimulus[s]);
  const Millis n = gridPhaseResponse(grid.settings, grid.random, cell.cycleStart, t, cell.period);
  cell.cycleStart = n;
  if (!grid.answered.empty()) ++grid.answered[static_cast<std::size_t>(&cell - grid.cells)];
  // Negative before it is cut to 16 bits: a curve that delays by more than half a minute
  // would otherwise wrap the onset to one after the new cycle start that nobody chirped.
  const Millis behind = wrappingSubtract(t, n);
  const auto offset = static_cast<std::int16_t>(behind > 0 ? behind : 0);
  cell.stimulus[s] = offset;
  cell.stimulus[1 - s] = offset;
}

void startChirp(Grid& grid, GridCell& cell, int w, Millis now, bool fourNeighbours) {
  cell.cycleStart = wrappingAdd(cell.cycleStart, cell.period);
  cell.chirpOnset = cell.cycleStart;
  cell.stimulus = {0, 0};
  cell.chirping = true;
  if (fourNeighbours) {
    notifyFourNeighbours(grid, cell, w, now);
  } else {
    notifyEightNeighbours(grid, cell, w, now);
  }
}

void recordStimulus(const GridStepSettings& settings, GridCell& hearer, Millis t, int w,
                    Millis now) {
  const Millis d = wrappingAdd(hearer.cycleStart, hearer.stimulus[w]);
  // A changed slot may be answered in the hearer's next visit, which is then a full one.
  if (d > wrappingSubtract(now, settings.timeStep)) {
    if (d < t) {
      // An offset beyond 16 bits is no stimulus, not a wrapped one.
      const Millis x = wrappingSubtract(t, hearer.cycleStart);
      hearer.stimulus[w] = x > 0 && x <= kMaxStimulusOffset ? static_cast<std::int16_t>(x) : 0;
      hearer.visitFrom = kVisitNow;
    }
  } else if (wrappingAdd(d, settings.chirpDuration) < t) {
    const Millis x = wrappingSubtract(t, hearer.cycleStart);
    hearer.stimulus[w] = x >= 0 && x < hearer.period ? static_cast<std::int16_t>(x) : 0;
    hearer.visitFrom = kVisitNow;
  }
}

void notifyFourNeighbours(Grid& grid, const GridCell& cell, int w, Millis now) {
  const GridStepSettings settings = gridStepSettings(grid.settings);
  const Millis onset = cell.cycleStart;
  GridCell* cells = grid.cells;
  for (GridLink link : {cell.below, cell.left, cell.above, cell.right}) {
    if (link != kNoCell) recordStimulus(settings, cells[link], onset, w, now);
  }
}

void notifyEightNeighbours(Grid& grid, const GridCell& cell, int w, Millis now) {
  notifyFourNeighbours(grid, cell, w, now);
  const GridStepSettings settings = gridStepSettings(grid.settings);
  const Millis onset = cell.cycleStart;
  GridCell* cells = grid.cells;
  const auto diagonal = [&](GridLink through, bool viaLeft) {
    const GridLink beside = viaLeft ? cell.left : cell.right;
    if (through == kNoCell || beside == kNoCell) return;
    const GridLink target = viaLeft ? cells[through].left : cells[through].right;
    if (target != kNoCell) recordStimulus(settings, cells[target], onset, w, now);
  };
  diagonal(cell.below, true);
  diagonal(cell.below, false);
  diagonal(cell.above, true);
  diagonal(cell.above, false);
}

}  // namespace zirp
