// The real-time chorus: the commands A, L and F and the loop that runs them.
// The loop's steps are separate procedures so that the batch runner can start a run
// exactly as the screen does and tests can drive single passes.
#pragma once

#include <cstdint>

#include "model/oscillator.hpp"
#include "model/run_mode.hpp"

namespace zirp {

struct RealtimeRun;  // scheduler.hpp

void menuAllTogether();
void menuLine();
void menuPlane();
void runRealtime(RealtimeMode mode);

// The fixed population area of a mode.
ScreenRect populationArea(RealtimeMode mode);
// Layout, screen, start state, initial onsets, everyone drawn silent.
void startRealtimeRun(RealtimeRun& run, RealtimeMode mode);
// One pass of the loop: time, ends, onsets, refill, one key. False when Esc was read.
bool realtimePass(RealtimeRun& run);
// When the next pass could change anything if no key comes, judged from the clock
// reading of the last pass: the earlier due head of the two queues or the next whole
// second; that reading itself while the scheduler still has work.
Millis nextWakeMillis(const RealtimeRun& run);
// Passes until Esc, idling in between while nothing can change.
void runRealtimeLoop(RealtimeRun& run);
// Frees every event still queued.
void finishRealtimeRun(RealtimeRun& run);

}  // namespace zirp
