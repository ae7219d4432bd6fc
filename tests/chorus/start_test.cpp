// The start of a chorus run: every draw in its fixed order, whatever consumes the run,
// and the replay that hands the chirps to their consumer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "chorus/chorus.hpp"
#include "chorus_fixture.hpp"
#include "model/draws.hpp"
#include "platform/random.hpp"

namespace zirp {
namespace {

bool sameState(const RandomState& a, const RandomState& b) {
  return std::memcmp(a.s, b.s, sizeof a.s) == 0;
}

using ChorusStartTest = ChorusTest;

// Layout (periods, then places), the scatter's 500 perceptions, the start phases: the
// same draws as the steps made one after another from the same generator state.
TEST_F(ChorusStartTest, StartDrawsTheLayoutThenTheScatterThenTheStartPhases) {
  struct Case {
    RunMode mode;
    bool synchronous;
  };
  const Case cases[] = {{AllTogether, false}, {Line, false},        {PlaneFour, true},
                        {PlaneEight, false},  {SequenceAll, false}, {SequenceLine, true}};
  for (const Case& c : cases) {
    SimSettings s;
    s.individualCount = 25;
    s.synchronousStart = c.synchronous;
    const RandomState seed = seededRandom(11);
    const Millis start = isSequenceMode(c.mode) ? 0 : 86000;

    RandomState expectedRandom = seed;
    Population expected{};
    PrcScatter expectedScatter;
    if (c.mode == AllTogether) {
      layoutScattered(populationArea(c.mode), expected, s, expectedRandom);
    } else if (c.mode == Line) {
      layoutLine(populationArea(c.mode), expected, s, expectedRandom);
    } else if (isPlaneMode(c.mode)) {
      layoutSquareGrid(populationArea(c.mode), expected, s, expectedRandom);
    } else {
      initSequencePopulation(expected, s, expectedRandom);
    }
    if (isRealtimeMode(c.mode)) expectedScatter = drawPrcPerceptions(s, expectedRandom);
    setStartTimes(expected, s, expectedRandom, start);

    const PrcScatter scatter = startChorus(run, c.mode, s, seed, start);
    const std::string mode(runModeName(c.mode));
    ASSERT_EQ(scatter.size(), expectedScatter.size()) << mode;
    for (std::size_t k = 0; k < scatter.size(); ++k) {
      ASSERT_EQ(scatter[k].chirpTime, expectedScatter[k].chirpTime) << mode << " " << k;
      ASSERT_EQ(scatter[k].cycleStart, expectedScatter[k].cycleStart) << mode << " " << k;
    }
    EXPECT_EQ(run.count, 25) << mode;
    EXPECT_EQ(run.side, isPlaneMode(c.mode) ? 5 : 0) << mode;
    EXPECT_EQ(run.runStartMillis, start) << mode;
    for (int i = 1; i <= 25; ++i) {
      EXPECT_EQ(run.population[i].period, expected[i].period) << mode << " " << i;
      EXPECT_EQ(run.population[i].cycleStart, expected[i].cycleStart) << mode << " " << i;
      EXPECT_EQ(run.population[i].x, expected[i].x) << mode << " " << i;
      EXPECT_EQ(run.population[i].y, expected[i].y) << mode << " " << i;
    }
    EXPECT_TRUE(sameState(run.random, expectedRandom)) << mode;
    // The starting onsets: those who chirp at the start, in number order.
    std::vector<Onset> starting;
    for (int i = 1; i <= 25; ++i) {
      if (expected[i].chirping) starting.push_back({i, expected[i].cycleStart});
    }
    EXPECT_EQ(queued(run.onsetQueue), starting) << mode;
  }
}

TEST_F(ChorusStartTest, ScatterPerceptionsFollowTheBareCurveWithoutNoise) {
  SimSettings s;
  s.phaseSpread = 0;
  s.shiftSpread = 0;
  RandomState random = seededRandom(2);
  for (const PrcPerception& p : drawPrcPerceptions(s, random)) {
    ASSERT_GE(p.chirpTime, 0);
    ASSERT_LE(p.chirpTime, 1000);
    Oscillator test;
    test.period = 1000;
    RandomState unused = seededRandom(0);
    applyPhaseResponse(s, unused, test, p.chirpTime);
    ASSERT_EQ(p.cycleStart, test.cycleStart) << p.chirpTime;
  }
}

// What a consumer is told: ends due before onsets due, each onset's end queued one chirp
// duration later, and nothing that is not yet due.
TEST_F(ChorusStartTest, ReplayHandsOnEndsThenOnsetsUpToTheTime) {
  noiseOff();
  simSettings().chirpDuration = 100;
  buildRun(Line, {{1000, 0}, {1000, 50}});
  appendEvent(run.events, run.onsetQueue, 0, 1, 0, 0);
  appendEvent(run.events, run.onsetQueue, 50, 2, 0, 0);
  appendEvent(run.events, run.onsetQueue, 120, 1, 0, 0);
  struct Told {
    std::vector<std::string> events;
    void chirpEnded(const ChirpEvent& e) { events.push_back("end " + std::to_string(e.index)); }
    void chirpStarted(const ChirpEvent& e) { events.push_back("onset " + std::to_string(e.index)); }
  } told;
  replayDueEvents(run, 60, told);
  EXPECT_EQ(told.events, (std::vector<std::string>{"onset 1", "onset 2"}));
  EXPECT_EQ(queued(run.endQueue), (std::vector<Onset>{{1, 100}, {2, 150}}));
  told.events.clear();
  replayDueEvents(run, 120, told);
  EXPECT_EQ(told.events, (std::vector<std::string>{"end 1", "onset 1"}));
  EXPECT_EQ(queued(run.endQueue), (std::vector<Onset>{{2, 150}, {1, 220}}));
  EXPECT_TRUE(queueEmpty(run.onsetQueue));
}

}  // namespace
}  // namespace zirp
