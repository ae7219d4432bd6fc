// The two-dimensional automaton's state and step rule.
//
// Every cell is an oscillator that hears its four or eight nearest neighbours. A step
// visits every cell once in row-major order: the cell first answers an onset it heard in
// the previous step (read slot), then chirps when its cycle is over and offers that
// chirp at once to its neighbours, who record it in their write slot and answer it in
// the next step. The two slots swap roles from step to step.
//
// The cells live in one block with their links as indices, resolved once when the grid
// is built, so a step only follows links. The step calls a display sink at three fixed
// points; the sink is a template parameter so that the screen's per-cell drawing is
// inlined into the loop.
//
// Most visits change nothing: the cell neither answers, nor chirps, nor ends a chirp.
// Each cell therefore keeps the first time at which a visit could do one of these
// (`visitFrom`, worked out after every full visit from its due time, its chirp's end and
// the onsets in its slots, and cleared when a neighbour records an onset); before that
// time a visit only draws its phase. Near the wrap of the 32-bit time, where earlier and
// later cannot be told apart by comparing, every visit is a full one.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "model/draws.hpp"
#include "model/individual_facts.hpp"
#include "model/millis.hpp"
#include "model/settings.hpp"
#include "platform/random.hpp"

namespace zirp {

using GridLink = std::int32_t;  // index of a cell in the grid's block
constexpr GridLink kNoCell = -1;

// Time at which every run starts.
constexpr Millis kGridStartMillis = 10000;
// Capacity of the row table: the largest number of rows and of columns.
constexpr int kGridSideLimit = 300;
// A cell's visitFrom when its next visit must be a full one.
constexpr Millis kVisitNow = std::numeric_limits<Millis>::min();
// Within this distance of the wrap of the time every visit is a full one: there the
// signed comparison of now with a cell's visitFrom could tell later from earlier wrongly.
// Farther out it cannot, however far ahead a steep curve has put a cycle start.
constexpr Millis kTimeWrapMargin = 1 << 20;

struct GridCell {
  Millis cycleStart = 0;                   // due to chirp when cycleStart + period <= now
  Millis chirpOnset = 0;                   // onset of the last chirp
  std::array<std::int16_t, 2> stimulus{};  // heard onset counted from cycleStart; 0 = none
  std::int16_t period = 0;                 // ms, at least 1
  bool chirping = false;
  // Before this time a visit finds nothing to answer, start or end (see above); code
  // that changes a cell's fields other than through the step sets it to kVisitNow.
  Millis visitFrom = kVisitNow;
  GridLink below = kNoCell;  // same column, next row
  GridLink left = kNoCell;   // same row, previous column
  GridLink above = kNoCell;  // same column, previous row
  GridLink right = kNoCell;  // same row, next column
  GridLink next = kNoCell;   // following cell in row-major order
};

// A grid, reached through its head: cell 0 is the head, and the chain along `next` is
// the cells created so far. `rows` and `columns` are those of the settings it was built
// from; an empty grid (count 0) has no head. The grid is a run of the automaton: it holds
// the settings it reads, its generator state and its heap budget, so two grids step on
// two threads at once.
struct Grid {
  GridCell* cells = nullptr;  // one block of rows * columns cells, owned
  std::int32_t count = 0;     // cells created so far
  std::int32_t capacity = 0;
  std::int16_t rows = 0;
  std::int16_t columns = 0;
  SimSettings settings{};  // copied when the grid is built
  // On a cache line of its own: every answer writes it back, and on a line shared with
  // the settings before it the 300 x 300 step coloured by chirp ran a fifth slower
  // (BM_GridStep300TorusEightChirp).
  alignas(64) RandomState random{};    // advanced by the build and by every answer
  std::int64_t allocationBudget = -1;  // allocations the build may make; negative: any
  // Onsets each cell answered, by its index in the block: counted where answers are made,
  // which is rare next to a visit.
  std::vector<std::int64_t> answered;
};

// The next cell of the grid's block with its period and start drawn, or nullptr when no
// memory is left. Each cell is one allocation for the heap's accounting, so a heap that
// runs out part-way stops a build where it runs out.
GridCell* createCell(Grid& grid);
// Creates and links gridRows * gridColumns cells of `settings`, drawing from `random`
// (both copied into the grid); false when a cell could not be created, with the cells
// created so far still in the grid for freeGrid.
bool buildGrid(Grid& grid, const SimSettings& settings, const RandomState& random);
// The start of a run: buildGrid, then, when it succeeded, the 500 perceptions of the
// screen's scatter plot into `scatter`, drawn next in the grid's sequence.
bool startGrid(Grid& grid, const SimSettings& settings, const RandomState& random,
               PrcScatter& scatter);
// Each cell's period as drawn, its row and column, and the onsets it answered so far, as
// individual (row - 1) * columns + column.
void gridFacts(const Grid& grid, EngineFacts& facts);
// Frees every cell and leaves the grid without cells; an empty grid is allowed.
void freeGrid(Grid& grid);

// The grid's phase-response rule under `s`, drawing from `random`: the new cycle start of
// a cell with cycle start `a` and period `p` that hears an onset at `t`. The response
// of the chorus, bounded so that the new cycle ends no earlier than the heard onset.
Millis gridPhaseResponse(const SimSettings& s, RandomState& random, Millis a, Millis t,
                         std::int16_t p);

// The settings a step reads, looked up once per step instead of once per cell.
struct GridStepSettings {
  std::int32_t timeStep;
  std::int32_t chirpDuration;
  bool colourByPhase;
  bool fourNeighbours;
};

inline GridStepSettings gridStepSettings(const SimSettings& s) {
  return {s.gridTimeStep, s.chirpDuration, s.colourByPhase, s.fourNeighbours};
}

// Offers the onset `t` to `hearer` in slot `w`.
void recordStimulus(const GridStepSettings& settings, GridCell& hearer, Millis t, int w,
                    Millis now);
// Offers the cell's chirp, whose onset is its cycleStart, to its neighbours in slot `w`.
void notifyFourNeighbours(Grid& grid, const GridCell& cell, int w, Millis now);
void notifyEightNeighbours(Grid& grid, const GridCell& cell, int w, Millis now);

// Answers the onset in slot `s`, which lies in the previous step; both slots then hold
// the answered onset. Out of line: answering is rare next to the visit itself.
void answerStimulus(Grid& grid, GridCell& cell, int s);

// The chirp of a cell whose cycle is over: a new cycle from its end, both slots cleared,
// and the onset offered to the neighbours in slot `w`. Out of line: chirps are rare.
void startChirp(Grid& grid, GridCell& cell, int w, Millis now, bool fourNeighbours);

// The first time after a full visit at `now` at which a visit could answer, chirp or end
// a chirp: the due time, the chirp's end, and for an onset in either slot that a later
// step's window can still reach, the first step that could answer it.
inline Millis nextFullVisit(const GridCell& cell, Millis now, const GridStepSettings& settings) {
  Millis from = wrappingAdd(cell.cycleStart, cell.period);
  if (cell.chirping) from = std::min(from, wrappingAdd(cell.chirpOnset, settings.chirpDuration));
  for (const std::int16_t v : cell.stimulus) {
    const Millis t = wrappingAdd(cell.cycleStart, v);
    if (v > 0 && t > wrappingSubtract(now, settings.timeStep)) {
      from = std::min(from, wrappingAdd(t, settings.timeStep));
    }
  }
  return from;
}

inline bool nearTimeWrap(Millis now) {
  return now > std::numeric_limits<Millis>::max() - kTimeWrapMargin ||
         now < std::numeric_limits<Millis>::min() + kTimeWrapMargin;
}

// A sink that offers followRow(row, now) follows the phase colours of quiet cells itself:
// the step hands it drawCellPhase only in full visits, the only visits in which a cell's
// cycle start can change (drawChirpStart says just before a chirp moves it), and calls
// followRow after the last cell of each row, so that the sink can look at the cells the
// visit has just brought into the cache. The step knows nothing of colours; quiet cells
// then cost the step what they cost a run that draws nothing.
template <class Sink>
concept GridFollowsPhases = requires(Sink& sink) {
  sink.followRow(int{}, Millis{});
};

// The cells of one step, drawn through `sink`: a reference, or a drawing object for the
// step taken by value (see stepGrid).
template <class Sink>
void stepGridCells(Grid& grid, Millis now, int s, Sink sink) {
  constexpr bool follows = GridFollowsPhases<Sink>;
  const GridStepSettings settings = gridStepSettings(grid.settings);
  const Millis answerFrom = wrappingSubtract(now, 2 * settings.timeStep);  // exclusive
  const Millis answerTo = wrappingSubtract(now, settings.timeStep);        // inclusive
  // Near the wrap every visit is a full one: no visitFrom is after the largest time.
  const bool fullVisits = nearTimeWrap(now);
  const Millis quietBefore = fullVisits ? std::numeric_limits<Millis>::max() : now;
  const int rows = grid.rows, columns = grid.columns;
  // The block holds the chain in order (cell i's next is i + 1), so the visit walks the
  // block instead of waiting on each cell's link before it can load the next one.
  GridCell* visit = grid.cells;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column, ++visit) {
      GridCell& cell = *visit;
      if (quietBefore < cell.visitFrom) [[likely]] {
        if constexpr (!follows) {
          if (settings.colourByPhase) sink.drawCellPhase(cell, column, row, now);
        }
        continue;
      }
      // The answer's three tests are combined without short cuts: each part is often
      // true (a slot holds an answered onset until the next chirp), but all of them
      // together rarely are, so the one branch left is well predicted.
      const std::int16_t v = cell.stimulus[s];
      const Millis t = wrappingAdd(cell.cycleStart, v);
      if ((v > 0) & (answerFrom < t) & (t <= answerTo)) [[unlikely]]
        answerStimulus(grid, cell, s);
      if (settings.colourByPhase) sink.drawCellPhase(cell, column, row, now);
      if (wrappingAdd(cell.cycleStart, cell.period) <= now) [[unlikely]] {
        sink.drawChirpStart(cell, column, row);
        startChirp(grid, cell, 1 - s, now, settings.fourNeighbours);
      } else if (cell.chirping && wrappingAdd(cell.chirpOnset, settings.chirpDuration) <= now) {
        sink.drawChirpEnd(column, row);
        cell.chirping = false;
      }
      cell.visitFrom = fullVisits ? kVisitNow : nextFullVisit(cell, now, settings);
    }
    if constexpr (follows) {
      if (settings.colourByPhase) sink.followRow(row, now);
    }
  }
}

// One step at time `now` with read slot `s`. The sink provides
//   drawCellPhase(const GridCell&, int column, int row, Millis now)
//   drawChirpStart(const GridCell&, int column, int row)  (before the chirp changes it)
//   drawChirpEnd(int column, int row)
// and only reads the cells; it may also offer followRow (see GridFollowsPhases) and
// startStep(Millis now), called before the cells. A sink may also offer withPainter(use):
// it calls use with a small drawing object for one step, taken by value and kept in
// registers because nothing outside the step can reach it (a sink that writes pixels
// through a byte pointer would otherwise have its fields read again after every store).
template <class Sink>
void stepGrid(Grid& grid, Millis now, int s, Sink& sink) {
  if constexpr (requires { sink.startStep(now); }) sink.startStep(now);
  if constexpr (requires { sink.withPainter([](auto) {}); }) {
    sink.withPainter([&](auto painter) { stepGridCells(grid, now, s, painter); });
  } else {
    stepGridCells<Sink&>(grid, now, s, sink);
  }
}

// A sink that draws nothing.
struct NoGridDrawing {
  void drawCellPhase(const GridCell&, int, int, Millis) {}
  void drawChirpStart(const GridCell&, int, int) {}
  void drawChirpEnd(int, int) {}
};

}  // namespace zirp
