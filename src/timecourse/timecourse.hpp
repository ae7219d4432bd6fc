// The time-course view's run (commands S and E): the chorus engine in simulated time,
// its onsets replayed step by step into a display copy of the population, whose
// chirping flags the strip chart draws. The engine computes up to 301 onsets ahead of
// the display and the display never influences it.
#pragma once

#include <cstdint>

#include "chorus/chorus.hpp"
#include "model/oscillator.hpp"
#include "model/run_mode.hpp"

namespace zirp {

struct SequenceRun {
  ChorusRun chorus;           // mode SequenceAll (S) or SequenceLine (E)
  Population displayState{};  // only its chirping flags change: who chirps now
  Millis displayTime = 0;
  bool holdsProcessState = false;  // took the process's generator and budget, to hand back
};

// Starts the engine at simulated time 0 from the process's settings and generator, and
// takes the display copy; draws nothing.
void startTimeCourse(SequenceRun& run, RunMode mode);
// Replays what the display time has reached into the display copy: chirp ends first,
// then onsets. A step then tops the engine's onset queue up (refillOnsets).
void replaySequenceEvents(SequenceRun& run);
// Frees every event still queued and hands the generator and the heap's budget back to
// the process.
void finishTimeCourse(SequenceRun& run);

}  // namespace zirp
