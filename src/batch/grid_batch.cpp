// The automaton without a window: the same build, screen and steps as the view, with a
// sink that hands on chirp starts instead of painting them.
#include "batch/grid_batch.hpp"

#include "grid/grid_display.hpp"
#include "platform/machine.hpp"
#include "textui/windows.hpp"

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
    const Millis onset = gridmath::add(cell.cycleStart, cell.period);
    // The onset lies a few steps before now, so the 32-bit difference is exact.
    writing = sink->row({timeMs, row, column, timeMs + gridmath::sub(onset, now)});
  }
  void drawChirpEnd(int, int) {}
};

struct GridOwner {
  Grid grid;
  ~GridOwner() { freeGrid(grid); }
};

}  // namespace

void runGridBatch(std::int64_t steps, const GridBatchSink& sink) {
  startGraphics();
  GridOwner owner;
  if (!buildGrid(owner.grid)) {
    const SimSettings& s = simSettings();
    throw ProgramExit{1, "zirpenchor-batch: not enough memory for a grid of " +
                             std::to_string(s.gridRows) + " x " + std::to_string(s.gridColumns) +
                             " cells"};
  }
  ScreenRect gridRect;
  drawGridScreen(owner.grid, gridRect);

  RowSink rows{&sink};
  Millis now = kGridStartMillis;
  int readSlot = 1;
  const std::int32_t timeStep = simSettings().gridTimeStep;
  for (std::int64_t k = 0; k < steps && rows.writing; ++k) {
    rows.now = now;
    stepGrid(owner.grid, now, readSlot, rows);
    if (sink.step && !sink.step(owner.grid, now, rows.timeMs)) break;
    now = gridmath::add(now, timeStep);
    rows.timeMs += timeStep;
    readSlot = 1 - readSlot;
  }
}

bool runGridBatchRows(const BatchOptions& options, std::int64_t steps, const GridBatchSink& sink,
                      std::string& error, const std::function<void()>& started) {
  return runOnBatchMachine(options, error, started, [&] { runGridBatch(steps, sink); });
}

}  // namespace zirp
