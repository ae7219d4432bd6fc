// The time-course modes of the batch runner. The view computes its onsets ahead of the
// columns, but the columns never influence the computation, so computing one onset at a
// time gives exactly the view's onsets with the same seed.
#include "batch/sequence_batch.hpp"

#include "timecourse/timecourse.hpp"

namespace zirp {

void runSequenceBatch(int engineMode, std::int64_t onsets, const OnsetSink& sink) {
  SequenceRun run;
  try {
    startTimeCourse(run, engineMode);
    // Simulated time starts at 0 and would wrap like the clock.
    feedOnsets(
        run.onsetQueue, UnwrappedMillis{}, onsets, [&run] { computeSequenceOnset(run); }, sink);
  } catch (...) {
    finishTimeCourse(run);
    throw;
  }
  finishTimeCourse(run);
}

}  // namespace zirp
