// The scheduler's rules: who chirps next, who hears it, the masking of the all-together
// mode, the refill of the onset queue, and whole runs whose chirps are known exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "chorus_fixture.hpp"
#include "model/draws.hpp"
#include "platform/heap.hpp"
#include "platform/machine.hpp"
#include "platform/random.hpp"

namespace zirp {
namespace {

bool sameState(const RandomState& a, const RandomState& b) {
  return std::equal(std::begin(a.s), std::end(a.s), std::begin(b.s));
}

std::vector<int> hearers(RunMode mode, int sender, int count, int side) {
  const HearerList list = hearersOf(mode, sender, count, side);
  return std::vector<int>(list.numbers.begin(), list.numbers.begin() + list.count);
}

TEST(Hearers, EachModeInItsOrder) {
  struct Case {
    RunMode mode;
    int count, side, sender;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {AllTogether, 4, 0, 3, {1, 2, 4}},
      {AllTogether, 1, 0, 1, {}},
      {Line, 1, 0, 1, {}},
      {Line, 10, 0, 1, {2}},
      {Line, 10, 0, 10, {9}},
      {Line, 10, 0, 5, {4, 6}},
      {PlaneFour, 1, 1, 1, {}},
      {PlaneEight, 1, 1, 1, {}},
      {PlaneFour, 16, 4, 1, {2, 5}},
      {PlaneFour, 16, 4, 4, {3, 8}},
      {PlaneFour, 16, 4, 5, {6, 1, 9}},  // left edge: 4 is in the row above
      {PlaneFour, 16, 4, 6, {5, 7, 2, 10}},
      {PlaneFour, 16, 4, 16, {15, 12}},
      {PlaneEight, 16, 4, 6, {5, 7, 2, 10, 1, 3, 11, 9}},
      {PlaneEight, 16, 4, 16, {15, 12, 11}},
      {PlaneEight, 16, 4, 1, {2, 5, 6}},
      {PlaneEight, 16, 4, 8, {7, 4, 12, 3, 11}},
      {PlaneEight, 16, 4, 13, {14, 9, 10}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hearers(c.mode, c.sender, c.count, c.side), c.expected)
        << "mode " << c.mode << ", sender " << c.sender;
  }
}

using SchedulerTest = ChorusTest;

// One step of the plain rules written out: the sender by a scan (earliest due, ties to
// the lowest number), the masking by a scan, the hearers in their order.
Onset plainStep(const SimSettings& s, RandomState& random, Population& population, RunMode mode,
                int count, int side, bool& masked) {
  int sender = 1;
  Millis due = wrappingAdd(population[1].cycleStart, population[1].period);
  for (int i = 2; i <= count; ++i) {
    const Millis d = wrappingAdd(population[i].cycleStart, population[i].period);
    if (d < due) {
      sender = i;
      due = d;
    }
  }
  masked = false;
  if (chorusCoupling(mode) == AllTogether) {
    for (int i = 1; i <= count; ++i) {
      masked = masked || wrappingAdd(population[i].cycleStart, s.chirpDuration) >= due;
    }
  }
  if (!masked) {
    const HearerList hearers = hearersOf(mode, sender, count, side);
    for (int k = 0; k < hearers.count; ++k) {
      applyPhaseResponse(s, random, population[hearers.numbers[k]], due);
    }
  }
  population[sender].cycleStart = due;
  return {sender, due};
}

// The scheduler's sender order against the plain rules, chirp by chirp in every mode:
// random populations of every size, due times from a narrow range so that ties are
// common, and times near the ends of the 32-bit range so that due times and chirp ends
// wrap; the same senders, onsets, cycle starts and random numbers used.
TEST_F(SchedulerTest, SenderOrderAgreesWithThePlainScanAndMasking) {
  auto wrap = [](std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  };
  const RunMode modes[] = {AllTogether, Line, PlaneFour, PlaneEight, SequenceAll, SequenceLine};
  RandomState draw = seededRandom(5);
  for (int trial = 0; trial < 720; ++trial) {
    // Every mode with every combination of ties, the 32-bit end and the population's size.
    const RunMode mode = modes[trial % 6];
    const bool nearTheEnds = trial / 6 % 3 != 2;
    const bool ties = trial / 18 % 2 == 0;
    int count = trial / 36 % 2 == 0 ? 1 + trial % 40 : 150 + trial % 51;
    const int side = isPlaneMode(mode) ? wholeSquareRoot(count) : 0;
    if (isPlaneMode(mode)) count = side * side;
    // Near the end, the due times pass the wrap within the steps: soon, or only once a
    // small chorus has gone unheard long enough for the scheduler to keep its order.
    const int distance = (ties ? 1000 : 300) * (trial / 6 % 3 + 1);
    const bool late = nearTheEnds && count <= 40 && trial / 6 % 3 == 1;
    const int steps = late ? 400 : std::min(3 * count + 10, 150);
    const std::int64_t base = !nearTheEnds ? -2000 + uniformInt(draw, 4000)
                              : late       ? INT32_MAX - 4 * distance
                                           : INT32_MAX - distance;
    SimSettings s;
    s.chirpDuration =
        static_cast<std::uint16_t>(late ? 990 : 1 + uniformInt(draw, trial % 4 == 0 ? 1000 : 20));
    s.individualCount = static_cast<std::int16_t>(count);
    Population population{};
    for (int i = 1; i <= count; ++i) {
      population[i].period = ties ? 1000 + uniformInt(draw, 8) : 1 + uniformInt(draw, 5000);
      population[i].cycleStart = wrap(base + uniformInt(draw, ties ? 8 : 6000));
    }
    finishChorus(run);
    run.mode = mode;
    run.count = count;
    run.side = side;
    run.settings = s;
    run.population = population;
    run.random = seededRandom(static_cast<std::uint64_t>(trial));
    populationChanged(run);
    RandomState plainRandom = run.random;
    for (int step = 0; step < steps; ++step) {
      Millis best = 0;
      const int chosen = chooseSender(population, count, best);
      const bool maskedByRule = chirpMasked(population, count, s.chirpDuration, best);
      // The scan the line, the plane and a chorus that was just heard use, in its widest
      // form on this processor and in the four lanes of processors without AVX2.
      const SenderScan scans[] = {scanForSender(population, count, s.chirpDuration),
                                  scanForSenderInFours(population, count, s.chirpDuration)};
      bool masked = false;
      const Onset expected = plainStep(s, plainRandom, population, mode, count, side, masked);
      ASSERT_EQ(chosen, expected.index);
      ASSERT_EQ(best, expected.time);
      if (chorusCoupling(mode) == AllTogether) {
        ASSERT_EQ(maskedByRule, masked);
      }
      for (const SenderScan& scan : scans) {
        ASSERT_EQ(scan.sender, expected.index);
        ASSERT_EQ(scan.due, expected.time);
        ASSERT_EQ(scan.masks(expected.time), maskedByRule);
      }
      ASSERT_EQ(schedule(1), (std::vector<Onset>{expected}))
          << "trial " << trial << " step " << step << " " << runModeName(mode);
      for (int i = 1; i <= count; ++i) {
        ASSERT_EQ(run.population[i].cycleStart, population[i].cycleStart)
            << "trial " << trial << " step " << step << " individual " << i;
      }
      ASSERT_TRUE(sameState(run.random, plainRandom)) << "trial " << trial << " step " << step;
    }
  }
}

// A chorus that goes unheard for long stretches (a train of chirps 10 ms apart, each
// masked by the one before, then a gap that lets the next one be heard) while its times
// pass the 32-bit wrap at every point of the train: the kept order, and the latest chirp
// end it keeps, give the plain rules' senders and masking throughout.
TEST_F(SchedulerTest, UnheardStretchesAcrossTheWrapOfTheTimeFollowThePlainRules) {
  SimSettings s;
  s.phaseSpread = 0;
  s.shiftSpread = 0;
  s.belowJump = {0, 0, 0, 0};  // nobody moves: the train keeps its shape
  s.aboveJump = {0, 0, 0, 0};
  s.chirpDuration = 20;
  s.individualCount = 70;
  for (int offset = 0; offset < 2200; offset += 9) {
    Population population{};
    for (int i = 1; i <= 70; ++i) {
      population[i].period = 1000;
      population[i].cycleStart = wrappingAdd(INT32_MAX - offset, 10 * (i - 1));
    }
    finishChorus(run);
    run.mode = AllTogether;
    run.count = 70;
    run.settings = s;
    run.population = population;
    run.random = seededRandom(1);
    populationChanged(run);
    RandomState plainRandom = run.random;
    for (int step = 0; step < 300; ++step) {
      bool masked = false;
      const Onset expected = plainStep(s, plainRandom, population, AllTogether, 70, 0, masked);
      ASSERT_EQ(schedule(1), (std::vector<Onset>{expected}))
          << "offset " << offset << " step " << step;
      ASSERT_TRUE(sameState(run.random, plainRandom)) << "offset " << offset << " step " << step;
    }
  }
}

TEST_F(SchedulerTest, EarliestDueChirpsFirstAndTiesGoToTheLowestNumber) {
  buildRun(AllTogether, {{3000, 0}, {1000, 1500}, {2000, 500}, {1500, 1000}});
  Millis best = 0;
  EXPECT_EQ(chooseSender(run.population, run.count, best), 2);
  EXPECT_EQ(best, 2500);
}

TEST_F(SchedulerTest, TiedHearerRespondsBeforeItsOwnChirpIsScheduled) {
  // Both are due at 2000. With noise the hearer perceives the chirp somewhere near the
  // end of its cycle, so its response consumes 24 numbers and may move it.
  simSettings().phaseSpread = 0.05;
  buildRun(Line, {{2000, 0}, {1000, 1000}});
  seedRandom(7);
  Oscillator expected = run.population[2];
  applyPhaseResponse(simSettings(), randomState(), expected, 2000);
  const RandomState afterResponse = randomState();

  seedRandom(7);
  run.random = randomState();
  EXPECT_EQ(schedule(1), (std::vector<Onset>{{1, 2000}}));
  EXPECT_EQ(run.population[2].cycleStart, expected.cycleStart);
  EXPECT_TRUE(sameState(run.random, afterResponse));
  EXPECT_EQ(schedule(1), (std::vector<Onset>{{2, expected.cycleStart + 1000}}));
}

TEST_F(SchedulerTest, TwoIndividualLineFollowsTheKnownHistory) {
  noiseOff();
  const Millis t = 50000;
  buildRun(Line, {{2000, t}, {2100, t}});

  EXPECT_EQ(schedule(1), (std::vector<Onset>{{1, t + 2000}}));
  EXPECT_EQ(run.population[2].cycleStart, t - 19);  // phase 0.9524, shift -0.0090
  EXPECT_EQ(schedule(1), (std::vector<Onset>{{2, t + 2081}}));
  EXPECT_EQ(run.population[1].cycleStart, t + 2000);  // phase 0.0405: clipped to no shift
  EXPECT_EQ(schedule(1), (std::vector<Onset>{{1, t + 4000}}));
  EXPECT_EQ(run.population[2].cycleStart, t + 1991);

  const std::vector<Onset> expected{{2, t + 4091}, {1, t + 6000},  {2, t + 6092}, {1, t + 8000},
                                    {2, t + 8092}, {1, t + 10000}, {2, t + 10092}};
  EXPECT_EQ(schedule(7), expected);
  for (const Onset& o : schedule(40)) {
    EXPECT_EQ(o.time % 2000, o.index == 1 ? 0 : 92) << o;
  }
}

// The rule sets no bound on a shift: a curve that moves a hearer back a whole period puts
// its next chirp before the chirp it heard, and may give an individual the same onset
// twice. Both are taken as they come (the automaton alone bounds the advance); the README
// says so with the curve.
TEST_F(SchedulerTest, ACurveThatOverreachesIsTakenAsItIs) {
  noiseOff();
  simSettings().belowJump = {-1, 0, 0, 0};
  simSettings().aboveJump = {-1, 0, 0, 0};
  const Millis t = 50000;
  buildRun(Line, {{2000, t}, {2000, t + 1000}});

  // 2 hears 1 at phase 0.5 and is moved back by its period: due before the chirp it heard.
  EXPECT_EQ(schedule(1), (std::vector<Onset>{{1, t + 2000}}));
  EXPECT_EQ(run.population[2].cycleStart, t - 1000);
  // Its chirp comes next, in the past: 1 hears it before its own cycle start and ignores
  // it. 2's next chirp, at t + 3000, reaches 1 at phase 0.5 and moves it back a period...
  EXPECT_EQ(schedule(2), (std::vector<Onset>{{2, t + 1000}, {2, t + 3000}}));
  EXPECT_EQ(run.population[1].cycleStart, t);
  // ... so that 1 chirps at t + 2000 a second time.
  EXPECT_EQ(schedule(1), (std::vector<Onset>{{1, t + 2000}}));
}

TEST_F(SchedulerTest, MaskingSilencesTheChirpWhileAnyChirpMaySoundInAllTogether) {
  noiseOff();  // chirpDuration 250
  struct Case {
    Millis otherStart;
    bool masked;
  };
  // Individual 1 chirps at 2000. Individual 3 would hear it at phase 0.5 and be delayed
  // by 288 ms; individual 2's last chirp started at otherStart.
  const Case cases[] = {{1749, false}, {1750, true}, {1999, true}};
  for (const Case& c : cases) {
    buildRun(AllTogether, {{2000, 0}, {3000, c.otherStart}, {3000, 500}});
    EXPECT_EQ(chirpMasked(run.population, run.count, run.settings.chirpDuration, 2000), c.masked)
        << c.otherStart;
    EXPECT_EQ(schedule(1), (std::vector<Onset>{{1, 2000}}));
    EXPECT_EQ(run.population[1].cycleStart, 2000);
    EXPECT_EQ(run.population[3].cycleStart, c.masked ? 500 : 788) << c.otherStart;
  }
}

TEST_F(SchedulerTest, TheSendersOwnSoundingChirpMasksToo) {
  noiseOff();
  simSettings().chirpDuration = 1000;
  buildRun(AllTogether, {{900, 0}, {3000, 0}});
  EXPECT_EQ(schedule(1), (std::vector<Onset>{{1, 900}}));
  EXPECT_EQ(run.population[2].cycleStart, 0);  // 0 + 1000 >= 900: masked
}

TEST_F(SchedulerTest, MaskingIsOnlyARuleOfAllTogether) {
  noiseOff();
  buildRun(Line, {{2000, 0}, {3000, 1999}, {3000, 500}});
  schedule(1);
  EXPECT_EQ(run.population[2].cycleStart, 1999);  // hears it at phase 0.0003: no shift
  buildRun(Line, {{3000, 1990}, {2000, 0}, {3000, 500}});
  schedule(1);
  EXPECT_EQ(run.population[3].cycleStart, 788);
}

TEST_F(SchedulerTest, RefillFillsToCountPlusOneThenTopsUpToThreeHundredAndOne) {
  std::vector<Individual> individuals(16, {2000, 0});
  for (int i = 0; i < 16; ++i) individuals[i].cycleStart = -100 * i;
  buildRun(AllTogether, individuals);

  refillOnsets(run);
  EXPECT_EQ(queued(run.onsetQueue).size(), 17u);
  EXPECT_EQ(queueSpan(run.onsetQueue), 16);
  refillOnsets(run);
  EXPECT_EQ(queued(run.onsetQueue).size(), 18u);  // at least one chirp per pass
  for (int pass = 0; pass < 400; ++pass) refillOnsets(run);
  EXPECT_EQ(queued(run.onsetQueue).size(), 301u);
  EXPECT_FALSE(refillNeeded(run));
  removeHead(run.events, run.onsetQueue);
  EXPECT_TRUE(refillNeeded(run));
  refillOnsets(run);
  EXPECT_EQ(queued(run.onsetQueue).size(), 301u);
  EXPECT_EQ(run.scheduledChirps, 302);
}

TEST_F(SchedulerTest, SequenceNumbersCompareAcrossTheThirtyTwoBitWrap) {
  std::vector<Individual> individuals(16, {2000, 0});
  buildRun(Line, individuals);
  appendEvent(run.events, run.onsetQueue, 0, 1, 0, 0);
  run.onsetQueue.head->sequence = std::numeric_limits<std::int32_t>::max() - 5;
  refillOnsets(run);
  EXPECT_EQ(queued(run.onsetQueue).size(), 17u);
  EXPECT_EQ(run.onsetQueue.tail->sequence, std::numeric_limits<std::int32_t>::min() + 10);
  EXPECT_EQ(queueSpan(run.onsetQueue), 16);
}

TEST_F(SchedulerTest, AnEventThatCannotBeAllocatedEndsTheProgramWithAFailure) {
  std::vector<Individual> individuals(16, {2000, 0});
  buildRun(AllTogether, individuals);
  run.events.allocationBudget = 5;
  try {
    refillOnsets(run);
    FAIL() << "the refill went on without memory";
  } catch (const ProgramExit& exit) {
    EXPECT_NE(exit.code, 0);
    EXPECT_FALSE(exit.message.empty());
  }
  EXPECT_EQ(queued(run.onsetQueue).size(), 5u);
}

// Whole runs started as the views start them, at a clock reading of 12,340 ms.
class StartedRunTest : public ChorusTest, public ::testing::WithParamInterface<RunMode> {
 protected:
  static constexpr Millis kStart = 12340;
  void start() { startChorus(run, GetParam(), simSettings(), randomState(), kStart); }
};

TEST_P(StartedRunTest, SynchronousStartChirpsTogetherAndMovesNobody) {
  simSettings().synchronousStart = true;
  simSettings().individualCount = 16;
  start();
  const Millis t = run.runStartMillis;
  EXPECT_EQ(t, kStart);
  std::vector<Onset> initial;
  for (int i = 1; i <= 16; ++i) initial.push_back({i, t});
  EXPECT_EQ(queued(run.onsetQueue), initial);
  freeQueue(run.events, run.onsetQueue);

  int shortest = 1;
  for (int i = 2; i <= 16; ++i) {
    if (run.population[i].period < run.population[shortest].period) shortest = i;
  }
  const std::int32_t period = run.population[shortest].period;
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(run.population[i].cycleStart, t);
  scheduleOneChirp(run);
  EXPECT_EQ(run.onsetQueue.tail->index, shortest);
  EXPECT_EQ(run.onsetQueue.tail->time, t + period);
}

TEST_P(StartedRunTest, RandomStartQueuesOnlyOffsetZeroAndFirstPassFillsToCountPlusOne) {
  simSettings().individualCount = 16;
  seedRandom(3);
  start();
  int atOffsetZero = 0;
  for (int i = 1; i <= 16; ++i) atOffsetZero += run.population[i].chirping;
  EXPECT_EQ(static_cast<int>(queued(run.onsetQueue).size()), atOffsetZero);
  freeQueue(run.events, run.onsetQueue);
  refillOnsets(run);
  EXPECT_EQ(queued(run.onsetQueue).size(), 17u);
}

TEST_P(StartedRunTest, OneIndividualChirpsWithItsOwnPeriod) {
  simSettings().individualCount = 1;
  start();
  const Millis start = run.population[1].cycleStart;
  const std::int32_t period = run.population[1].period;
  freeQueue(run.events, run.onsetQueue);
  const RandomState before = run.random;
  const std::vector<Onset> onsets = schedule(5);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(onsets[k], (Onset{1, start + (k + 1) * period}));
  // Nobody heard anything: not one random number was used.
  EXPECT_TRUE(sameState(run.random, before));
}

TEST_P(StartedRunTest, NoiseFreeSynchronousChorusStaysTogether) {
  noiseOff();
  simSettings().periodSpread = 0;
  simSettings().synchronousStart = true;
  simSettings().individualCount = 16;
  start();
  const Millis t = run.runStartMillis;
  EXPECT_EQ(t, kStart);
  freeQueue(run.events, run.onsetQueue);
  const std::vector<Onset> onsets = schedule(16 * 6);
  for (int k = 0; k < 16 * 6; ++k) {
    EXPECT_EQ(onsets[k], (Onset{k % 16 + 1, t + (k / 16 + 1) * 2000}));
  }
}

std::string modeName(const ::testing::TestParamInfo<RunMode>& mode) {
  static const char* const kNames[] = {"AllTogether", "Line", "PlaneFour", "PlaneEight"};
  return kNames[mode.param];
}

INSTANTIATE_TEST_SUITE_P(EveryMode, StartedRunTest,
                         ::testing::Values(AllTogether, Line, PlaneFour, PlaneEight), modeName);

}  // namespace
}  // namespace zirp
