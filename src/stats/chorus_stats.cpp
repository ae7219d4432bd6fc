// The chorus statistics. Each released onset (in time order) closes its individual's
// interval since the onset before: that interval adds to the period moments and gives the
// individual's phase at every sample time inside it. A sample is complete, and handed on,
// once every individual has given its phase there; samples complete oldest first, since
// an individual that has an onset after a later sample has one after an earlier sample too.
#include "stats/chorus_stats.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <numbers>

namespace zirp {

namespace {

bool later(const ChorusStats::Onset& a, const ChorusStats::Onset& b) {
  return a.timeMs != b.timeMs ? a.timeMs > b.timeMs : a.individual > b.individual;
}

// The number of the first sample at or after t: the smallest n with n * step >= t, for
// negative t too.
std::int64_t sampleAtOrAfter(std::int64_t t, std::int64_t step) {
  std::int64_t q = t / step;
  if (q * step < t) ++q;
  return q;
}

void handOn(ChorusStats& stats, std::int64_t timeMs, double order) {
  ++stats.samples;
  stats.orderSum += order;
  stats.lastOrder = order;
  if (order >= stats.settings.syncLevel) {
    if (!stats.aboveLevel) stats.aboveSinceMs = timeMs;
    stats.aboveLevel = true;
  } else {
    stats.aboveLevel = false;
  }
  if (stats.sampleSink) stats.sampleSink(OrderSample{timeMs, order});
}

using Pair = double __attribute__((vector_size(16)));

Pair loadPair(const std::array<double, 2>& p) {
  Pair v;
  std::memcpy(&v, p.data(), sizeof v);
  return v;
}

void storePair(std::array<double, 2>& p, Pair v) {
  std::memcpy(p.data(), &v, sizeof v);
}

std::array<double, 2>& waitingAt(ChorusStats& stats, std::int64_t sample) {
  return stats.waitingSums[static_cast<std::size_t>(sample) & (stats.waitingSums.size() - 1)];
}

void handOnComplete(ChorusStats& stats) {
  const int count = stats.settings.individualCount;
  if (stats.seenIndividuals < count) return;
  // Complete: before the earliest of the individuals' last onsets.
  const std::int64_t completeBelow = stats.individuals[stats.lastFirst].nextSample;
  for (; stats.firstWaiting < std::min(completeBelow, stats.nextSample); ++stats.firstWaiting) {
    const std::array<double, 2>& sums = waitingAt(stats, stats.firstWaiting);
    handOn(stats, stats.firstWaiting * stats.settings.sampleMs,
           std::hypot(sums[0], sums[1]) / count);
  }
}

void growRing(ChorusStats& stats) {
  std::vector<std::array<double, 2>> sums(std::max<std::size_t>(64, 2 * stats.waitingSums.size()));
  sums.swap(stats.waitingSums);
  for (std::int64_t n = stats.firstWaiting; n < stats.nextSample; ++n) {
    waitingAt(stats, n) = sums[static_cast<std::size_t>(n) & (sums.size() - 1)];
  }
}

// Makes samples wait up to (not including) number `until`.
void extendWaiting(ChorusStats& stats, std::int64_t until) {
  for (; stats.nextSample < until; ++stats.nextSample) {
    if (waitingSamples(stats) == kMaxWaitingSamples) {
      ++stats.firstWaiting;
      ++stats.droppedSamples;
    }
    if (waitingSamples(stats) == stats.waitingSums.size()) growRing(stats);
    waitingAt(stats, stats.nextSample) = {0, 0};
  }
}

// Moves `individual` to the end of the order of last onsets.
void moveToLast(ChorusStats& stats, int individual, bool listed) {
  if (listed) {
    if (stats.lastLast == individual) return;
    const std::int32_t before = stats.lastPrevious[individual], after = stats.lastNext[individual];
    if (before != 0) {
      stats.lastNext[before] = after;
    } else {
      stats.lastFirst = after;
    }
    stats.lastPrevious[after] = before;
  }
  stats.lastPrevious[individual] = stats.lastLast;
  stats.lastNext[individual] = 0;
  if (stats.lastLast != 0) {
    stats.lastNext[stats.lastLast] = individual;
  } else {
    stats.lastFirst = individual;
  }
  stats.lastLast = individual;
}

// cos and sin of an angle: below 0.5 rad (the usual step from sample to sample) by their
// series up to the 12th and 11th powers, whose first terms left out are below 1e-15 of the
// result there, evaluated in pairs of terms so that the products do not wait on each
// other (Estrin's scheme); the library beyond.
void cosSin(double angle, double& c, double& s) {
  if (std::abs(angle) < 0.5) {
    const double x = angle * angle, x2 = x * x, x4 = x2 * x2;
    c = (1 - x * (1.0 / 2)) + x2 * (1.0 / 24 - x * (1.0 / 720)) +
        x4 * ((1.0 / 40320 - x * (1.0 / 3628800)) + x2 * (1.0 / 479001600));
    s = angle * ((1 - x * (1.0 / 6)) + x2 * (1.0 / 120 - x * (1.0 / 5040)) +
                 x4 * ((1.0 / 362880 - x * (1.0 / 39916800)) + x2 * (1.0 / 6227020800)));
  } else {
    c = std::cos(angle);
    s = std::sin(angle);
  }
}

// Adds z = (cos, sin) of 2 pi phase at `count` consecutive samples of the ring, z turning
// by one fixed rotation from one sample to the next, and returns z of the sample after
// them. Two chains, each of every second sample and turning by two steps, so that each
// waits on half as many products.
Pair addTurning(std::array<double, 2>* sums, std::size_t count, Pair z, Pair turn) {
  // v turned by (c, s) is (v0 c - v1 s, v1 c + v0 s) = v * (c, c) + (v1, v0) * (-s, s).
  struct Rotation {
    Pair cosines, sines;
  };
  const auto rotation = [](Pair by) {
    return Rotation{__builtin_shufflevector(by, by, 0, 0),
                    __builtin_shufflevector(by, by, 1, 1) * Pair{-1, 1}};
  };
  const auto rotate = [](Pair v, const Rotation& r) {
    return v * r.cosines + __builtin_shufflevector(v, v, 1, 0) * r.sines;
  };
  const auto add = [sums](std::size_t k, Pair v) { storePair(sums[k], loadPair(sums[k]) + v); };
  const Rotation once = rotation(turn);
  const Rotation twice = rotation(rotate(turn, once));
  Pair even = z, odd = rotate(z, once);
  std::size_t k = 0;
  for (; k + 1 < count; k += 2) {
    add(k, even);
    add(k + 1, odd);
    even = rotate(even, twice);
    odd = rotate(odd, twice);
  }
  if (k == count) return even;
  add(k, even);
  return odd;
}

// Adds the phases of one individual's interval [fromMs, toMs), whose samples are numbers
// `first` up to (not including) `end`, at every one of them that waits. The phase grows by
// the same step from sample to sample, so e^(2 pi i phase) turns by one fixed rotation;
// it is computed afresh every kAnchorSteps so that rounding cannot build up.
void samplePhases(ChorusStats& stats, IndividualStats& one, std::int64_t fromMs, std::int64_t toMs,
                  std::int64_t first, std::int64_t end) {
  constexpr std::int64_t kAnchorSteps = 64;
  extendWaiting(stats, end);
  first = std::max(first, stats.firstWaiting);
  if (first >= end) return;
  const std::int64_t sampleMs = stats.settings.sampleMs;
  // One division for both angles: a full turn over the interval.
  const double turnPerMs = 2 * std::numbers::pi / static_cast<double>(toMs - fromMs);
  if (one.turnSpanMs != toMs - fromMs) {
    one.turnSpanMs = toMs - fromMs;
    cosSin(turnPerMs * static_cast<double>(sampleMs), one.turnCos, one.turnSin);
  }
  const Pair turn{one.turnCos, one.turnSin};
  const auto capacity = static_cast<std::int64_t>(stats.waitingSums.size());
  for (std::int64_t anchor = first; anchor < end; anchor += kAnchorSteps) {
    double c = 0, s = 0;
    cosSin(turnPerMs * static_cast<double>(anchor * sampleMs - fromMs), c, s);
    Pair z{c, s};
    // The samples of this stretch lie in the ring in at most two runs.
    const std::int64_t stop = std::min(end, anchor + kAnchorSteps);
    for (std::int64_t n = anchor; n < stop;) {
      const std::int64_t slot = n & (capacity - 1);
      const std::int64_t run = std::min(stop - n, capacity - slot);
      z = addTurning(stats.waitingSums.data() + slot, static_cast<std::size_t>(run), z, turn);
      n += run;
    }
  }
}

void countInCluster(ChorusStats& stats, std::int64_t timeMs, int individual) {
  const bool joins =
      stats.clusterSize > 0 && timeMs - stats.previousOnsetMs < stats.settings.windowMs;
  if (joins) {
    if (stats.clusterSize == 1) {
      ++stats.clusters;
      ++stats.individuals[stats.clusterFirst].leads;
      ++stats.individuals[stats.clusterFirst].chirpsInClusters;
    }
    ++stats.individuals[individual].chirpsInClusters;
    ++stats.clusterSize;
  } else {
    stats.clusterFirst = individual;
    stats.clusterSize = 1;
  }
  stats.previousOnsetMs = timeMs;
}

void release(ChorusStats& stats, const ChorusStats::Onset& onset) {
  stats.released = true;
  stats.lastReleased = onset;
  ++stats.chirps;
  IndividualStats& one = stats.individuals[onset.individual];
  ++one.chirps;
  countInCluster(stats, onset.timeMs, onset.individual);

  const bool listed = one.seen;
  const std::int64_t previousNext = one.nextSample;
  if (stats.settings.samplesFromOnsets) {
    one.nextSample = sampleAtOrAfter(onset.timeMs, stats.settings.sampleMs);
  }
  if (one.seen) {
    const std::int64_t interval = onset.timeMs - one.lastOnsetMs;
    addInterval(one.intervals, interval);
    addInterval(stats.intervals, interval);
    if (stats.settings.samplesFromOnsets) {
      samplePhases(stats, one, one.lastOnsetMs, onset.timeMs, previousNext, one.nextSample);
    }
  } else {
    one.seen = true;
    ++stats.seenIndividuals;
    if (stats.settings.samplesFromOnsets) {
      // Before this onset the individual has no phase: no earlier sample is in the span.
      if (stats.seenIndividuals == 1) stats.firstWaiting = stats.nextSample = one.nextSample;
      stats.firstWaiting = std::max(stats.firstWaiting, one.nextSample);
      stats.nextSample = std::max(stats.nextSample, stats.firstWaiting);
    }
  }
  one.lastOnsetMs = onset.timeMs;
  if (stats.settings.samplesFromOnsets) {
    moveToLast(stats, onset.individual, listed);
    handOnComplete(stats);
  }
}

void releaseFirst(ChorusStats& stats) {
  const ChorusStats::Onset onset = stats.pending.front();
  stats.pending.pop_front();
  release(stats, onset);
}

}  // namespace

void addInterval(IntervalMoments& moments, std::int64_t intervalMs) {
  ++moments.count;
  moments.sum += intervalMs;
  moments.squares += static_cast<WideInteger>(intervalMs) * intervalMs;
}

double meanInterval(const IntervalMoments& moments) {
  assert(moments.count >= 1);
  return static_cast<double>(moments.sum) / static_cast<double>(moments.count);
}

double standardDeviation(const IntervalMoments& moments) {
  assert(moments.count >= 2);
  // n (n - 1) variance = n sum(x^2) - (sum x)^2, exact in 128 bits for any run that ends.
  const WideInteger n = moments.count;
  const WideInteger scaled =
      n * moments.squares - static_cast<WideInteger>(moments.sum) * moments.sum;
  return std::sqrt(static_cast<double>(scaled) / static_cast<double>(n * (n - 1)));
}

void startChorusStats(ChorusStats& stats, const StatsSettings& settings, OrderSampleSink sink) {
  assert(settings.individualCount >= 1 && settings.sampleMs >= 1 && settings.windowMs >= 0);
  stats = ChorusStats{};
  stats.settings = settings;
  stats.sampleSink = std::move(sink);
  stats.individuals.assign(static_cast<std::size_t>(settings.individualCount) + 1, {});
  stats.lastPrevious.assign(stats.individuals.size(), 0);
  stats.lastNext.assign(stats.individuals.size(), 0);
}

void addOnset(ChorusStats& stats, std::int64_t timeMs, int individual) {
  assert(individual >= 1 && individual <= stats.settings.individualCount);
  const ChorusStats::Onset onset{timeMs, individual};
  if (stats.released && later(stats.lastReleased, onset)) {
    ++stats.lateOnsets;
    return;
  }
  if (stats.pending.empty() || !later(stats.pending.back(), onset)) {
    stats.pending.push_back(onset);
  } else {
    stats.pending.insert(std::upper_bound(stats.pending.begin(), stats.pending.end(), onset,
                                          [](const ChorusStats::Onset& a,
                                             const ChorusStats::Onset& b) { return later(b, a); }),
                         onset);
  }
  stats.latestSeenMs = stats.anyOnset ? std::max(stats.latestSeenMs, timeMs) : timeMs;
  stats.anyOnset = true;
  while (!stats.pending.empty() &&
         stats.pending.front().timeMs < stats.latestSeenMs - stats.settings.reorderMs) {
    releaseFirst(stats);
  }
}

void addPhaseSample(ChorusStats& stats, std::int64_t timeMs, std::span<const double> phases) {
  handOn(stats, timeMs, orderParameter(phases));
}

void finishChorusStats(ChorusStats& stats) {
  while (!stats.pending.empty()) releaseFirst(stats);
  stats.firstWaiting = stats.nextSample;
}

double leaderShare(const ChorusStats& stats, int individual) {
  if (stats.clusters == 0) return 0;
  return static_cast<double>(stats.individuals[individual].leads) /
         static_cast<double>(stats.clusters);
}

int topLeader(const ChorusStats& stats) {
  if (stats.clusters == 0) return 0;
  int best = 1;
  for (int i = 2; i <= stats.settings.individualCount; ++i) {
    if (stats.individuals[i].leads > stats.individuals[best].leads) best = i;
  }
  return best;
}

bool timeToSynchrony(const ChorusStats& stats, std::int64_t& timeMs) {
  timeMs = stats.aboveSinceMs;
  return stats.samples > 0 && stats.aboveLevel;
}

}  // namespace zirp
