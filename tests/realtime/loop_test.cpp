// The real-time loop on a virtual clock: what is shown when, the keys, the idling
// between events, and that the loop schedules exactly what scheduling alone gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/draws.hpp"
#include "platform/canvas.hpp"
#include "platform/heap.hpp"
#include "platform/machine.hpp"
#include "platform/random.hpp"
#include "realtime/realtime.hpp"
#include "realtime/realtime_display.hpp"
#include "realtime_fixture.hpp"

namespace zirp {
namespace {

// Counts the key tests that found nothing: a loop that polls without pause makes one
// per virtual millisecond.
class CountingFrontend : public HeadlessFrontend {
 public:
  // The base handler must still run after the count, because this override replaces it and the
  // virtual clock depends on it to move on during empty polls.
  void onEmptyPoll() override {
    ++emptyPolls;
    HeadlessFrontend::onEmptyPoll();
  }
  int emptyPolls = 0;
};

class LoopTest : public RealtimeTest {
 protected:
  void SetUp() override {
    RealtimeTest::SetUp();
    // Done after the base set-up, so that the test runs on the counting clock.
    resetMachine(&clock);
  }

  // Widening before the multiplication matters: in 32 bits the product would overflow beyond
  // 2,147,483 ms, about 36 minutes.
  void setClock(Millis ms) { clock.waitUntil(std::int64_t{ms} * 1000); }

  CountingFrontend clock;
};

int pixel(int x, int y) {
  return canvas().pixels[y * kCanvasWidth + x];
}

TEST_F(LoopTest, ChirpsShowFromTheirOnsetToTheirEndAndEndsComeBeforeOnsets) {
  simSettings().individualCount = 1;
  simSettings().periodSpread = 0;  // period 2000, chirp 250 ms
  simSettings().synchronousStart = true;
  // The long wait keeps the key script from running out, so each pass finds no key and returns
  // true.
  typeKeys("<wait 100000000>");
  startRealtimeRun(run, Line);
  const Millis t = simSettings().runStartMillis;
  const int x = 10 + 300, y = 200 + 25;
  EXPECT_EQ(pixel(x, y), 8);

  struct Step {
    Millis at;
    int colour;
  };
  const Step steps[] = {{t, 14},
                        {t + 240, 14},
                        {t + 250, 8},
                        {t + 1990, 8},
                        {t + 2000, 14},
                        {t + 2010, 14},
                        // Late: the end at t + 2250 and the onset at t + 4000 in one pass.
                        {t + 4000, 14},
                        {t + 4240, 14},
                        {t + 4250, 8}};
  // Each step makes a single pass. At t + 4000 that pass handles both the end due at t + 2250 and
  // the new onset; drawing the end last would leave the individual grey (8) instead of yellow
  // (14).
  for (const Step& step : steps) {
    setClock(step.at);
    ASSERT_TRUE(realtimePass(run));
    EXPECT_EQ(pixel(x, y), step.colour) << "at t + " << step.at - t;
  }
}

TEST_F(LoopTest, ElapsedTimeShowsInTheFirstPassEvenInTheSecondShownLast) {
  // The clock is still in second 0 when the run starts, so a remembered 0 would suppress the first
  // drawing unless starting the run discards it.
  lastShownSecond() = 0;
  typeKeys("<Esc>");
  startRealtimeRun(run, AllTogether);
  ASSERT_EQ(simSettings().runStartMillis / 1000, 0);
  EXPECT_EQ(pixel(10, 390), 0);
  // The pass that reads Esc returns false but still draws the time box, as the pixels below show.
  EXPECT_FALSE(realtimePass(run));
  EXPECT_EQ(pixel(10, 390), 11);
  EXPECT_EQ(pixel(12, 392), 1);
}

TEST_F(LoopTest, OtherKeysAreReadOnePerPassAndEscEndsTheRun) {
  typeKeys("ab<Space><Esc>");
  startRealtimeRun(run, Line);
  // Four keys take four passes. A pass that drained all waiting keys would meet Esc at once and
  // return false here.
  EXPECT_TRUE(realtimePass(run));
  EXPECT_TRUE(realtimePass(run));
  EXPECT_TRUE(realtimePass(run));
  EXPECT_FALSE(realtimePass(run));
}

TEST_F(LoopTest, LoopIdlesWhileNothingFallsDue) {
  simSettings().individualCount = 16;
  typeKeys("<wait 10000><Esc>");
  startRealtimeRun(run, AllTogether);
  runRealtimeLoop(run);
  EXPECT_GE(clockMillis() - simSettings().runStartMillis, 10000);
  // About 300 passes fill the queue, then one wake for each onset, end and second.
  EXPECT_LT(clock.emptyPolls, 1000);
}

TEST_F(LoopTest, RunOutOfMemoryEndsTheProgramWithAFailureAfterFreeingItsEvents) {
  typeKeys("<wait 10000><Esc>");
  setAllocationBudget(40);  // the first refill needs 17, then one onset and end per chirp
  try {
    runRealtime(Line);
    FAIL() << "the run went on without memory";
  } catch (const ProgramExit& exit) {
    EXPECT_NE(exit.code, 0);
    EXPECT_NE(exit.message.find("memory"), std::string::npos) << exit.message;
  }
  setAllocationBudget(-1);
}

TEST_F(LoopTest, NextWakeIsTheEarliestHeadOrTheNextSecondOnceTheQueueIsFull) {
  ChorusRun& chorus = run.chorus;
  chorus.mode = Line;
  chorus.count = 16;
  chorus.settings.individualCount = 16;
  // The run is filled in by hand instead of being started, so the periods must be set too;
  // individuals are numbered from 1.
  for (int i = 1; i <= 16; ++i) chorus.population[i].period = 2000;
  run.now = 4321;
  EXPECT_EQ(nextWakeMillis(run), 4321);  // the scheduler has work
  for (int pass = 0; pass < 300; ++pass) refillOnsets(chorus);
  ASSERT_FALSE(refillNeeded(chorus));
  // Times are written straight into the queue heads to control which candidate is earliest. From
  // 4321 the next whole second is 5000, so 4900 wins, then the end at 4400; with the heads at 7000
  // and 6000 the second itself is next.
  chorus.onsetQueue.head->time = 4900;
  EXPECT_EQ(nextWakeMillis(run), 4900);
  appendEvent(chorus.events, chorus.endQueue, 4400, 1, 0, 0);
  EXPECT_EQ(nextWakeMillis(run), 4400);
  chorus.onsetQueue.head->time = 7000;
  chorus.endQueue.head->time = 6000;
  EXPECT_EQ(nextWakeMillis(run), 5000);
}

TEST_F(LoopTest, LoopSchedulesExactlyWhatSchedulingAloneGives) {
  simSettings().individualCount = 25;
  seedRandom(5);
  typeKeys("<wait 7000><Esc>");
  startRealtimeRun(run, PlaneEight);
  runRealtimeLoop(run);
  // Queue, population and generator are copied before finishRealtimeRun, which frees the events.
  const std::vector<Onset> stillQueued = queued(run.chorus.onsetQueue);
  const std::int64_t scheduled = run.chorus.scheduledChirps;
  const Population population = run.chorus.population;
  const RandomState randomAfter = run.chorus.random;
  ASSERT_GT(scheduled, 300);
  finishRealtimeRun(run);
  // The run handed the process its generator back where it left it.
  EXPECT_TRUE(
      std::equal(std::begin(randomAfter.s), std::end(randomAfter.s), std::begin(randomState().s)));

  // A fresh clock and the same seed give the second run the same start time and random draws as
  // the first.
  CountingFrontend sameStart;
  resetMachine(&sameStart);
  seedRandom(5);
  resetCanvas();
  startRealtimeRun(run, PlaneEight);
  ChorusRun& chorus = run.chorus;
  // The onsets queued by starting the run are not counted in scheduledChirps, so they are dropped;
  // the queue then holds just the chirp being scheduled.
  freeQueue(chorus.events, chorus.onsetQueue);
  std::vector<Onset> alone;
  for (std::int64_t k = 0; k < scheduled; ++k) {
    // The new onset is noted from the tail and removed at once, so the queue never fills and
    // scheduling goes on without the loop.
    scheduleOneChirp(chorus);
    alone.push_back({chorus.onsetQueue.tail->index, chorus.onsetQueue.tail->time});
    removeHead(chorus.events, chorus.onsetQueue);
  }
  // The onsets still queued are the latest ones scheduled, so both lists are compared from the
  // back. The comparison runs for the length of stillQueued, so alone must be at least as long.
  EXPECT_TRUE(std::equal(stillQueued.rbegin(), stillQueued.rend(), alone.rbegin()));
  for (int i = 1; i <= 25; ++i) {
    EXPECT_EQ(chorus.population[i].cycleStart, population[i].cycleStart) << i;
    EXPECT_EQ(chorus.population[i].period, population[i].period) << i;
  }
  // Equal generator states show that displaying the run took no random draws of its own.
  EXPECT_TRUE(
      std::equal(std::begin(randomAfter.s), std::end(randomAfter.s), std::begin(chorus.random.s)));
}

}  // namespace
}  // namespace zirp
