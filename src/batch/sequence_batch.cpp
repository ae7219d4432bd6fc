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
    UnwrappedMillis clock;  // simulated time starts at 0 and would wrap like the clock
    bool writing = true;
    for (const ChirpEvent* e = run.onsetQueue.head; e != nullptr && writing; e = e->next) {
      writing = sink(clock.next(e->time), e->index);
    }
    freeQueue(run.onsetQueue);
    for (std::int64_t k = 0; k < onsets && writing; ++k) {
      computeSequenceOnset(run);
      writing = sink(clock.next(run.onsetQueue.tail->time), run.onsetQueue.tail->index);
      removeHead(run.onsetQueue);
    }
  } catch (...) {
    finishTimeCourse(run);
    throw;
  }
  finishTimeCourse(run);
}

}  // namespace zirp
