// The batch runner's time-course modes (sequence and ca1): the time-course engine's own
// set-up and onset computation, without the columns.
#pragma once

#include <cstdint>

#include "batch/batch_run.hpp"

namespace zirp {

// On a prepared machine (settings applied, random generator seeded): sets the run up as
// the view does, hands `sink` the starting onsets (time 0, in index order) and then
// `onsets` computed onsets in the order computed, in simulated ms. `engineMode` is 0 (S)
// or 1 (E).
void runSequenceBatch(int engineMode, std::int64_t onsets, const OnsetSink& sink);

}  // namespace zirp
