// The real-time chorus: the commands A, L and F and the loop that runs them. The loop
// is a consumer of the chorus engine: it shows the chirps the engine computed when the
// clock reaches them. Its steps are separate procedures so that tests can drive single
// passes.
#pragma once

#include <cstdint>

#include "chorus/chorus.hpp"
#include "model/oscillator.hpp"
#include "model/run_mode.hpp"

namespace zirp {

// A run on screen: the engine's run and the clock reading of the last pass.
struct RealtimeRun {
  ChorusRun chorus;
  Millis now = 0;
  bool holdsProcessState = false;  // took the process's generator and budget, to hand back
};

void menuAllTogether();
void menuLine();
void menuPlane();
void runRealtime(RunMode mode);

// Starts the engine from the process's settings and generator at the clock's reading,
// draws the screen with the engine's scatter, and everyone silent.
void startRealtimeRun(RealtimeRun& run, RunMode mode);
// One pass of the loop: time, ends, onsets, refill, one key. False when Esc was read.
bool realtimePass(RealtimeRun& run);
// When the next pass could change anything if no key comes, judged from the clock
// reading of the last pass: the earlier due head of the two queues or the next whole
// second; that reading itself while the scheduler still has work.
Millis nextWakeMillis(const RealtimeRun& run);
// Passes until Esc, idling in between while nothing can change.
void runRealtimeLoop(RealtimeRun& run);
// Frees every event still queued and hands the generator and the heap's budget back to
// the process.
void finishRealtimeRun(RealtimeRun& run);

}  // namespace zirp
