// The time-course run on the chorus engine.
//
// The engine's rules are those of the real-time scheduler (the earliest due chirp first,
// ties to the lowest number; masking in S; the two neighbours of the line in E), run on
// simulated time: the display time advances by sequenceTimeStep per column, and the
// computation runs up to 301 onsets ahead of it.
#include "model/settings.hpp"
#include "panel/live_synchrony.hpp"
#include "platform/heap.hpp"
#include "platform/random.hpp"
#include "timecourse/timecourse.hpp"

namespace zirp {

namespace {

// What a step replays: who chirps at the display time.
struct ShownInDisplayState {
  Population& displayState;
  void chirpEnded(const ChirpEvent& end) const { displayState[end.index].chirping = false; }
  void chirpStarted(const ChirpEvent& onset) const {
    displayState[onset.index].chirping = true;
    noteLiveOnset(onset.time, onset.index);
  }
};

}  // namespace

void startTimeCourse(SequenceRun& run, RunMode mode) {
  finishTimeCourse(run);
  ChorusRun& chorus = run.chorus;
  chorus.events.allocationBudget = machineAllocationBudget();
  run.holdsProcessState = true;
  startChorus(chorus, mode, simSettings(), randomState(), 0);
  run.displayTime = 0;
  // Every individual that chirps at time 0 is already flagged as chirping.
  run.displayState = chorus.population;
}

void replaySequenceEvents(SequenceRun& run) {
  replayDueEvents(run.chorus, run.displayTime, ShownInDisplayState{run.displayState});
}

void finishTimeCourse(SequenceRun& run) {
  finishChorus(run.chorus);
  if (!run.holdsProcessState) return;
  run.holdsProcessState = false;
  randomState() = run.chorus.random;
  machineAllocationBudget() = run.chorus.events.allocationBudget;
}

}  // namespace zirp
