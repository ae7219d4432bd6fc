// The time-course engine: set-up, the onsets it computes (masking, the line, equal due
// times), the replay into the display copy, the look-ahead's bounds, keys and the wait
// of a full page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/draws.hpp"
#include "platform/clock.hpp"
#include "platform/heap.hpp"
#include "platform/machine.hpp"
#include "timecourse/sequence_display.hpp"
#include "timecourse_fixture.hpp"

namespace zirp {
namespace {

using EngineTest = TimeCourseTest;

// A synchronous start puts every cycle start at 0 and queues one onset at 0 for each individual,
// in order of number. The first computed onset is then that of the shortest period.
TEST_F(EngineTest, SynchronousStartFlagsEveryoneAndTheShortestPeriodChirpsFirst) {
  simSettings().synchronousStart = true;
  startTimeCourse(run, sequenceMode(0));
  ASSERT_EQ(run.chorus.count, 16);
  EXPECT_EQ(run.displayTime, 0);
  std::vector<Onset> starting;
  int shortest = 1;
  for (int i = 1; i <= 16; ++i) {
    EXPECT_TRUE(run.displayState[i].chirping) << i;
    EXPECT_EQ(run.chorus.population[i].cycleStart, 0) << i;
    EXPECT_EQ(run.chorus.population[i].x, 0);
    EXPECT_EQ(run.chorus.population[i].y, 0);
    starting.push_back({i, 0});
    // The strict comparison keeps the lowest number among equal periods, which is also how the
    // engine settles equal due times.
    if (run.chorus.population[i].period < run.chorus.population[shortest].period) shortest = i;
  }
  EXPECT_EQ(queued(run.chorus.onsetQueue), starting);
  // computeOne reads the queue's tail but removes its head. These are the same event only if the
  // queue was empty before, so the starting onsets have to go first.
  freeQueue(run.chorus.events, run.chorus.onsetQueue);

  // Without noise, a response uses 24 numbers below phase 1 and 12 at phase 1.
  noiseOff();
  const std::int32_t first = run.chorus.population[shortest].period;
  int want = 0;
  for (int i = 1; i <= 16; ++i) {
    // The onset comes at the shortest period, so a hearer with that same period is at phase 1 and
    // any other is below it.
    if (i != shortest) want += run.chorus.population[i].period == first ? 12 : 24;
  }
  int used = 0;
  EXPECT_EQ(computeOne(&used), (Onset{shortest, first}));
  EXPECT_EQ(used, want) << "every other individual responds";
}

TEST_F(EngineTest, TheFirstOnsetIsMaskedWhenTheChirpLastsAsLongAsThePeriod) {
  struct Case {
    std::uint16_t chirpDuration;
    int numbersUsed;
  };
  // A response uses 12 numbers (phase noise) or 24 (and shift noise): none means unheard.
  for (const Case c : {Case{999, 3 * 12}, Case{1000, 0}}) {
    finishTimeCourse(run);
    simSettings().synchronousStart = true;
    simSettings().individualCount = 4;
    // Without spread all four periods are 1000, so individual 1 chirps at 1000 with the other
    // three at phase 1. Starting chirps of 999 ms are over by then and all three respond; at 1000
    // ms the end falls on the onset itself, which still counts as masked.
    simSettings().meanPeriod = 1000;
    simSettings().periodSpread = 0;
    simSettings().chirpDuration = c.chirpDuration;
    startTimeCourse(run, sequenceMode(0));
    freeQueue(run.chorus.events, run.chorus.onsetQueue);
    // The -1 shows that the 0 expected below was really written by computeOne.
    int used = -1;
    EXPECT_EQ(computeOne(&used), (Onset{1, 1000}));
    EXPECT_EQ(used, c.numbersUsed) << c.chirpDuration;
  }
}

TEST_F(EngineTest, EqualDueTimesGoToTheLowerNumberAndMaskTheSecondChirp) {
  noiseOff();
  buildRun(0, {{2000, 0}, {2000, 0}});
  int used = 0;
  EXPECT_EQ(computeOne(&used), (Onset{1, 2000}));
  EXPECT_EQ(used, 12) << "individual 2 hears the first chirp, at phase 1: no shift";
  // At phase 1 the response leaves the cycle start alone, so individual 2 stays due at 2000 and
  // chirps at the same time as individual 1.
  EXPECT_EQ(run.chorus.population[2].cycleStart, 0);
  EXPECT_EQ(computeOne(&used), (Onset{2, 2000}));
  EXPECT_EQ(used, 0) << "masked by individual 1's chirp";
  EXPECT_EQ(run.chorus.population[2].cycleStart, 2000);
}

// At a period of 250 each chirp of individual 1 lasts until its own next onset, and an onset at
// the very end of a chirp is masked. Individual 2 is there as a possible hearer; only onsets of
// individual 1 that used random numbers are counted.
TEST_F(EngineTest, APeriodNotLongerThanTheChirpIsNeverPerceived) {
  buildRun(0, {{250, 0}, {2100, -700}});  // chirpDuration 250
  int heardOnsetsOfOne = 0;
  for (int k = 0; k < 200; ++k) {
    int used = 0;
    const Onset onset = computeOne(&used);
    if (onset.index == 1) heardOnsetsOfOne += used != 0;
  }
  EXPECT_EQ(heardOnsetsOfOne, 0);
}

TEST_F(EngineTest, ASingleIndividualChirpsOncePerPeriodAndNobodyHears) {
  for (int mode : {0, 1}) {
    finishTimeCourse(run);
    buildRun(mode, {{1873, -500}});
    for (int k = 1; k <= 5; ++k) {
      int used = -1;
      // The first onset is at 1873 - 500 = 1373, the second at 3246. Noise may stay on, since only
      // hearers draw numbers.
      EXPECT_EQ(computeOne(&used), (Onset{1, 1873 * k - 500})) << mode;
      EXPECT_EQ(used, 0);
    }
  }
}

TEST_F(EngineTest, TwoIndividualsOnTheLineHearOnlyEachOther) {
  // Periods 2000 and 2100 from a common start, no noise, the default curve.
  noiseOff();
  buildRun(1, {{2000, 0}, {2100, 0}});
  // Individual 2 would be due at 2100, but hears the chirp at 2000 and comes at 2081. Its
  // intervals are then 2010, 2001 and 2000, so it settles 92 ms behind individual 1. Its chirps
  // fall within the 250 ms of individual 1's and are heard all the same.
  const std::vector<Onset> want{{1, 2000}, {2, 2081}, {1, 4000}, {2, 4091},
                                {1, 6000}, {2, 6092}, {1, 8000}, {2, 8092}};
  std::vector<Onset> got;
  for (std::size_t k = 0; k < want.size(); ++k) {
    int used = 0;
    got.push_back(computeOne(&used));
    EXPECT_EQ(used, 24) << "one neighbour responds, masking or not";
  }
  EXPECT_EQ(got, want);
}

TEST_F(EngineTest, TheLineHasNoMaskingAndDoesNotWrap) {
  noiseOff();
  simSettings().chirpDuration = 1000;
  buildRun(1, {{2000, 0}, {3000, -2000}, {3000, -1500}, {3000, -1400}});
  // Onsets are due at cycle start plus period: 2000, 1000, 1500 and 1600.
  EXPECT_EQ(computeOne().index, 2);  // due at 1000; individuals 1 and 3 respond
  // Individual 4 is two places from the chirper, so its cycle start must not move.
  EXPECT_EQ(run.chorus.population[4].cycleStart, -1400);
  EXPECT_NE(run.chorus.population[3].cycleStart, -1500);
  // Individual 1 is halfway through its period of 2000 at time 1000. The response moves its cycle
  // start from 0 to 192, and so its next onset to 2192.
  EXPECT_EQ(run.chorus.population[1].cycleStart, 192)
      << "phase 0.5, heard although mode 0 would mask it";
}

TEST_F(EngineTest, AChirpShorterThanAStepShowsInOneColumnAndItsEndComesNextStep) {
  simSettings().chirpDuration = 10;
  // The run keeps its own copy of the settings, and no start fills it here, so both are set.
  run.chorus.settings.chirpDuration = 10;
  run.chorus.count = 1;
  simSettings().individualCount = 1;
  appendEvent(run.chorus.events, run.chorus.onsetQueue, 150, 1, 0, 0);
  run.displayTime = 100;
  replaySequenceEvents(run);
  EXPECT_FALSE(run.displayState[1].chirping);
  run.displayTime = 200;
  // Ends are replayed before onsets: the onset at 150 sets the flag and only then queues its end
  // at 160. With onsets first, the end could be taken in the same step and the chirp would never
  // reach a column.
  replaySequenceEvents(run);
  EXPECT_TRUE(run.displayState[1].chirping) << "its end at 160 is due, but ends come first";
  EXPECT_EQ(queued(run.chorus.endQueue), (std::vector<Onset>{{1, 160}}));
  run.displayTime = 300;
  replaySequenceEvents(run);
  EXPECT_FALSE(run.displayState[1].chirping);
  EXPECT_TRUE(queueEmpty(run.chorus.endQueue));
}

TEST_F(EngineTest, AnEndAndTheNextOnsetInOneStepKeepTheFlagSet) {
  run.chorus.count = 1;
  simSettings().individualCount = 1;
  run.displayState[1].chirping = true;
  appendEvent(run.chorus.events, run.chorus.endQueue, 250, 1, 0, 0);
  appendEvent(run.chorus.events, run.chorus.onsetQueue, 280, 1, 0, 0);
  run.displayTime = 300;
  // The end at 250 clears the flag and the onset at 280 sets it again; in the reverse order the
  // individual would look silent. The new end is 280 + 250 = 530.
  replaySequenceEvents(run);
  EXPECT_TRUE(run.displayState[1].chirping);
  EXPECT_EQ(queued(run.chorus.endQueue), (std::vector<Onset>{{1, 530}}));
}

// The onset queue is in the order of computation, not of time, and the replay stops at the first
// event not yet due. At 880 the onset at 850 therefore waits behind the one at 900, and both show
// at 900.
TEST_F(EngineTest, OnsetsBroughtBeforeEarlierOnesAreReplayedInComputedOrder) {
  run.chorus.count = 2;
  simSettings().individualCount = 2;
  appendEvent(run.chorus.events, run.chorus.onsetQueue, 900, 1, 0, 0);
  appendEvent(run.chorus.events, run.chorus.onsetQueue, 850, 2, 0, 0);
  run.displayTime = 880;
  replaySequenceEvents(run);
  EXPECT_FALSE(run.displayState[2].chirping) << "waits behind the head not yet due";
  run.displayTime = 900;
  replaySequenceEvents(run);
  EXPECT_TRUE(run.displayState[1].chirping);
  EXPECT_TRUE(run.displayState[2].chirping);
}

TEST_F(EngineTest, TheLookAheadStaysAboveTheCountAndAtMostThreeHundredAndOne) {
  struct Case {
    int mode;
    int count;
    bool synchronous;
  };
  for (const Case c : {Case{0, 16, false}, Case{1, 200, false}, Case{0, 200, true}}) {
    finishTimeCourse(run);
    simSettings().individualCount = static_cast<std::int16_t>(c.count);
    simSettings().synchronousStart = c.synchronous;
    simSettings().sequenceTimeStep = 500;
    // A long wait with no key after it keeps keys out of the steps. The 400 columns also stay
    // within the first band of 619, so no step stops at a full page.
    typeKeys("<wait 100000000>");
    startSequenceScreen(run, sequenceMode(c.mode));
    for (int step = 0; step < 400; ++step) {
      ASSERT_TRUE(timeCourseStep(run));
      ASSERT_FALSE(queueEmpty(run.chorus.onsetQueue));
      // queueSpan gives one less than the number of events held.
      const std::int32_t held = queueSpan(run.chorus.onsetQueue) + 1;
      ASSERT_GT(held, c.count) << "mode " << c.mode << " step " << step;
      ASSERT_LE(held, 301) << "mode " << c.mode << " step " << step;
    }
  }
}

TEST_F(EngineTest, TheLookAheadComputesNothingWhenThreeHundredAndOneAreQueued) {
  buildRun(0, {{2000, 0}, {2100, 0}});
  // The queue is filled by hand to the limit, so scheduledChirps counts only what refillOnsets
  // computes. With one event removed, 300 are left and a single onset fills the gap.
  for (int k = 0; k < 301; ++k)
    appendEvent(run.chorus.events, run.chorus.onsetQueue, 1000000, 1, 0, 0);
  refillOnsets(run.chorus);
  EXPECT_EQ(run.chorus.scheduledChirps, 0);
  removeHead(run.chorus.events, run.chorus.onsetQueue);
  refillOnsets(run.chorus);
  EXPECT_EQ(run.chorus.scheduledChirps, 1);
}

TEST_F(EngineTest, EscEndsTheRunAfterItsColumnIsDrawnAndOtherKeysAreIgnored) {
  simSettings().synchronousStart = true;
  typeKeys("a<Up><Esc>");
  startSequenceScreen(run, sequenceMode(0));
  EXPECT_TRUE(timeCourseStep(run));   // 'a'
  EXPECT_TRUE(timeCourseStep(run));   // 0 of the extended key
  EXPECT_TRUE(timeCourseStep(run));   // its scan code
  EXPECT_FALSE(timeCourseStep(run));  // Esc
  // Each step reads one key code, and the arrow key gives two, so Esc is met in the fourth step:
  // column 4 at x = 14 and 4 * 100 ms of display time.
  EXPECT_EQ(simSettings().traceColumn, 4);
  EXPECT_NE(pixel(14, 25), 0) << "the Esc step's column is drawn";
  EXPECT_EQ(pixel(15, 25), 0);
  EXPECT_EQ(run.displayTime, 400);
}

// One band of 8 individuals, 50 pixels each, fits on a page: a page is 619 columns.
class PageTest : public EngineTest {
 protected:
  // The key string has to begin with a wait. A key ready at once would be read while the page
  // fills: a letter would be used up unseen, and Esc would end the run early. The band ends at 25
  // + 8 * 50 = 425, and a second would need rows up to 835.
  void startOneBandPages(const std::string& keys) {
    simSettings().individualCount = 8;
    simSettings().traceWidth = 50;
    typeKeys(keys);
    startSequenceScreen(run, sequenceMode(1));
    for (int step = 1; step <= kTraceColumns; ++step) ASSERT_TRUE(timeCourseStep(run)) << step;
    ASSERT_EQ(simSettings().traceColumn, kTraceColumns);
    ASSERT_NE(pixel(10 + kTraceColumns, 25), 0);
  }
};

TEST_F(PageTest, AKeyOnAFullPageStartsANewPageWithTheColumnThatDidNotFit) {
  startOneBandPages("<wait 100000000>x<wait 100000000>");
  const std::int64_t before = platformMicros();
  EXPECT_TRUE(timeCourseStep(run));
  EXPECT_GE(platformMicros() - before, 99'000'000) << "waited for the key";
  EXPECT_EQ(simSettings().traceBand, 1);
  EXPECT_EQ(simSettings().traceColumn, 1);
  EXPECT_NE(pixel(11, 25), 0) << "the column is the first of the new page";
  EXPECT_EQ(pixel(12, 25), 0) << "the rest of the page is empty";
  EXPECT_EQ(pixel(10 + kTraceColumns, 25), 0);
  EXPECT_EQ(pixel(10, 10), 7) << "the ruler is drawn again";
  // The 619 steps of the first page and this one make 620, at 100 ms each.
  EXPECT_EQ(run.displayTime, 620 * 100) << "the display time goes on";
  EXPECT_TRUE(timeCourseStep(run));
  EXPECT_EQ(simSettings().traceColumn, 2);
}

TEST_F(PageTest, EscOnAFullPageEndsTheRunAndLeavesThePage) {
  startOneBandPages("<wait 100000000><Esc>");
  EXPECT_FALSE(timeCourseStep(run));
  EXPECT_NE(pixel(10 + kTraceColumns, 25), 0);
  // On a new page x = 12 would still be black, so this shows that the old page was kept.
  EXPECT_NE(pixel(12, 25), 0);
}

TEST_F(EngineTest, ABandThatNeverFitsDrawsNothingAndEveryStepWaitsForAKey) {
  simSettings().individualCount = 200;
  simSettings().traceWidth = 3;
  // The band needs 25 + 600 rows, so each of the three steps uses up one wait and one key, and
  // only Esc returns false.
  typeKeys("<wait 1000000>x<wait 1000000>y<wait 1000000><Esc>");
  startSequenceScreen(run, sequenceMode(0));
  EXPECT_TRUE(timeCourseStep(run));
  EXPECT_TRUE(timeCourseStep(run));
  EXPECT_FALSE(timeCourseStep(run));
  EXPECT_EQ(run.displayTime, 300);
  // These bounds leave out the border and the ruler strip with its line at row 20.
  for (int y = 21; y < 479; ++y) {
    for (int x = 1; x < 639; ++x) ASSERT_EQ(pixel(x, y), 0) << x << "," << y;
  }
}

TEST_F(EngineTest, AFailedEventAllocationEndsTheProgramWithAMessage) {
  typeKeys("<wait 100000000>");
  setAllocationBudget(3);  // the run takes the machine's budget over at its start
  startSequenceScreen(run, sequenceMode(0));
  try {
    // The exit may come in any of the steps; the test fixes only that it comes within 100.
    for (int step = 0; step < 100; ++step) timeCourseStep(run);
    FAIL() << "the run went on without its events";
  } catch (const ProgramExit& exit) {
    EXPECT_NE(exit.code, 0);
    EXPECT_NE(exit.message.find("memory"), std::string::npos) << exit.message;
  }
  // TearDown calls finishTimeCourse once more, so it has to accept a run that is already finished.
  finishTimeCourse(run);
  setAllocationBudget(-1);
}

TEST_F(EngineTest, StartPhasesUseOneNumberEachAndLieWithinAPeriod) {
  Population population{};
  initSequencePopulation(population, simSettings(), randomState());
  // Set-up flags everyone; setStartTimes then leaves the flag only where the cycle starts exactly
  // at 0.
  for (int i = 1; i <= 16; ++i) EXPECT_TRUE(population[i].chirping);
  // This is a copy, taken so that numbersSince can step from it to the generator's later state and
  // count the draws.
  const RandomState before = randomState();
  setStartTimes(population, simSettings(), randomState(), 0);
  EXPECT_EQ(numbersSince(before, randomState()), 16);
  for (int i = 1; i <= 16; ++i) {
    const Oscillator& o = population[i];
    EXPECT_LE(-o.period, o.cycleStart);
    EXPECT_LE(o.cycleStart, 0);
    EXPECT_EQ(o.chirping, o.cycleStart == 0);
  }
  const RandomState beforeSync = randomState();
  simSettings().synchronousStart = true;
  setStartTimes(population, simSettings(), randomState(), 0);
  EXPECT_EQ(numbersSince(beforeSync, randomState()), 0);
}

}  // namespace
}  // namespace zirp
