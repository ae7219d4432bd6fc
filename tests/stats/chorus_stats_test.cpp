// The chorus statistics on small hand-made onset lists whose answers are known.
#include "stats/chorus_stats.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "platform/cpu_features.hpp"

namespace zirp {
namespace {

struct Onset {
  std::int64_t timeMs;
  int individual;
};

struct Result {
  ChorusStats stats;
  std::vector<OrderSample> samples;
};

Result run(const std::vector<Onset>& onsets, StatsSettings settings) {
  Result result;
  startChorusStats(result.stats, settings,
                   [&result](const OrderSample& s) { result.samples.push_back(s); });
  for (const Onset& o : onsets) addOnset(result.stats, o.timeMs, o.individual);
  finishChorusStats(result.stats);
  return result;
}

StatsSettings settingsFor(int count) {
  StatsSettings s;
  s.individualCount = count;
  return s;
}

// Every individual chirps every `periodMs` from its offset, `cycles` times.
std::vector<Onset> periodic(const std::vector<std::int64_t>& offsets, std::int64_t periodMs,
                            int cycles) {
  std::vector<Onset> onsets;
  for (int k = 0; k < cycles; ++k) {
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      onsets.push_back({offsets[i] + k * periodMs, static_cast<int>(i) + 1});
    }
  }
  return onsets;
}

std::vector<std::int64_t> sampleTimes(const Result& r) {
  std::vector<std::int64_t> times;
  for (const OrderSample& s : r.samples) times.push_back(s.timeMs);
  return times;
}

std::vector<std::int64_t> every(std::int64_t from, std::int64_t below, std::int64_t step) {
  std::vector<std::int64_t> times;
  for (std::int64_t t = from; t < below; t += step) times.push_back(t);
  return times;
}

TEST(OrderParameter, OfPhasesDirectly) {
  const double inStep[] = {0.3, 0.3, 0.3};
  const double even[] = {0, 0.25, 0.5, 0.75};
  const double anti[] = {0.1, 0.6};
  const double quarter[] = {0, 0.25};
  EXPECT_DOUBLE_EQ(orderParameter(inStep), 1);
  EXPECT_NEAR(orderParameter(even), 0, 1e-15);
  EXPECT_NEAR(orderParameter(anti), 0, 1e-15);
  EXPECT_NEAR(orderParameter(quarter), std::sqrt(0.5), 1e-15);
  EXPECT_EQ(orderParameter({}), 0);
  EXPECT_DOUBLE_EQ(phaseBetween(1000, 2000, 1250), 0.25);
  EXPECT_DOUBLE_EQ(phaseBetween(-300, 100, -300), 0);
}

TEST(ChorusStats, PerfectlySynchronousChorus) {
  const Result r = run(periodic({0, 0, 0}, 1000, 6), settingsFor(3));
  // The span runs from the common first onset to the common last one.
  EXPECT_EQ(sampleTimes(r), every(0, 5000, 100));
  for (const OrderSample& s : r.samples) EXPECT_NEAR(s.orderParameter, 1, 1e-12) << s.timeMs;
  std::int64_t syncMs = -1;
  EXPECT_TRUE(lastEntry(r.stats, syncMs));
  EXPECT_EQ(syncMs, 0);
  // Every cluster is the three together, led by the lowest number.
  EXPECT_EQ(r.stats.clusters, 6);
  EXPECT_EQ(r.stats.individuals[1].leads, 6);
  EXPECT_EQ(r.stats.individuals[2].leads, 0);
  EXPECT_EQ(r.stats.individuals[3].chirpsInClusters, 6);
  EXPECT_EQ(topLeader(r.stats), 1);
  EXPECT_DOUBLE_EQ(leaderShare(r.stats, 1), 1);
  EXPECT_EQ(r.stats.chirps, 18);
  EXPECT_EQ(r.stats.intervals.count, 15);
  EXPECT_DOUBLE_EQ(meanInterval(r.stats.intervals), 1000);
  EXPECT_DOUBLE_EQ(standardDeviation(r.stats.intervals), 0);
}

TEST(ChorusStats, TheEarliestOfAClusterLeads) {
  // Individual 3 chirps first, 1 and 2 follow within the window.
  StatsSettings settings = settingsFor(3);
  settings.windowMs = 15;
  const Result r = run(periodic({10, 20, 0}, 1000, 4), settings);
  EXPECT_EQ(r.stats.clusters, 4);
  EXPECT_EQ(topLeader(r.stats), 3);
  EXPECT_DOUBLE_EQ(leaderShare(r.stats, 3), 1);
  EXPECT_DOUBLE_EQ(leaderShare(r.stats, 1), 0);
  // A window of exactly the gap splits each cluster: 3 then 1 is 10 ms, 1 then 2 too.
  settings.windowMs = 10;
  const Result split = run(periodic({10, 20, 0}, 1000, 4), settings);
  EXPECT_EQ(split.stats.clusters, 0);
  EXPECT_EQ(topLeader(split.stats), 0);
  EXPECT_EQ(split.stats.individuals[1].chirpsInClusters, 0);
}

TEST(ChorusStats, SpreadPhasesHaveNoOrder) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> offsets;
    std::int64_t firstSampleMs;  // at or after the last individual's first onset
  };
  const Case cases[] = {{"even four", {0, 250, 500, 750}, 800}, {"antiphase", {0, 500}, 500}};
  for (const Case& c : cases) {
    const Result r = run(periodic(c.offsets, 1000, 5), settingsFor(int(c.offsets.size())));
    EXPECT_EQ(sampleTimes(r), every(c.firstSampleMs, 4000, 100)) << c.name;
    for (const OrderSample& s : r.samples) EXPECT_NEAR(s.orderParameter, 0, 1e-12) << c.name;
    std::int64_t syncMs = 0;
    EXPECT_FALSE(lastEntry(r.stats, syncMs)) << c.name;
    EXPECT_EQ(r.stats.clusters, 0) << c.name;
    EXPECT_EQ(topLeader(r.stats), 0) << c.name;
  }
}

TEST(ChorusStats, ASingleIndividualIsInStepWithItself) {
  const Result r = run({{0, 1}, {900, 1}, {2000, 1}}, settingsFor(1));
  EXPECT_EQ(sampleTimes(r), every(0, 2000, 100));
  for (const OrderSample& s : r.samples) EXPECT_NEAR(s.orderParameter, 1, 1e-12);
  EXPECT_EQ(r.stats.clusters, 0);
  EXPECT_DOUBLE_EQ(meanInterval(r.stats.individuals[1].intervals), 1000);
  EXPECT_NEAR(standardDeviation(r.stats.individuals[1].intervals), std::sqrt(20000.0), 1e-9);
}

TEST(ChorusStats, AnIndividualThatFallsSilentEndsTheSpan) {
  // Individual 2 chirps at 0, 1000 and 2000 and never again; 1 goes on to 9000.
  std::vector<Onset> onsets = periodic({0}, 1000, 10);
  for (const std::int64_t t : {0, 1000, 2000}) onsets.push_back({t, 2});
  std::sort(onsets.begin(), onsets.end(),
            [](const Onset& a, const Onset& b) { return a.timeMs < b.timeMs; });
  const Result r = run(onsets, settingsFor(2));
  EXPECT_EQ(sampleTimes(r), every(0, 2000, 100));
  EXPECT_EQ(r.stats.individuals[1].chirps, 10);
  EXPECT_EQ(r.stats.individuals[2].chirps, 3);
}

TEST(ChorusStats, TheSpanStartsWhenTheLastIndividualFirstChirps) {
  const Result r = run(periodic({0, 350}, 1000, 3), settingsFor(2));
  EXPECT_EQ(sampleTimes(r), every(400, 2000, 100));
  // At 400 individual 1 is at phase 0.4 and 2 at 0.05.
  ASSERT_FALSE(r.samples.empty());
  EXPECT_NEAR(r.samples[0].orderParameter, std::abs(std::cos(std::numbers::pi * 0.35)), 1e-12);
}

TEST(ChorusStats, TimeToSynchronyIsWhereOrderStaysHigh) {
  // Antiphase until individual 2 catches up in one short interval at 2000; R passes 0.9
  // at 1900 (phases 0.9 and 0.8) and stays at 1 after.
  std::vector<Onset> onsets = periodic({0}, 1000, 6);
  for (const std::int64_t t : {500, 1500, 2000, 3000, 4000, 5000}) onsets.push_back({t, 2});
  const Result r = run(onsets, settingsFor(2));
  std::int64_t syncMs = 0;
  ASSERT_TRUE(lastEntry(r.stats, syncMs));
  EXPECT_EQ(syncMs, 1900);
  // A dip below the level at the end leaves no time.
  onsets.push_back({5500, 2});
  onsets.push_back({6000, 1});
  const Result dipped = run(onsets, settingsFor(2));
  EXPECT_FALSE(lastEntry(dipped.stats, syncMs));
}

TEST(ChorusStats, OutOfOrderOnsetsGiveTheSortedResult) {
  const std::vector<Onset> sorted = periodic({0, 130, 170, 600}, 1000, 20);
  // Each onset arrives up to 3 s late; the reorder window is larger.
  std::mt19937 random(7);
  std::vector<std::pair<std::int64_t, Onset>> arrivals;
  for (const Onset& o : sorted) arrivals.push_back({o.timeMs + random() % 3000, o});
  std::stable_sort(arrivals.begin(), arrivals.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Onset> shuffled;
  for (const auto& a : arrivals) shuffled.push_back(a.second);
  ASSERT_FALSE(std::is_sorted(shuffled.begin(), shuffled.end(),
                              [](const Onset& a, const Onset& b) { return a.timeMs < b.timeMs; }));
  StatsSettings settings = settingsFor(4);
  settings.reorderMs = 5000;
  const Result a = run(sorted, settings);
  const Result b = run(shuffled, settings);
  ASSERT_EQ(a.samples.size(), b.samples.size());
  for (std::size_t k = 0; k < a.samples.size(); ++k) {
    EXPECT_EQ(a.samples[k].timeMs, b.samples[k].timeMs);
    EXPECT_EQ(a.samples[k].orderParameter, b.samples[k].orderParameter);
  }
  EXPECT_EQ(b.stats.lateOnsets, 0);
  EXPECT_EQ(b.stats.clusters, a.stats.clusters);
  EXPECT_EQ(b.stats.individuals[2].leads, a.stats.individuals[2].leads);
  EXPECT_EQ(b.stats.intervals.sum, a.stats.intervals.sum);
  EXPECT_EQ(b.stats.intervals.squares, a.stats.intervals.squares);

  // One onset later than the window behind the latest is counted and left out.
  std::vector<Onset> late = sorted;
  late.insert(late.begin() + 60, Onset{100, 1});
  settings.reorderMs = 1000;
  const Result c = run(late, settings);
  EXPECT_EQ(c.stats.lateOnsets, 1);
  EXPECT_EQ(c.stats.chirps, a.stats.chirps);
}

// Onsets taken in runs must give exactly what they give one by one: with arrivals late by
// up to more than the window (so some are left out), runs split where their spread passes
// the window, and equal times of different individuals.
TEST(ChorusStats, OnsetsTakenInRunsGiveWhatTheyGiveOneByOne) {
  std::mt19937 random(11);
  std::vector<Onset> sorted = periodic({0, 0, 40, 41, 300}, 700, 60);
  std::vector<std::pair<std::int64_t, Onset>> arrivals;
  for (const Onset& o : sorted) arrivals.push_back({o.timeMs + random() % 900, o});
  std::stable_sort(arrivals.begin(), arrivals.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ChorusStats::Onset> shuffled;
  for (const auto& a : arrivals) shuffled.push_back({a.second.timeMs, a.second.individual});
  for (const std::int64_t reorderMs : {0, 200, 500, 5000}) {
    for (const std::size_t runLength : {1, 7, 64, 100000}) {
      SCOPED_TRACE(testing::Message() << reorderMs << " ms, runs of " << runLength);
      StatsSettings settings = settingsFor(5);
      settings.reorderMs = reorderMs;
      std::vector<OrderSample> oneSamples, runSamples;
      ChorusStats one, runs;
      startChorusStats(one, settings, [&](const OrderSample& s) { oneSamples.push_back(s); });
      startChorusStats(runs, settings, [&](const OrderSample& s) { runSamples.push_back(s); });
      for (const ChorusStats::Onset& o : shuffled) addOnset(one, o.timeMs, o.individual);
      for (std::size_t k = 0; k < shuffled.size(); k += runLength) {
        const std::size_t n = std::min(runLength, shuffled.size() - k);
        addOnsets(runs, std::span(shuffled).subspan(k, n));
      }
      finishChorusStats(one);
      finishChorusStats(runs);
      ASSERT_EQ(runSamples.size(), oneSamples.size());
      for (std::size_t k = 0; k < oneSamples.size(); ++k) {
        ASSERT_EQ(runSamples[k].timeMs, oneSamples[k].timeMs);
        ASSERT_EQ(runSamples[k].orderParameter, oneSamples[k].orderParameter);
      }
      EXPECT_EQ(runs.lateOnsets, one.lateOnsets);
      EXPECT_EQ(runs.chirps, one.chirps);
      EXPECT_EQ(runs.clusters, one.clusters);
      for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(runs.individuals[i].leads, one.individuals[i].leads);
        EXPECT_EQ(runs.individuals[i].intervals.sum, one.individuals[i].intervals.sum);
        EXPECT_EQ(runs.individuals[i].intervals.squares, one.individuals[i].intervals.squares);
      }
      if (reorderMs == 200) {
        EXPECT_GT(one.lateOnsets, 0);
      }
    }
  }
}

TEST(ChorusStats, BufferedOnsetsStayWithinTheReorderWindow) {
  StatsSettings settings = settingsFor(2);
  settings.reorderMs = 3000;
  ChorusStats stats;
  startChorusStats(stats, settings, nullptr);
  std::size_t most = 0;
  for (const Onset& o : periodic({0, 500}, 1000, 2000)) {
    addOnset(stats, o.timeMs, o.individual);
    most = std::max(most, stats.pending.size());
    EXPECT_LE(waitingSamples(stats), 11u);
  }
  EXPECT_LE(most, 8u);
  finishChorusStats(stats);
  EXPECT_EQ(stats.chirps, 4000);
}

TEST(ChorusStats, ALongSilenceDropsTheOldestWaitingSamples) {
  // Individual 2 is silent from 0 to 400,000 ms; with 1 ms samples that is more waiting
  // samples than are kept.
  std::vector<Onset> onsets{{0, 2}};
  for (const Onset& o : periodic({0}, 1000, 401)) onsets.push_back(o);
  onsets.push_back({400000, 2});
  std::sort(onsets.begin(), onsets.end(), [](const Onset& a, const Onset& b) {
    return a.timeMs != b.timeMs ? a.timeMs < b.timeMs : a.individual < b.individual;
  });
  StatsSettings settings = settingsFor(2);
  settings.sampleMs = 1;
  const Result r = run(onsets, settings);
  const auto dropped = static_cast<std::int64_t>(400000 - kMaxWaitingSamples);
  EXPECT_EQ(r.stats.droppedSamples, dropped);
  ASSERT_EQ(r.samples.size(), kMaxWaitingSamples);
  EXPECT_EQ(r.samples.front().timeMs, dropped);
}

TEST(ChorusStats, SamplesAgreeWithThePhasesComputedOneByOne) {
  // Irregular intervals from 3 ms to 3 s against 7 ms samples: short intervals turn by
  // large steps, long ones span many anchors of the rotation.
  std::mt19937 random(11);
  const int count = 5;
  std::vector<std::vector<std::int64_t>> onsetsOf(count + 1);
  std::vector<Onset> onsets;
  for (int i = 1; i <= count; ++i) {
    std::int64_t t = static_cast<std::int64_t>(random() % 500);
    for (int k = 0; k < 60; ++k) {
      onsetsOf[i].push_back(t);
      onsets.push_back({t, i});
      t += 3 + static_cast<std::int64_t>(random() % 3000);
    }
  }
  std::sort(onsets.begin(), onsets.end(), [](const Onset& a, const Onset& b) {
    return a.timeMs != b.timeMs ? a.timeMs < b.timeMs : a.individual < b.individual;
  });
  StatsSettings settings = settingsFor(count);
  settings.sampleMs = 7;
  const Result r = run(onsets, settings);
  ASSERT_GT(r.samples.size(), 1000u);
  for (const OrderSample& s : r.samples) {
    std::vector<double> phases;
    for (int i = 1; i <= count; ++i) {
      const std::vector<std::int64_t>& own = onsetsOf[i];
      const auto after = std::upper_bound(own.begin(), own.end(), s.timeMs);
      ASSERT_TRUE(after != own.begin() && after != own.end()) << s.timeMs;
      phases.push_back(phaseBetween(*(after - 1), *after, s.timeMs));
    }
    EXPECT_NEAR(s.orderParameter, orderParameter(phases), 1e-12) << s.timeMs;
    EXPECT_NEAR(s.r2, daidoOrder(phases, 2), 1e-12) << s.timeMs;
  }
}

// Onsets of `count` individuals with intervals drawn from [shortestMs, shortestMs + spreadMs),
// in time order.
std::vector<Onset> irregular(int count, int cycles, std::int64_t shortestMs, std::int64_t spreadMs,
                             unsigned seed) {
  std::mt19937 random(seed);
  std::vector<Onset> onsets;
  for (int i = 1; i <= count; ++i) {
    std::int64_t t = static_cast<std::int64_t>(random() % 500);
    for (int k = 0; k < cycles; ++k) {
      onsets.push_back({t, i});
      t += shortestMs + static_cast<std::int64_t>(random() % static_cast<unsigned>(spreadMs));
    }
  }
  std::sort(onsets.begin(), onsets.end(), [](const Onset& a, const Onset& b) {
    return a.timeMs != b.timeMs ? a.timeMs < b.timeMs : a.individual < b.individual;
  });
  return onsets;
}

TEST(ChorusStats, EveryVectorWidthGivesTheSameBits) {
  // The widths this processor has must agree to the last bit, on runs that start in odd
  // and even slots of the ring, wrap it, grow it and span several anchors.
  std::vector<TurningWidth> widths{TurningWidth::Pairs};
  if (gProcessorHasAvx2) widths.push_back(TurningWidth::Avx2);
  if (gProcessorHasAvx512) widths.push_back(TurningWidth::Avx512);
  struct Case {
    const char* name;
    int count;
    std::vector<Onset> onsets;
    std::int64_t sampleMs;
  };
  const std::vector<Case> cases{
      {"3 ms to 3 s against 7 ms samples", 5, irregular(5, 60, 3, 3000, 11), 7},
      {"a chorus of 37 near 2 s", 37, irregular(37, 40, 1500, 1000, 5), 100},
      {"one sample an interval or none", 4, irregular(4, 300, 50, 200, 3), 100},
  };
  for (const Case& c : cases) {
    StatsSettings settings = settingsFor(c.count);
    settings.sampleMs = c.sampleMs;
    std::vector<std::vector<OrderSample>> results;
    for (const TurningWidth width : widths) {
      std::vector<OrderSample> samples;
      ChorusStats stats;
      startChorusStats(stats, settings, [&samples](const OrderSample& s) { samples.push_back(s); });
      stats.turning = width;
      for (const Onset& o : c.onsets) addOnset(stats, o.timeMs, o.individual);
      finishChorusStats(stats);
      results.push_back(samples);
    }
    ASSERT_GT(results[0].size(), 100u) << c.name;
    for (std::size_t w = 1; w < widths.size(); ++w) {
      ASSERT_EQ(results[w].size(), results[0].size()) << c.name;
      for (std::size_t k = 0; k < results[0].size(); ++k) {
        const OrderSample &plain = results[0][k], &wide = results[w][k];
        ASSERT_EQ(wide.timeMs, plain.timeMs) << c.name;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(wide.orderParameter),
                  std::bit_cast<std::uint64_t>(plain.orderParameter))
            << c.name << " width " << w << " at " << plain.timeMs;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(wide.r2), std::bit_cast<std::uint64_t>(plain.r2))
            << c.name << " width " << w << " at " << plain.timeMs;
      }
    }
  }
}

// The ways the statistics of one run can be shared among records, as the batch runner's
// threads share them.
enum class Layout {
  PhaseRecord,    // the phase sums on a second record
  SortingApart,   // and the sorting on a third, which hands on the onsets it releases
  TwoLanes,       // the phase sums in two lanes, lane 1 some steps behind
  TwoLanesAhead,  // the same with lane 1 ahead
};

// Lane 1's side of two lanes fed step by step: it takes the steps `lagSteps` late (or
// early, negative) and hands its samples on after each bunch, as its thread would.
struct LanePair {
  ChorusStats lane0, lane1;
  LaneSamples waiting;
  std::vector<LaneSample> filled, handed;
  std::int64_t handedBelow = std::numeric_limits<std::int64_t>::min();
  std::vector<PhaseStep> behind;
  int bunch = 1;
  void handOver() {
    handed.insert(handed.end(), filled.begin(), filled.end());
    filled.clear();
    handedBelow = lane1.firstWaiting;
  }
  void take(bool all) {
    waiting.other.insert(waiting.other.end(), handed.begin(), handed.end());
    handed.clear();
    handOnLaneSamples(lane0, waiting, all ? std::numeric_limits<std::int64_t>::max() : handedBelow);
  }
  void step(const PhaseStep& step, bool lane1First) {
    behind.push_back(step);
    if (lane1First || static_cast<int>(behind.size()) == bunch) {
      for (const PhaseStep& s : behind) addPhaseStep(lane1, s);
      behind.clear();
      handOver();
    }
    addPhaseStep(lane0, step);
    take(false);
  }
  void finish() {
    for (const PhaseStep& s : behind) addPhaseStep(lane1, s);
    behind.clear();
    handOver();
    take(true);
  }
};

TEST(ChorusStats, SharedRecordsGiveTheSameResults) {
  // Shared among records in every layout, the statistics must leave every sample and
  // everything made of onsets and samples as the one record does alone: late and
  // reordered onsets, a burn-in, pairs and local order, a silence that drops samples, and
  // intervals across the lanes' stretches and longer than one.
  struct Case {
    const char* name;
    int count;
    std::vector<Onset> onsets;
    std::int64_t sampleMs, burnInMs, reorderMs;
    bool neighbours;
  };
  std::vector<Onset> silent = irregular(3, 20, 900, 200, 7);
  for (Onset& o : silent) {
    if (o.individual == 2 && o.timeMs > 3000) o.timeMs += 300000;  // longer than the ring
  }
  std::sort(silent.begin(), silent.end(), [](const Onset& a, const Onset& b) {
    return a.timeMs != b.timeMs ? a.timeMs < b.timeMs : a.individual < b.individual;
  });
  std::vector<Onset> swapped = irregular(6, 80, 20, 900, 13);
  for (std::size_t k = 0; k + 1 < swapped.size(); k += 2) std::swap(swapped[k], swapped[k + 1]);
  // And every ninth arrives six onsets later, far behind the reorder window.
  for (std::size_t k = 0; k + 7 < swapped.size(); k += 9) {
    std::rotate(swapped.begin() + static_cast<std::ptrdiff_t>(k),
                swapped.begin() + static_cast<std::ptrdiff_t>(k + 1),
                swapped.begin() + static_cast<std::ptrdiff_t>(k + 7));
  }
  const std::vector<Case> cases{
      {"a chorus of 37 near 2 s", 37, irregular(37, 40, 1500, 1000, 5), 100, 0, 600000, false},
      {"reordered, some late, burn-in", 6, swapped, 7, 4000, 30, true},
      {"reordered, some late, no pairs", 6, swapped, 3, 4000, 30, false},
      {"pairs of 5, 3 ms to 3 s", 5, irregular(5, 60, 3, 3000, 11), 7, 2000, 600000, true},
      {"a silence that drops samples", 3, silent, 1, 0, 600000, false},
      {"intervals of 200 to 1400 samples", 4, irregular(4, 30, 200, 1200, 17), 1, 500, 600000,
       false},
      {"short intervals at every edge of the lanes", 50, irregular(50, 100, 20, 40, 19), 1, 0,
       600000, false},
  };
  const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
  for (const Case& c : cases) {
    StatsSettings settings = settingsFor(c.count);
    settings.sampleMs = c.sampleMs;
    settings.burnInMs = c.burnInMs;
    settings.reorderMs = c.reorderMs;
    if (c.neighbours) {
      settings.neighbours.assign(static_cast<std::size_t>(c.count) + 1, {});
      for (int i = 1; i <= c.count; ++i) {
        for (int j = 1; j <= c.count; ++j) {
          if (j != i) settings.neighbours[static_cast<std::size_t>(i)].push_back(j);
        }
      }
    }
    std::vector<OrderSample> alone;
    ChorusStats one;
    startChorusStats(one, settings, [&alone](const OrderSample& s) { alone.push_back(s); });
    for (const Onset& o : c.onsets) addOnset(one, o.timeMs, o.individual);
    finishChorusStats(one);
    ASSERT_GT(alone.size(), 10u) << c.name;
    for (const Layout layout :
         {Layout::PhaseRecord, Layout::SortingApart, Layout::TwoLanes, Layout::TwoLanesAhead}) {
      const bool lanes = layout == Layout::TwoLanes || layout == Layout::TwoLanesAhead;
      if (lanes && c.neighbours) continue;  // the pairs need every phase in one record
      const std::string name =
          std::string(c.name) + ", layout " + std::to_string(static_cast<int>(layout));
      std::vector<OrderSample> split;
      ChorusStats sorter, booked;
      LanePair pair;
      pair.bunch = 5;
      ChorusStats& phases = pair.lane0;
      startChorusStats(phases, settings, [&split](const OrderSample& s) { split.push_back(s); });
      startChorusStats(booked, settings, {});
      if (lanes) {
        startChorusStats(pair.lane1, settings, {});
        startLanes(pair.lane0, pair.lane1, pair.waiting,
                   [&pair](const LaneSample& s) { pair.filled.push_back(s); });
        const bool ahead = layout == Layout::TwoLanesAhead;
        booked.phaseSink = [&pair, ahead](const PhaseStep& step) { pair.step(step, ahead); };
      } else {
        booked.phaseSink = [&phases](const PhaseStep& step) { addPhaseStep(phases, step); };
      }
      ChorusStats& fed = layout == Layout::SortingApart ? sorter : booked;
      if (layout == Layout::SortingApart) {
        startChorusStats(sorter, settings, {});
        sorter.releaseSink = [&booked](const ChorusStats::Onset& o) { releaseOnset(booked, o); };
      }
      for (const Onset& o : c.onsets) addOnset(fed, o.timeMs, o.individual);
      finishChorusStats(fed);
      if (layout == Layout::SortingApart) booked.lateOnsets = sorter.lateOnsets;
      if (lanes) pair.finish();
      finishPhaseStats(booked, phases);
      ASSERT_EQ(split.size(), alone.size()) << name;
      for (std::size_t k = 0; k < alone.size(); ++k) {
        ASSERT_EQ(split[k].timeMs, alone[k].timeMs) << name;
        ASSERT_EQ(bits(split[k].orderParameter), bits(alone[k].orderParameter)) << name;
        ASSERT_EQ(bits(split[k].r2), bits(alone[k].r2)) << name;
      }
      EXPECT_EQ(booked.lateOnsets, one.lateOnsets) << name;
      EXPECT_EQ(booked.chirps, one.chirps) << name;
      EXPECT_EQ(booked.clusters, one.clusters) << name;
      EXPECT_EQ(medianInterval(booked), medianInterval(one)) << name;
      EXPECT_EQ(booked.intervals.count, one.intervals.count) << name;
      EXPECT_EQ(booked.intervals.sum, one.intervals.sum) << name;
      EXPECT_EQ(topLeader(booked), topLeader(one)) << name;
      EXPECT_EQ(booked.droppedSamples, one.droppedSamples) << name;
      EXPECT_EQ(booked.samples, one.samples) << name;
      EXPECT_EQ(booked.meanSamples, one.meanSamples) << name;
      EXPECT_EQ(bits(booked.r1Sum), bits(one.r1Sum)) << name;
      EXPECT_EQ(bits(booked.r2Sum), bits(one.r2Sum)) << name;
      EXPECT_EQ(bits(booked.lastR1), bits(one.lastR1)) << name;
      EXPECT_EQ(booked.samplesAtLevel, one.samplesAtLevel) << name;
      EXPECT_EQ(booked.groupSamples, one.groupSamples) << name;
      std::int64_t a = -1, b = -1;
      EXPECT_EQ(firstPassage(booked, a), firstPassage(one, b)) << name;
      EXPECT_EQ(a, b) << name;
      EXPECT_EQ(lastEntry(booked, a), lastEntry(one, b)) << name;
      EXPECT_EQ(a, b) << name;
      EXPECT_EQ(booked.longestStretches.size(), one.longestStretches.size()) << name;
      ASSERT_EQ(booked.pairs.size(), one.pairs.size()) << name;
      for (std::size_t k = 0; k < one.pairs.size(); ++k) {
        EXPECT_EQ(bits(booked.pairs[k].cosSum), bits(one.pairs[k].cosSum)) << name;
        EXPECT_EQ(bits(booked.pairs[k].sinSum), bits(one.pairs[k].sinSum)) << name;
      }
      ASSERT_EQ(booked.localOrderSums.size(), one.localOrderSums.size()) << name;
      for (std::size_t k = 0; k < one.localOrderSums.size(); ++k) {
        EXPECT_EQ(bits(booked.localOrderSums[k]), bits(one.localOrderSums[k])) << name;
      }
    }
  }
}

TEST(ChorusStats, TwoGroupsInAntiphaseAreOrderedInR2) {
  // Sixteen individuals in two groups half a period apart, a few ms spread in each.
  std::vector<std::int64_t> offsets;
  for (int i = 0; i < 16; ++i) offsets.push_back((i % 2) * 500 + (i / 2) * 3);
  const Result r = run(periodic(offsets, 1000, 20), settingsFor(16));
  ASSERT_GT(r.stats.meanSamples, 100);
  EXPECT_LE(r.stats.r1Sum / static_cast<double>(r.stats.meanSamples), 0.3);
  EXPECT_GE(r.stats.r2Sum / static_cast<double>(r.stats.meanSamples), 0.9);
  for (const OrderSample& s : r.samples) {
    EXPECT_LE(s.orderParameter, 0.3) << s.timeMs;
    EXPECT_GE(s.r2, 0.9) << s.timeMs;
  }
  EXPECT_EQ(phaseGroups(r.stats), 2);
  std::int64_t syncMs = 0;
  EXPECT_FALSE(firstPassage(r.stats, syncMs));
  // One group, and neither.
  EXPECT_EQ(phaseGroups(run(periodic({0, 3, 6}, 1000, 5), settingsFor(3)).stats), 1);
  EXPECT_EQ(phaseGroups(run(periodic({0, 250, 500, 750}, 1000, 5), settingsFor(4)).stats), 0);
}

TEST(ChorusStats, FirstPassageHoldsWhereTheLastEntryComesLate) {
  // Individual 2 falls into step at 2000, drops out of it at 12000 for one short interval
  // and is back at 13000 to the end: R1 >= 0.9 from 1900 to 12100 and from 12900 on.
  std::vector<Onset> onsets = periodic({0}, 1000, 31);
  for (std::int64_t t : {500, 1500, 12500}) onsets.push_back({t, 2});
  for (std::int64_t t = 2000; t <= 30000; t += 1000) onsets.push_back({t, 2});
  std::sort(onsets.begin(), onsets.end(), [](const Onset& a, const Onset& b) {
    return a.timeMs != b.timeMs ? a.timeMs < b.timeMs : a.individual < b.individual;
  });
  struct Case {
    const char* name;
    std::int64_t holdMs;
    bool reached;
    std::int64_t firstPassageMs;
  };
  const Case cases[] = {{"a mean period", -1, true, 1900},
                        {"just the first stretch", 10200, true, 1900},
                        {"longer than the first stretch", 10300, true, 12900},
                        {"longer than any", 17100, false, 0}};
  for (const Case& c : cases) {
    StatsSettings settings = settingsFor(2);
    settings.syncHoldMs = c.holdMs;
    const Result r = run(onsets, settings);
    std::int64_t syncMs = -1;
    EXPECT_EQ(firstPassage(r.stats, syncMs), c.reached) << c.name;
    if (c.reached) {
      EXPECT_EQ(syncMs, c.firstPassageMs) << c.name;
    }
    ASSERT_TRUE(lastEntry(r.stats, syncMs)) << c.name;
    EXPECT_EQ(syncMs, 12900) << c.name;
    const auto atLevel =
        std::count_if(r.samples.begin(), r.samples.end(),
                      [](const OrderSample& s) { return s.orderParameter >= 0.9; });
    EXPECT_DOUBLE_EQ(fractionAtLevel(r.stats),
                     static_cast<double>(atLevel) / static_cast<double>(r.samples.size()));
    EXPECT_GT(fractionAtLevel(r.stats), 0.9) << c.name;
    EXPECT_LT(fractionAtLevel(r.stats), 1) << c.name;
  }
}

TEST(ChorusStats, BurnInLeavesTheStartOutOfTheMeans) {
  // Antiphase for the first 2 s, in step after: the burn-in leaves only the step.
  std::vector<Onset> onsets = periodic({0}, 1000, 10);
  for (const std::int64_t t : {500, 1500, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000}) {
    onsets.push_back({t, 2});
  }
  std::sort(onsets.begin(), onsets.end(), [](const Onset& a, const Onset& b) {
    return a.timeMs != b.timeMs ? a.timeMs < b.timeMs : a.individual < b.individual;
  });
  StatsSettings settings = settingsFor(2);
  const Result all = run(onsets, settings);
  settings.burnInMs = 2000;
  const Result later = run(onsets, settings);
  EXPECT_EQ(later.stats.samples, all.stats.samples);  // the timeline keeps every sample
  EXPECT_EQ(later.stats.meanSamples, 70);             // 2000 to 8900
  EXPECT_NEAR(later.stats.r1Sum / 70, 1, 1e-12);
  EXPECT_LT(all.stats.r1Sum / static_cast<double>(all.stats.meanSamples), 0.9);
  EXPECT_DOUBLE_EQ(fractionAtLevel(later.stats), 1);
  // Intervals that end before it and clusters that start before it are left out too.
  EXPECT_EQ(later.stats.intervals.count, 16);
  EXPECT_DOUBLE_EQ(meanInterval(later.stats.intervals), 15500.0 / 16);
  EXPECT_EQ(all.stats.intervals.count, 18);
  EXPECT_EQ(later.stats.clusters, 8);  // both together at 2000 to 9000
  settings.burnInMs = 2500;
  EXPECT_EQ(run(onsets, settings).stats.clusters, 7);
}

TEST(ChorusStats, ClustersOfADenseChorusDoNotChain) {
  // A hundred individuals 20 ms apart around a 2 s period: every onset is within the
  // window of the one before, so without a limit the whole run is one cluster.
  std::vector<std::int64_t> offsets;
  for (int i = 0; i < 100; ++i) offsets.push_back(20 * i);
  const int cycles = 20;
  const Result r = run(periodic(offsets, 2000, cycles), settingsFor(100));
  EXPECT_EQ(medianInterval(r.stats), 2000);
  // Half a period is 50 onsets: two clusters a period once the median is known.
  EXPECT_GE(r.stats.clusters, 2 * (cycles - 1));
  EXPECT_LE(r.stats.clusters, 2 * cycles + 1);
  EXPECT_LT(leaderShare(r.stats, topLeader(r.stats)), 0.6);
  // With a window of the gap exactly, every onset is a cluster of its own.
  StatsSettings tight = settingsFor(100);
  tight.windowMs = 20;
  EXPECT_EQ(run(periodic(offsets, 2000, 3), tight).stats.clusters, 0);
}

TEST(ChorusStats, MedianIntervalIsTheLowerMedian) {
  // Individual 1's intervals 100, 300, 200, 400, 400 in turn: medians 100, 100, 200, 200, 300.
  const std::vector<std::int64_t> times{0, 100, 400, 600, 1000, 1400};
  const std::int64_t medianAfter[] = {0, 100, 100, 200, 200, 300};  // by intervals released
  StatsSettings settings = settingsFor(1);
  settings.reorderMs = 0;  // each onset is released when the next arrives
  ChorusStats stats;
  startChorusStats(stats, settings, nullptr);
  for (std::size_t k = 0; k < times.size(); ++k) {
    addOnset(stats, times[k], 1);
    EXPECT_EQ(medianInterval(stats), medianAfter[k == 0 ? 0 : k - 1]) << k;
  }
  finishChorusStats(stats);
  EXPECT_EQ(medianInterval(stats), 300);
}

TEST(ChorusStats, PairsAndLocalOrderOfNeighbours) {
  // Four individuals: 1 and 2 in step, 3 100 ms before them, 4 half a period after; every
  // one the neighbour of every other.
  StatsSettings settings = settingsFor(4);
  settings.neighbours = {{}, {2, 3, 4}, {1, 3, 4}, {1, 2, 4}, {1, 2, 3}};
  const Result r = run(periodic({200, 200, 100, 700}, 1000, 12), settings);
  ASSERT_EQ(r.stats.pairs.size(), 6u);
  struct Expected {
    int a, b;
    double difference;  // a's phase minus b's
  };
  const Expected expected[] = {{1, 2, 0},    {1, 3, -0.1}, {1, 4, 0.5},
                               {2, 3, -0.1}, {2, 4, 0.5},  {3, 4, -0.4}};
  for (std::size_t k = 0; k < 6; ++k) {
    const ChorusStats::PairSums& p = r.stats.pairs[k];
    EXPECT_EQ(p.a, expected[k].a);
    EXPECT_EQ(p.b, expected[k].b);
    EXPECT_NEAR(phaseLocking(r.stats, p), 1, 1e-12) << p.a << "," << p.b;
    EXPECT_NEAR(meanPhaseDifference(r.stats, p), expected[k].difference, 1e-12)
        << p.a << "," << p.b;
  }

  // Two groups in antiphase, each hearing only its own: locally in step, globally not.
  StatsSettings groups = settingsFor(4);
  groups.neighbours = {{}, {2}, {1}, {4}, {3}};
  const Result g = run(periodic({0, 5, 500, 505}, 1000, 12), groups);
  ASSERT_GT(g.stats.meanSamples, 50);
  EXPECT_LT(g.stats.r1Sum / static_cast<double>(g.stats.meanSamples), 0.1);
  for (int i = 1; i <= 4; ++i) EXPECT_GT(localOrder(g.stats, i), 0.99) << i;
  ASSERT_EQ(g.stats.pairs.size(), 2u);

  // Unrelated periods lock weakly; without neighbours nothing is kept.
  std::vector<Onset> loose = periodic({0}, 1000, 40);
  for (int k = 0; k < 60; ++k) loose.push_back({300 + 677 * k, 2});
  std::sort(loose.begin(), loose.end(), [](const Onset& a, const Onset& b) {
    return a.timeMs != b.timeMs ? a.timeMs < b.timeMs : a.individual < b.individual;
  });
  StatsSettings two = settingsFor(2);
  two.neighbours = {{}, {2}, {1}};
  const Result l = run(loose, two);
  EXPECT_LT(phaseLocking(l.stats, l.stats.pairs[0]), 0.2);
  const Result none = run(loose, settingsFor(2));
  EXPECT_TRUE(none.stats.pairs.empty());
  EXPECT_TRUE(none.stats.phasors.empty());
  EXPECT_EQ(none.stats.r1Sum, l.stats.r1Sum);  // the rest is the same
}

}  // namespace
}  // namespace zirp
