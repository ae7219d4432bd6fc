// The commands A, L and F and the real-time loop.
//
// A pass shows what has fallen due (chirp ends before onsets), tops the onset queue up
// and reads at most one key. Between passes the loop sleeps when the scheduler has
// nothing to do and nothing can fall due before a known time: every event is still
// drawn in the first pass at or after its time, so the screen is the same as with a
// loop that polls without pause, but no core is burnt.
#include <cassert>
#include <cstdint>

#include "model/draws.hpp"
#include "model/settings.hpp"
#include "panel/live_synchrony.hpp"
#include "platform/activity.hpp"
#include "platform/chirp_sound.hpp"
#include "platform/clock.hpp"
#include "platform/heap.hpp"
#include "platform/keyboard.hpp"
#include "platform/random.hpp"
#include "realtime/realtime.hpp"
#include "realtime/realtime_dialog.hpp"
#include "realtime/realtime_display.hpp"
#include "realtime/realtime_sound.hpp"
#include "textui/windows.hpp"

namespace zirp {

namespace {

// The first reading after `now` whose whole second (truncated toward zero) differs.
std::int64_t nextSecondChange(Millis now) {
  const std::int64_t second = now / 1000;
  if (now >= 0 || second == 0) return (second + 1) * 1000;
  return second * 1000 + 1;
}

// What a pass shows of the chirps that fell due.
struct ShownOnScreen {
  const ChorusRun& chorus;
  void chirpEnded(const ChirpEvent& end) const { drawIndividual(end.x, end.y, false, chorus.area); }
  void chirpStarted(const ChirpEvent& onset) const {
    drawIndividual(onset.x, onset.y, true, chorus.area);
    noteLiveOnset(onset.time, onset.index);
    if (chirpSoundsOn()) {
      playChirp(chirpSoundFor(chorus.mode, chorus.area, onset.index, onset.x,
                              chorus.settings.chirpDuration));
    }
  }
};

}  // namespace

void startRealtimeRun(RealtimeRun& run, RunMode mode) {
  finishRealtimeRun(run);
  ChorusRun& chorus = run.chorus;
  // The run takes over the process's sequence and heap budget for its time.
  chorus.events.allocationBudget = machineAllocationBudget();
  run.holdsProcessState = true;
  const PrcScatter scatter = startChorus(chorus, mode, simSettings(), randomState(), clockMillis());
  simSettings().runStartMillis = chorus.runStartMillis;
  drawRealtimeScreen(chorus.area, chorus.population, scatter);
  // The elapsed time must show from the first pass, even when the run starts in the
  // second that an earlier run showed last.
  forgetShownSecond();
  for (int i = 1; i <= chorus.count; ++i) {
    drawIndividual(chorus.population[i].x, chorus.population[i].y, false, chorus.area);
  }
  run.now = chorus.runStartMillis;
}

bool realtimePass(RealtimeRun& run) {
  run.now = clockMillis();
  showElapsedTime(run.now);
  replayDueEvents(run.chorus, run.now, ShownOnScreen{run.chorus});
  refillOnsets(run.chorus);
  if (keyPressed() && readKey() == key::Esc) return false;
  return true;
}

Millis nextWakeMillis(const RealtimeRun& run) {
  const ChorusRun& chorus = run.chorus;
  if (refillNeeded(chorus)) return run.now;
  std::int64_t wake = nextSecondChange(run.now);
  if (!queueEmpty(chorus.onsetQueue) && chorus.onsetQueue.head->time < wake) {
    wake = chorus.onsetQueue.head->time;
  }
  if (!queueEmpty(chorus.endQueue) && chorus.endQueue.head->time < wake) {
    wake = chorus.endQueue.head->time;
  }
  return static_cast<Millis>(wake);
}

void runRealtimeLoop(RealtimeRun& run) {
  while (realtimePass(run)) {
    const Millis wake = nextWakeMillis(run);
    if (wake > run.now) waitForKeyOrMillis(wake);
  }
}

void finishRealtimeRun(RealtimeRun& run) {
  ChorusRun& chorus = run.chorus;
  finishChorus(chorus);
  if (!run.holdsProcessState) return;
  run.holdsProcessState = false;
  randomState() = chorus.random;
  machineAllocationBudget() = chorus.events.allocationBudget;
}

void runRealtime(RunMode mode) {
  RealtimeRun run;
  setActivity(Activity::View);
  try {
    startRealtimeRun(run, mode);
    startLiveSynchrony(liveSynchrony(), run.chorus.count, run.chorus.runStartMillis);
    runRealtimeLoop(run);
  } catch (...) {
    stopLiveSynchrony(liveSynchrony());
    finishRealtimeRun(run);
    throw;
  }
  stopLiveSynchrony(liveSynchrony());
  finishRealtimeRun(run);
}

void menuAllTogether() {
  if (!realtimeSetupDialog(0)) return;
  startGraphics();
  runRealtime(AllTogether);
}

void menuLine() {
  if (!realtimeSetupDialog(1)) return;
  startGraphics();
  runRealtime(Line);
}

void menuPlane() {
  if (!realtimeSetupDialog(2)) return;
  startGraphics();
  runRealtime(simSettings().fourNeighbours ? PlaneFour : PlaneEight);
}

}  // namespace zirp
