// The live R1/R2 readout from onsets: in step, in antiphase, spread out; samples only
// once every phase is known; the span kept; onsets slightly out of order.
#include "panel/live_synchrony.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "stats/order_parameter.hpp"
#include "stats/recent_order.hpp"

namespace zirp {
namespace {

// `count` individuals of period 1000 ms; individual i chirps at offset(i) + k * 1000.
template <typename Offset>
LiveSynchrony chorus(int count, Offset offset, int cycles, Millis start = 0) {
  LiveSynchrony live;
  live.enabled = true;
  startLiveSynchrony(live, count, start);
  for (int k = 0; k < cycles; ++k) {
    for (int i = 1; i <= count; ++i)
      addLiveOnset(live, wrappingAdd(start, offset(i) + k * 1000), i);
  }
  return live;
}

TEST(LiveSynchrony, InStepAntiphaseAndSpreadOut) {
  const struct {
    const char* name;
    int (*offset)(int);
    double r1, r2;
  } cases[] = {
      {"in step", [](int) { return 0; }, 1, 1},
      {"two groups in antiphase", [](int i) { return i % 2 == 0 ? 500 : 0; }, 0, 1},
      {"four groups a quarter apart", [](int i) { return (i % 4) * 250; }, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LiveSynchrony live = chorus(8, c.offset, 6);
    ASSERT_FALSE(live.samples.empty());
    for (const SynchronySample& s : live.samples) {
      EXPECT_NEAR(s.r1, c.r1, 1e-9) << s.timeMs;
      EXPECT_NEAR(s.r2, c.r2, 1e-9) << s.timeMs;
    }
  }
}

// A sample is taken once every individual has chirped after it, and not before the
// first onset of every individual.
TEST(LiveSynchrony, SamplesOnlyWhereEveryPhaseIsKnown) {
  LiveSynchrony live;
  live.enabled = true;
  startLiveSynchrony(live, 2, 0);
  addLiveOnset(live, 150, 1);
  addLiveOnset(live, 1150, 1);
  EXPECT_TRUE(live.samples.empty());  // individual 2 not heard yet
  addLiveOnset(live, 420, 2);
  EXPECT_TRUE(live.samples.empty());  // no sample lies before 2's only onset and after it
  addLiveOnset(live, 1420, 2);
  ASSERT_FALSE(live.samples.empty());
  EXPECT_EQ(live.samples.front().timeMs, 500);
  EXPECT_EQ(live.samples.back().timeMs, 1100);  // the last before 1's last onset at 1150
  // At 500: individual 1 at (500 - 150) / 1000, individual 2 at (500 - 420) / 1000.
  const double phases[] = {0.35, 0.08};
  EXPECT_NEAR(live.samples.front().r1, orderParameter(phases), 1e-12);
}

TEST(LiveSynchrony, KeepsTheLastSpanAndTimesFromTheStart) {
  const Millis start = 2'147'480'000;  // the run crosses the 32-bit wrap
  const LiveSynchrony live = chorus(
      3, [](int i) { return 10 * i; }, 40, start);
  ASSERT_FALSE(live.samples.empty());
  EXPECT_LE(live.samples.back().timeMs - live.samples.front().timeMs, live.spanMs);
  EXPECT_GT(live.samples.back().timeMs - live.samples.front().timeMs, live.spanMs - 200);
  EXPECT_EQ(live.samples.back().timeMs, 39'000);
  for (std::size_t i = 1; i < live.samples.size(); ++i) {
    EXPECT_EQ(live.samples[i].timeMs - live.samples[i - 1].timeMs, 100);
  }
}

TEST(LiveSynchrony, OnsetsSlightlyOutOfOrderAreSortedIn) {
  LiveSynchrony inOrder, shuffled;
  for (LiveSynchrony* live : {&inOrder, &shuffled}) {
    live->enabled = true;
    startLiveSynchrony(*live, 2, 0);
  }
  const int onsets[][2] = {{0, 1}, {300, 2}, {1000, 1}, {1250, 2}, {1900, 1}, {2300, 2}};
  for (const auto& o : onsets) addLiveOnset(inOrder, o[0], o[1]);
  // A phase shift brought 2's chirp at 1250 before 1's at 1000 was shown.
  const int swapped[][2] = {{0, 1}, {300, 2}, {1250, 2}, {1000, 1}, {1900, 1}, {2300, 2}};
  for (const auto& o : swapped) addLiveOnset(shuffled, o[0], o[1]);
  ASSERT_EQ(inOrder.samples.size(), shuffled.samples.size());
  for (std::size_t i = 0; i < inOrder.samples.size(); ++i) {
    EXPECT_EQ(inOrder.samples[i].timeMs, shuffled.samples[i].timeMs);
    EXPECT_DOUBLE_EQ(inOrder.samples[i].r1, shuffled.samples[i].r1);
  }
}

TEST(LiveSynchrony, ViewsFeedItOnlyWhenAFrontEndShowsIt) {
  LiveSynchrony& live = liveSynchrony();
  live.enabled = false;
  startLiveSynchrony(live, 1, 0);
  for (int k = 0; k < 5; ++k) noteLiveOnset(k * 1000, 1);
  EXPECT_TRUE(live.onsets[1].empty());
  live.enabled = true;
  for (int k = 0; k < 5; ++k) noteLiveOnset(k * 1000, 1);
  EXPECT_FALSE(live.samples.empty());
  stopLiveSynchrony(live);
  const std::size_t samples = live.samples.size();
  noteLiveOnset(9000, 1);
  EXPECT_EQ(live.samples.size(), samples);  // a run that ended feeds nothing
  live = LiveSynchrony{};
}

// The means shown are the statistics' live readout of the same onsets: the same span,
// the same samples.
TEST(LiveSynchrony, MeansAreTheStatisticsReadoutOfTheSameOnsets) {
  LiveSynchrony live;
  live.enabled = true;
  startLiveSynchrony(live, 5, 0);
  RecentOnsets recent;
  startRecentOnsets(recent, 5, live.spanMs, live.sampleMs);
  // Periods of 900 to 1300 ms from scattered starts: the phases drift apart and together.
  for (int t = 0; t < 30'000; ++t) {
    for (int i = 1; i <= 5; ++i) {
      if ((t - 37 * i) % (800 + 100 * i) != 0) continue;
      addLiveOnset(live, t, i);
      addRecentOnset(recent, t, i);
    }
  }
  const RecentOrder expected = recentOrder(recent);
  ASSERT_GT(expected.samples, 0);
  ASSERT_EQ(live.samples.size(), static_cast<std::size_t>(expected.samples));
  EXPECT_EQ(live.samples.front().timeMs, expected.firstMs);
  EXPECT_EQ(live.samples.back().timeMs, expected.lastMs);
  double r1 = 0, r2 = 0;
  for (const SynchronySample& s : live.samples) {
    r1 += s.r1;
    r2 += s.r2;
  }
  EXPECT_NEAR(r1 / expected.samples, expected.meanR1, 1e-12);
  EXPECT_NEAR(r2 / expected.samples, expected.meanR2, 1e-12);
  EXPECT_NEAR(live.samples.back().r1, expected.lastR1, 1e-12);
}

}  // namespace
}  // namespace zirp
