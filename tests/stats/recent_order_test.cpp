// The live readout of R1 and R2 against the plain definitions on small onset lists.
#include "stats/recent_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace zirp {
namespace {

TEST(DaidoOrder, OfPhasesDirectly) {
  struct Case {
    const char* name;
    std::vector<double> phases;
    double r1, r2;
  };
  const Case cases[] = {
      {"in step", {0.3, 0.3, 0.3}, 1, 1},
      {"antiphase", {0.1, 0.6, 0.1, 0.6}, 0, 1},
      {"even four", {0, 0.25, 0.5, 0.75}, 0, 0},
      {"quarter", {0, 0.25}, std::sqrt(0.5), 0},
      {"none", {}, 0, 0},
  };
  for (const Case& c : cases) {
    const OrderPair r = orderPair(c.phases);
    EXPECT_NEAR(r.r1, c.r1, 1e-12) << c.name;
    EXPECT_NEAR(r.r2, c.r2, 1e-12) << c.name;
    EXPECT_NEAR(daidoOrder(c.phases, 1), c.r1, 1e-12) << c.name;
  }
}

// Each individual chirps every periodMs from its offset.
void feedPeriodic(RecentOnsets& recent, const std::vector<std::int64_t>& offsets,
                  std::int64_t periodMs, int cycles) {
  for (int k = 0; k < cycles; ++k) {
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      addRecentOnset(recent, offsets[i] + k * periodMs, static_cast<int>(i) + 1);
    }
  }
}

TEST(RecentOrder, TwoGroupsInAntiphaseReadAsOrderedInR2) {
  // Sixteen individuals in two groups half a period apart, each a few ms spread.
  std::vector<std::int64_t> offsets;
  for (int i = 0; i < 16; ++i) offsets.push_back((i % 2) * 500 + (i / 2) * 3);
  RecentOnsets recent;
  startRecentOnsets(recent, 16, 5000);
  feedPeriodic(recent, offsets, 1000, 30);
  const RecentOrder r = recentOrder(recent);
  // From 5 s before the latest onset (29521) to below the earliest last one (29000).
  EXPECT_EQ(r.firstMs, 24600);
  EXPECT_EQ(r.lastMs, 28900);
  EXPECT_EQ(r.samples, 44);
  EXPECT_LE(r.meanR1, 0.3);
  EXPECT_GE(r.meanR2, 0.9);
  EXPECT_LE(r.lastR1, 0.3);
  EXPECT_GE(r.lastR2, 0.9);
}

TEST(RecentOrder, UndefinedUntilEveryIndividualHasAPhase) {
  RecentOnsets recent;
  startRecentOnsets(recent, 3, 10000);
  EXPECT_EQ(recentOrder(recent).samples, 0);
  feedPeriodic(recent, {0, 100}, 1000, 5);  // individual 3 never chirps
  EXPECT_EQ(recentOrder(recent).samples, 0);
  addRecentOnset(recent, 4500, 3);
  EXPECT_EQ(recentOrder(recent).samples, 0);  // one onset gives it no phase yet
  addRecentOnset(recent, 5500, 3);
  // Defined from 4500 up to the earliest last onset, 4000 of individual 1: still nothing.
  EXPECT_EQ(recentOrder(recent).samples, 0);
  feedPeriodic(recent, {5000, 5100}, 1000, 2);
  const RecentOrder r = recentOrder(recent);
  EXPECT_EQ(r.firstMs, 4500);
  EXPECT_EQ(r.lastMs, 5400);
}

TEST(RecentOrder, AgreesWithThePhasesComputedOneByOneAndStaysBounded) {
  // Irregular intervals up to 100 s, onsets handed in out of order by up to 2 s.
  std::mt19937 random(5);
  const int count = 6;
  std::vector<std::vector<std::int64_t>> onsetsOf(count + 1);
  std::vector<std::pair<std::int64_t, std::pair<std::int64_t, int>>> arrivals;
  for (int i = 1; i <= count; ++i) {
    std::int64_t t = static_cast<std::int64_t>(random() % 700);
    while (t < 100000) {
      onsetsOf[i].push_back(t);
      arrivals.push_back({t + static_cast<std::int64_t>(random() % 2000), {t, i}});
      t += 50 + static_cast<std::int64_t>(random() % 1500);
    }
  }
  std::stable_sort(arrivals.begin(), arrivals.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  RecentOnsets recent;
  startRecentOnsets(recent, count, 8000, 70);
  std::size_t most = 0;
  for (const auto& a : arrivals) {
    addRecentOnset(recent, a.second.first, a.second.second);
    for (int i = 1; i <= count; ++i) most = std::max(most, recent.times[i].size());
  }
  EXPECT_LE(most, 8000u / 50 + 2 + 2000u / 50);
  const RecentOrder r = recentOrder(recent);
  ASSERT_GT(r.samples, 50);
  double sumR1 = 0, sumR2 = 0;
  OrderPair lastPair;
  for (std::int64_t t = r.firstMs; t <= r.lastMs; t += 70) {
    std::vector<double> phases;
    for (int i = 1; i <= count; ++i) {
      const std::vector<std::int64_t>& own = onsetsOf[i];
      const auto after = std::upper_bound(own.begin(), own.end(), t);
      ASSERT_TRUE(after != own.begin() && after != own.end()) << t;
      phases.push_back(phaseBetween(*(after - 1), *after, t));
    }
    lastPair = orderPair(phases);
    sumR1 += lastPair.r1;
    sumR2 += lastPair.r2;
  }
  EXPECT_NEAR(r.meanR1, sumR1 / r.samples, 1e-12);
  EXPECT_NEAR(r.meanR2, sumR2 / r.samples, 1e-12);
  EXPECT_NEAR(r.lastR2, lastPair.r2, 1e-12);
  // The span: from 8 s before the latest onset to below the earliest last one.
  std::int64_t earliestLast = onsetsOf[1].back(), latest = onsetsOf[1].back();
  for (int i = 2; i <= count; ++i) {
    earliestLast = std::min(earliestLast, onsetsOf[i].back());
    latest = std::max(latest, onsetsOf[i].back());
  }
  EXPECT_LT(r.lastMs, earliestLast);
  EXPECT_GE(r.lastMs + 70, earliestLast);
  EXPECT_GE(r.firstMs, latest - 8000);
  EXPECT_LT(r.firstMs - 70, latest - 8000);
}

}  // namespace
}  // namespace zirp
