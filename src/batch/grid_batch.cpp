// The automaton without a window: the same start and steps as the view, with a sink that
// hands on chirp starts instead of painting them.
#include "batch/grid_batch.hpp"

#include "platform/machine.hpp"
#include "platform/random.hpp"

namespace zirp {

namespace {

struct RowSink {
  const GridBatchSink* sink;
  Millis now = 0;
  std::int64_t timeMs = 0;  // since the run's start, not wrapped as `now` is
  bool writing = true;

  void drawCellPhase(const GridCell&, int, int, Millis) {}
  void drawChirpStart(const GridCell& cell, int column, int row) {
    if (!writing) return;
    const Millis onset = wrappingAdd(cell.cycleStart, cell.period);
    // The onset lies a few steps before now, so the 32-bit difference is exact.
    writing = sink->row({timeMs, row, column, timeMs + wrappingSubtract(onset, now)});
  }
  void drawChirpEnd(int, int) {}
};

struct GridOwner {
  Grid grid;
  ~GridOwner() { freeGrid(grid); }
};

}  // namespace

void runGridBatch(const SimSettings& settings, std::uint64_t seed, std::int64_t steps,
                  const GridBatchSink& sink) {
  GridOwner owner;
  PrcScatter scatter;  // drawn as the view draws it, and not shown
  if (!startGrid(owner.grid, settings, seededRandom(seed), scatter)) {
    throw ProgramExit{1, "zirpenchor-batch: not enough memory for a grid of " +
                             std::to_string(settings.gridRows) + " x " +
                             std::to_string(settings.gridColumns) + " cells"};
  }
  RowSink rows{&sink};
  Millis now = kGridStartMillis;
  int readSlot = 1;
  const std::int32_t timeStep = owner.grid.settings.gridTimeStep;
  for (std::int64_t k = 0; k < steps && rows.writing; ++k) {
    rows.now = now;
    stepGrid(owner.grid, now, readSlot, rows);
    if (sink.step && !sink.step(owner.grid, now, rows.timeMs)) break;
    now = wrappingAdd(now, timeStep);
    rows.timeMs += timeStep;
    readSlot = 1 - readSlot;
  }
  if (sink.facts) gridFacts(owner.grid, *sink.facts);
}

bool runGridBatchRows(const BatchOptions& options, std::int64_t steps, const GridBatchSink& sink,
                      std::string& error, const std::function<void()>& started) {
  return runWithBatchSettings(options, error, started,
                              [&] { runGridBatch(simSettings(), options.seed, steps, sink); });
}

}  // namespace zirp
