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
#include "platform/keyboard.hpp"
#include "realtime/realtime.hpp"
#include "realtime/realtime_dialog.hpp"
#include "realtime/realtime_display.hpp"
#include "realtime/realtime_sound.hpp"
#include "realtime/scheduler.hpp"
#include "textui/windows.hpp"

namespace zirp {

namespace {

// The first reading after `now` whose whole second (truncated toward zero) differs.
std::int64_t nextSecondChange(Millis now) {
  const std::int64_t second = now / 1000;
  if (now >= 0 || second == 0) return (second + 1) * 1000;
  return second * 1000 + 1;
}

}  // namespace

ScreenRect populationArea(RealtimeMode mode) {
  switch (mode) {
    case AllTogether:
      return {170, 50, 450, 290};
    case Line:
      return {10, 200, 610, 250};
    default:  // the plane couplings
      break;
  }
  return {200, 50, 420, 270};
}

void startRealtimeRun(RealtimeRun& run, RealtimeMode mode) {
  const SimSettings& s = simSettings();
  run = RealtimeRun{};
  run.mode = mode;
  run.area = populationArea(mode);
  run.count = s.individualCount;
  switch (mode) {
    case AllTogether:
      layoutScattered(run.area, run.population);
      break;
    case Line:
      layoutLine(run.area, run.population);
      break;
    default:  // the plane couplings
      assert(isPlaneMode(mode));
      layoutSquareGrid(run.area, run.population);
      run.side = wholeSquareRoot(run.count);
      break;
  }
  drawRealtimeScreen(run.area, run.population);
  setStartTimes(run.population, s.synchronousStart);
  // The elapsed time must show from the first pass, even when the run starts in the
  // second that an earlier run showed last.
  forgetShownSecond();
  for (int i = 1; i <= run.count; ++i) {
    const Oscillator& o = run.population[i];
    if (o.chirping) appendEvent(run.onsetQueue, o.cycleStart, i, o.x, o.y);
  }
  for (int i = 1; i <= run.count; ++i) {
    drawIndividual(run.population[i].x, run.population[i].y, false, run.area);
  }
  run.now = simSettings().runStartMillis;
}

bool realtimePass(RealtimeRun& run) {
  run.now = clockMillis();
  showElapsedTime(run.now);
  ChirpQueue& ends = run.endQueue;
  while (!queueEmpty(ends) && ends.head->time <= run.now) {
    drawIndividual(ends.head->x, ends.head->y, false, run.area);
    removeHead(ends);
  }
  ChirpQueue& onsets = run.onsetQueue;
  const std::int32_t duration = simSettings().chirpDuration;
  while (!queueEmpty(onsets) && onsets.head->time <= run.now) {
    const ChirpEvent& head = *onsets.head;
    drawIndividual(head.x, head.y, true, run.area);
    noteLiveOnset(head.time, head.index);
    if (chirpSoundsOn()) playChirp(chirpSoundFor(run.mode, run.area, head.index, head.x, duration));
    appendEvent(ends, wrappingAdd(head.time, duration), head.index, head.x, head.y);
    removeHead(onsets);
  }
  refillOnsets(run);
  if (keyPressed() && readKey() == key::Esc) return false;
  return true;
}

Millis nextWakeMillis(const RealtimeRun& run) {
  if (refillNeeded(run)) return run.now;
  std::int64_t wake = nextSecondChange(run.now);
  if (!queueEmpty(run.onsetQueue) && run.onsetQueue.head->time < wake) {
    wake = run.onsetQueue.head->time;
  }
  if (!queueEmpty(run.endQueue) && run.endQueue.head->time < wake) wake = run.endQueue.head->time;
  return static_cast<Millis>(wake);
}

void runRealtimeLoop(RealtimeRun& run) {
  while (realtimePass(run)) {
    const Millis wake = nextWakeMillis(run);
    if (wake > run.now) waitForKeyOrMillis(wake);
  }
}

void finishRealtimeRun(RealtimeRun& run) {
  freeQueue(run.onsetQueue);
  freeQueue(run.endQueue);
}

void runRealtime(RealtimeMode mode) {
  RealtimeRun run;
  setActivity(Activity::View);
  try {
    startRealtimeRun(run, mode);
    startLiveSynchrony(liveSynchrony(), run.count, simSettings().runStartMillis);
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
