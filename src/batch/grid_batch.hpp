// The batch runner's automaton mode (ca2): the grid built and its screen's random draws
// consumed as in the view, then stepped without drawing cells; every chirp start goes to
// a row sink, and after every step a step sink may read the cells (their phases).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "batch/batch_run.hpp"
#include "grid/grid_engine.hpp"
#include "platform/csv_writer.hpp"

namespace zirp {

// One chirp start, on the time scale of the view's time box (ms since the run's start),
// counted on past the 32-bit wrap of the engine's time.
struct GridChirpRow {
  std::int64_t timeMs;   // the step's time
  int row, column;       // from 1
  std::int64_t onsetMs;  // the chirp's onset: the end of the cycle that ended
};

// The largest --steps.
constexpr std::int64_t kMaxGridBatchSteps = 1'000'000'000;

struct GridBatchSink {
  // Every chirp start, in the order the step visits the cells. False stops the run after
  // the current step (its output failed).
  std::function<bool(const GridChirpRow&)> row;
  // Optional: after each step, with the step's time (the engine's, and unwrapped since the
  // run's start); the cells hold their state at the end of the step. False stops the run.
  std::function<bool(const Grid&, Millis now, std::int64_t timeMs)> step;
  // Optional: filled at the run's end with what the engine knows of each cell.
  EngineFacts* facts = nullptr;
};

// The phase of a cell at `now`, as a fraction of its period since its cycle start.
inline double gridCellPhase(const GridCell& cell, Millis now) {
  return static_cast<double>(wrappingSubtract(now, cell.cycleStart)) / cell.period;
}

// A run of the automaton from `settings` and `seed`, as the view starts it (the grid,
// then the scatter's draws) but without a screen, for `steps` steps from time 10,000. A
// grid that cannot be built ends the program with exit code 1. It touches no process
// state, so runs on different threads give what each gives alone.
void runGridBatch(const SimSettings& settings, std::uint64_t seed, std::int64_t steps,
                  const GridBatchSink& sink);

// The mode ca2 of the batch runner: checks the settings (false with `error` set when one
// is refused; nothing runs), puts them into the process's record (which the outputs
// describe), calls `started`, then runs `steps` steps into `sink`.
bool runGridBatchRows(const BatchOptions& options, std::int64_t steps, const GridBatchSink& sink,
                      std::string& error, const std::function<void()>& started = {});

}  // namespace zirp
