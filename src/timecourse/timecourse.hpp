// The time-course engine of the commands S (mode 0, everyone hears everyone unless a
// chirp is masked) and E (mode 1, a line of neighbours): the population in simulated
// time, onsets computed ahead and replayed column by column into a display copy.
// The steps are separate procedures so that the batch runner computes exactly the
// onsets of the view and tests can drive single steps.
#pragma once

#include <cstdint>

#include "model/oscillator.hpp"
#include "realtime/scheduler.hpp"

namespace zirp {

struct SequenceRun {
  int mode = 0;   // 0 all together, 1 line
  int count = 0;  // individuals 1..count are in use
  Population population{};
  Population displayState{};  // only its chirping flags change: who chirps now
  Millis displayTime = 0;
  ChirpQueue onsetQueue;
  ChirpQueue endQueue;
  std::int64_t computedOnsets = 0;  // onsets that went through the scheduler
};

// First set-up step: every individual at cycle start 0, chirping, with a drawn period.
void initSequencePopulation(Population& population);
// Second set-up step: start phases at simulated time 0, as setStartTimes does on the
// clock, but nothing else recorded.
void setSequenceStartPhases(Population& population, bool synchronous);

// Population, start phases, the first page, the starting chirps, the display copy.
void startTimeCourse(SequenceRun& run, int mode);
// Computes the next onset (the earliest one due, its hearers respond at once) and
// queues it.
void computeSequenceOnset(SequenceRun& run);
// Tops the onset queue up as the view does before each column: when it holds 300 or
// fewer, at least one onset and until it holds more than `count`.
void sequenceLookAhead(SequenceRun& run);
// Replays what the display time has reached: chirp ends first, then onsets.
void replaySequenceEvents(SequenceRun& run);
// One step of the view: replay, look-ahead, one key, the column (with the wait of a
// full page), the pace, the display time. False when the step's key was Esc.
bool timeCourseStep(SequenceRun& run);
// Frees every event still queued.
void finishTimeCourse(SequenceRun& run);

// The whole run, until Esc; the graphics screen is open.
void runTimeCourse(int mode);

}  // namespace zirp
