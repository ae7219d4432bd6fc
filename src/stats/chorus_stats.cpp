// The chorus statistics. Each released onset (in time order) closes its individual's
// interval since the onset before: that interval adds to the period moments and gives the
// individual's phase at every sample time inside it. A sample is complete, and handed on,
// once every individual has given its phase there; samples complete oldest first, since
// an individual that has an onset after a later sample has one after an earlier sample too.
#include "stats/chorus_stats.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <numbers>

#include "platform/cpu_features.hpp"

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

// Ends the current stretch at the level, keeping it when it is longer than all before.
void closeStretch(ChorusStats& stats) {
  if (!stats.atLevel) return;
  stats.atLevel = false;
  const ChorusStats::Stretch& s = stats.stretch;
  if (stats.longestStretches.empty() ||
      s.lastMs - s.firstMs >
          stats.longestStretches.back().lastMs - stats.longestStretches.back().firstMs) {
    stats.longestStretches.push_back(s);
  }
}

void handOn(ChorusStats& stats, std::int64_t timeMs, double r1, double r2) {
  const double level = stats.settings.syncLevel;
  ++stats.samples;
  stats.lastR1 = r1;
  stats.lastR2 = r2;
  if (timeMs >= stats.settings.burnInMs) {
    ++stats.meanSamples;
    stats.r1Sum += r1;
    stats.r2Sum += r2;
    stats.samplesAtLevel += r1 >= level ? 1 : 0;
    ++stats.groupSamples[static_cast<std::size_t>(phaseGroupsOf(r1, r2, level))];
  }
  if (r1 >= level) {
    if (!stats.atLevel) stats.stretch.firstMs = timeMs;
    stats.stretch.lastMs = timeMs;
    stats.atLevel = true;
  } else {
    closeStretch(stats);
  }
  if (stats.sampleSink) stats.sampleSink(OrderSample{timeMs, r1, r2});
}

using Pair = double __attribute__((vector_size(16)));

Pair pairAt(const WaitingSums& v, std::size_t from) {
  Pair p;
  std::memcpy(&p, v.data() + from, sizeof p);
  return p;
}

// A rotation by the angle of (c, s): v turned is (v0 c - v1 s, v1 c + v0 s) = v * (c, c) +
// (v1, v0) * (-s, s). Every width below turns by these same products and sums, so that
// each gives the same bits.
struct PairRotation {
  Pair cosines, sines;
};
PairRotation pairRotation(Pair by) {
  return PairRotation{__builtin_shufflevector(by, by, 0, 0),
                      __builtin_shufflevector(by, by, 1, 1) * Pair{-1, 1}};
}
Pair rotate(Pair v, const PairRotation& r) {
  return v * r.cosines + __builtin_shufflevector(v, v, 1, 0) * r.sines;
}

WaitingSums& waitingAt(ChorusStats& stats, std::int64_t sample) {
  return stats.waitingSums[static_cast<std::size_t>(sample) & (stats.waitingSums.size() - 1)];
}

std::array<double, 2>* phasorsAt(ChorusStats& stats, std::int64_t sample) {
  const auto slot = static_cast<std::size_t>(sample) & (stats.waitingSums.size() - 1);
  return stats.phasors.data() + slot * static_cast<std::size_t>(stats.settings.individualCount);
}

// One complete sample's phases into the pairs' and the local order's sums.
void addPairSamples(ChorusStats& stats, std::int64_t sample) {
  const std::array<double, 2>* const first = phasorsAt(stats, sample);
  const auto z = [first](std::int32_t i) { return first[i - 1]; };
  for (ChorusStats::PairSums& p : stats.pairs) {
    // z_a times the conjugate of z_b.
    const std::array<double, 2> a = z(p.a), b = z(p.b);
    p.cosSum += a[0] * b[0] + a[1] * b[1];
    p.sinSum += a[1] * b[0] - a[0] * b[1];
  }
  const auto& neighbours = stats.settings.neighbours;
  for (int i = 1; i <= stats.settings.individualCount; ++i) {
    double c = z(i)[0], s = z(i)[1];
    for (const std::int32_t j : neighbours[static_cast<std::size_t>(i)]) {
      c += z(j)[0];
      s += z(j)[1];
    }
    const double members =
        1.0 + static_cast<double>(neighbours[static_cast<std::size_t>(i)].size());
    stats.localOrderSums[static_cast<std::size_t>(i)] += std::sqrt(c * c + s * s) / members;
  }
}

// kLanes: the record may be one of two lanes (a copy of its own, so that the one record's
// release tests nothing for lanes).
template <bool kLanes = false>
[[gnu::always_inline]] inline void handOnComplete(ChorusStats& stats, std::int64_t completeBelow) {
  const int count = stats.settings.individualCount;
  for (; stats.firstWaiting < std::min(completeBelow, stats.nextSample); ++stats.firstWaiting) {
    const WaitingSums& sums = waitingAt(stats, stats.firstWaiting);
    if (!stats.settings.neighbours.empty() &&
        stats.firstWaiting * stats.settings.sampleMs >= stats.settings.burnInMs) {
      addPairSamples(stats, stats.firstWaiting);
    }
    const bool inLane = kLanes && stats.phaseLane >= 0;
    if (inLane && laneOf(stats.firstWaiting) != stats.phaseLane) continue;
    // The sums are at most `count` in size: no need for hypot's care against overflow.
    const double r1 = std::sqrt(sums[0] * sums[0] + sums[1] * sums[1]) / count;
    const double r2 = std::sqrt(sums[2] * sums[2] + sums[3] * sums[3]) / count;
    if (inLane) {
      stats.laneSink(LaneSample{stats.firstWaiting, r1, r2});
    } else {
      handOn(stats, stats.firstWaiting * stats.settings.sampleMs, r1, r2);
    }
  }
}

void growRing(ChorusStats& stats) {
  WaitingRing sums(std::max<std::size_t>(64, 2 * stats.waitingSums.size()));
  sums.swap(stats.waitingSums);
  const std::size_t oldCapacity = sums.size();
  for (std::int64_t n = stats.firstWaiting; n < stats.nextSample; ++n) {
    waitingAt(stats, n) = sums[static_cast<std::size_t>(n) & (oldCapacity - 1)];
  }
  if (stats.settings.neighbours.empty()) return;
  const auto count = static_cast<std::size_t>(stats.settings.individualCount);
  std::vector<std::array<double, 2>> phasors(stats.waitingSums.size() * count);
  phasors.swap(stats.phasors);
  for (std::int64_t n = stats.firstWaiting; n < stats.nextSample; ++n) {
    const std::size_t from = (static_cast<std::size_t>(n) & (oldCapacity - 1)) * count;
    std::copy(phasors.begin() + static_cast<std::ptrdiff_t>(from),
              phasors.begin() + static_cast<std::ptrdiff_t>(from + count), phasorsAt(stats, n));
  }
}

void clearWaiting(ChorusStats& stats, std::int64_t sample);

// Makes samples wait up to (not including) number `until`.
[[gnu::always_inline]] inline void extendWaiting(ChorusStats& stats, std::int64_t until) {
  for (; stats.nextSample < until; ++stats.nextSample) {
    if (waitingSamples(stats) == kMaxWaitingSamples) {
      ++stats.firstWaiting;
      ++stats.droppedSamples;
    }
    if (waitingSamples(stats) == stats.waitingSums.size()) growRing(stats);
    clearWaiting(stats, stats.nextSample);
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
[[gnu::always_inline]] inline void cosSin(double angle, double& c, double& s) {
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

// Adds z = e^(2 pi i phase) and z^2, as (cos, sin, cos 2a, sin 2a), at `count` (>= 1)
// consecutive samples of the ring, z turning by (turnCos, turnSin) from one sample to the
// next (z^2 by its square), and leaves in z the value for the sample after them. Each in
// two chains, of every second sample and turning by two steps, so that the products do not
// all wait on each other.
void addTurning(WaitingSums* sums, std::size_t count, WaitingSums& z, double turnCos,
                double turnSin) {
  const Pair turn1{turnCos, turnSin};
  const Pair turn2{turnCos * turnCos - turnSin * turnSin, 2 * turnCos * turnSin};
  const PairRotation once1 = pairRotation(turn1), once2 = pairRotation(turn2);
  const PairRotation twice1 = pairRotation(rotate(turn1, once1));
  const PairRotation twice2 = pairRotation(rotate(turn2, once2));
  Pair even1 = pairAt(z, 0), odd1 = rotate(even1, once1);
  Pair even2 = pairAt(z, 2), odd2 = rotate(even2, once2);
  const auto add = [sums](std::size_t k, Pair v1, Pair v2) {
    Pair v[2];
    std::memcpy(v, sums[k].data(), sizeof v);
    v[0] += v1;
    v[1] += v2;
    std::memcpy(sums[k].data(), v, sizeof v);
  };
  std::size_t k = 0;
  for (; k + 1 < count; k += 2) {
    add(k, even1, even2);
    add(k + 1, odd1, odd2);
    even1 = rotate(even1, twice1);
    odd1 = rotate(odd1, twice1);
    even2 = rotate(even2, twice2);
    odd2 = rotate(odd2, twice2);
  }
  if (k < count) {
    add(k, even1, even2);
    even1 = odd1;
    even2 = odd2;
  }
  std::memcpy(z.data(), &even1, sizeof even1);
  std::memcpy(z.data() + 2, &even2, sizeof even2);
}

// The same with both angles in one vector of four, where the processor has AVX2, and with
// both chains in one vector of eight, where it has AVX-512: a sample costs one rotation as
// for R1 alone, or half of one (build/release/zirp_bench --benchmark_filter=ChorusStats).
// Such vectors pass only between procedures of the same target (clang refuses them across
// a call without it), and the turns come in as two doubles, the start as four in memory.
#pragma GCC diagnostic ignored "-Wpsabi"
using Quad = double __attribute__((vector_size(32)));
using Oct = double __attribute__((vector_size(64)));

[[gnu::target("avx2")]] void addTurningWide(WaitingSums* sums, std::size_t count, WaitingSums& z,
                                            double turnCos, double turnSin) {
  const Quad turn{turnCos, turnSin, turnCos * turnCos - turnSin * turnSin, 2 * turnCos * turnSin};
  // One by one: z was just written so, and a wide load of narrow stores in flight waits.
  Quad even{z[0], z[1], z[2], z[3]};
  const Quad signs{-1, 1, -1, 1};
  const Quad onceCos = __builtin_shufflevector(turn, turn, 0, 0, 2, 2);
  const Quad onceSin = __builtin_shufflevector(turn, turn, 1, 1, 3, 3) * signs;
  const Quad twoTurns = turn * onceCos + __builtin_shufflevector(turn, turn, 1, 0, 3, 2) * onceSin;
  const Quad twiceCos = __builtin_shufflevector(twoTurns, twoTurns, 0, 0, 2, 2);
  const Quad twiceSin = __builtin_shufflevector(twoTurns, twoTurns, 1, 1, 3, 3) * signs;
  Quad odd = even * onceCos + __builtin_shufflevector(even, even, 1, 0, 3, 2) * onceSin;
  Quad sum;
  std::size_t k = 0;
  for (; k + 1 < count; k += 2) {
    std::memcpy(&sum, sums[k].data(), sizeof sum);
    sum += even;
    std::memcpy(sums[k].data(), &sum, sizeof sum);
    std::memcpy(&sum, sums[k + 1].data(), sizeof sum);
    sum += odd;
    std::memcpy(sums[k + 1].data(), &sum, sizeof sum);
    even = even * twiceCos + __builtin_shufflevector(even, even, 1, 0, 3, 2) * twiceSin;
    odd = odd * twiceCos + __builtin_shufflevector(odd, odd, 1, 0, 3, 2) * twiceSin;
  }
  if (k < count) {
    std::memcpy(&sum, sums[k].data(), sizeof sum);
    sum += even;
    std::memcpy(sums[k].data(), &sum, sizeof sum);
    even = odd;
  }
  std::memcpy(z.data(), &even, sizeof even);
}

[[gnu::target("avx512f")]] void addPairAt(WaitingSums* pair, Oct values) {
  Oct sum;
  std::memcpy(&sum, static_cast<const void*>(pair), sizeof sum);
  sum += values;
  std::memcpy(static_cast<void*>(pair), &sum, sizeof sum);
}

// Both chains side by side: `both` holds the values of samples k and k + 1, whichever
// chain each is on. The ring is read and written only in pairs of samples from an even
// slot, a lone sample with +0 beside it, so that an onset reads its sums as wide as the
// onset before wrote them: a load that spans stores still in flight waits for them.
[[gnu::target("avx512f")]] void addTurningWidest(WaitingSums* sums, std::size_t count,
                                                 WaitingSums& z, double turnCos, double turnSin,
                                                 bool oddSlot) {
  const Quad turn{turnCos, turnSin, turnCos * turnCos - turnSin * turnSin, 2 * turnCos * turnSin};
  // One by one: z was just written so, and a wide load of narrow stores in flight waits.
  const Quad even{z[0], z[1], z[2], z[3]};
  const Quad onceCos = __builtin_shufflevector(turn, turn, 0, 0, 2, 2);
  const Quad onceSin = __builtin_shufflevector(turn, turn, 1, 1, 3, 3) * Quad{-1, 1, -1, 1};
  const Quad twoTurns = turn * onceCos + __builtin_shufflevector(turn, turn, 1, 0, 3, 2) * onceSin;
  const Quad odd = even * onceCos + __builtin_shufflevector(even, even, 1, 0, 3, 2) * onceSin;
  const Quad cos4 = __builtin_shufflevector(twoTurns, twoTurns, 0, 0, 2, 2);
  const Quad sin4 = __builtin_shufflevector(twoTurns, twoTurns, 1, 1, 3, 3) * Quad{-1, 1, -1, 1};
  const Oct twiceCos = __builtin_shufflevector(cos4, cos4, 0, 1, 2, 3, 0, 1, 2, 3);
  const Oct twiceSin = __builtin_shufflevector(sin4, sin4, 0, 1, 2, 3, 0, 1, 2, 3);
  const Quad none{0, 0, 0, 0};
  Oct both = __builtin_shufflevector(even, odd, 0, 1, 2, 3, 4, 5, 6, 7);
  std::size_t k = 0;
  if (oddSlot) {
    addPairAt(sums - 1, __builtin_shufflevector(none, even, 0, 1, 2, 3, 4, 5, 6, 7));
    const Quad next = even * cos4 + __builtin_shufflevector(even, even, 1, 0, 3, 2) * sin4;
    both = __builtin_shufflevector(odd, next, 0, 1, 2, 3, 4, 5, 6, 7);
    k = 1;
  }
  for (; k + 1 < count; k += 2) {
    addPairAt(sums + k, both);
    both = both * twiceCos + __builtin_shufflevector(both, both, 1, 0, 3, 2, 5, 4, 7, 6) * twiceSin;
  }
  Quad next = __builtin_shufflevector(both, both, 0, 1, 2, 3);
  if (k < count) {
    addPairAt(sums + k, __builtin_shufflevector(next, none, 0, 1, 2, 3, 4, 5, 6, 7));
    next = __builtin_shufflevector(both, both, 4, 5, 6, 7);
  }
  std::memcpy(z.data(), &next, sizeof next);
}

// A new waiting sample's sums set to 0, as wide as the widest turning reads them.
[[gnu::target("avx512f")]] void clearWidest(WaitingSums* pair, bool oddSlot) {
  Oct sum;
  std::memcpy(&sum, static_cast<const void*>(pair), sizeof sum);
  const Quad none{0, 0, 0, 0};
  const Quad low = __builtin_shufflevector(sum, sum, 0, 1, 2, 3);
  const Quad high = __builtin_shufflevector(sum, sum, 4, 5, 6, 7);
  sum = oddSlot ? __builtin_shufflevector(low, none, 0, 1, 2, 3, 4, 5, 6, 7)
                : __builtin_shufflevector(none, high, 0, 1, 2, 3, 4, 5, 6, 7);
  std::memcpy(static_cast<void*>(pair), &sum, sizeof sum);
}

[[gnu::always_inline]] inline void addTurningAs(TurningWidth width, WaitingSums* sums,
                                                std::size_t count, WaitingSums& z,
                                                const IndividualStats& one, bool oddSlot) {
  switch (width) {
    case TurningWidth::Avx512:
      addTurningWidest(sums, count, z, one.turnCos, one.turnSin, oddSlot);
      return;
    case TurningWidth::Avx2:
      addTurningWide(sums, count, z, one.turnCos, one.turnSin);
      return;
    case TurningWidth::Pairs:
      addTurning(sums, count, z, one.turnCos, one.turnSin);
      return;
  }
}

void clearWaiting(ChorusStats& stats, std::int64_t sample) {
  if (stats.turning == TurningWidth::Avx512) {
    const auto slot = static_cast<std::size_t>(sample) & (stats.waitingSums.size() - 1);
    clearWidest(stats.waitingSums.data() + (slot & ~std::size_t{1}), slot % 2 != 0);
  } else {
    waitingAt(stats, sample) = {0, 0, 0, 0};
  }
}

// (c, s) with its square (c^2 - s^2, 2 c s): the angle and twice the angle.
WaitingSums withDouble(double c, double s) {
  return {c, s, c * c - s * s, 2 * c * s};
}

// The turns of an interval of spanMs: one step of sampleMs, and two.
void startTurn(IndividualStats& one, std::int64_t spanMs, std::int64_t sampleMs) {
  one.turnSpanMs = spanMs;
  // One division for every angle of the interval: a full turn over it.
  one.turnPerMs = 2 * std::numbers::pi / static_cast<double>(spanMs);
  cosSin(one.turnPerMs * static_cast<double>(sampleMs), one.turnCos, one.turnSin);
}

// Adds the phases of one individual's interval [fromMs, toMs), whose samples are numbers
// `first` up to (not including) `end`, at every one of them that waits. The phase grows by
// the same step from sample to sample, so e^(2 pi i phase) turns by one fixed rotation;
// it is computed afresh every kAnchorSteps so that rounding cannot build up. A lane skips
// the intervals that lie wholly in the other lane's stretches (kLanes as above).
template <bool kLanes = false>
[[gnu::always_inline]] inline void samplePhases(ChorusStats& stats, IndividualStats& one,
                                                std::int64_t fromMs, std::int64_t toMs,
                                                std::int64_t first, std::int64_t end) {
  constexpr std::int64_t kAnchorSteps = 64;
  extendWaiting(stats, end);
  first = std::max(first, stats.firstWaiting);
  if (first >= end) return;
  const std::int64_t sampleMs = stats.settings.sampleMs;
  if (!stats.settings.neighbours.empty()) {
    // Each phase on its own, the plain way: only the pairs and the local order pay.
    const auto individual = static_cast<std::size_t>(&one - stats.individuals.data());
    for (std::int64_t n = first; n < end; ++n) {
      const double angle = 2 * std::numbers::pi * phaseBetween(fromMs, toMs, n * sampleMs);
      phasorsAt(stats, n)[individual - 1] = {std::cos(angle), std::sin(angle)};
    }
  }
  if (kLanes && stats.phaseLane >= 0 && end - first < kLaneSamples &&
      laneOf(first) != stats.phaseLane && laneOf(end - 1) != stats.phaseLane) {
    return;  // the other lane's interval
  }
  if (one.turnSpanMs != toMs - fromMs) startTurn(one, toMs - fromMs, sampleMs);
  const auto capacity = static_cast<std::int64_t>(stats.waitingSums.size());
  for (std::int64_t anchor = first; anchor < end; anchor += kAnchorSteps) {
    double c = 0, s = 0;
    cosSin(one.turnPerMs * static_cast<double>(anchor * sampleMs - fromMs), c, s);
    WaitingSums z = withDouble(c, s);
    // The samples of this stretch lie in the ring in at most two runs.
    const std::int64_t stop = std::min(end, anchor + kAnchorSteps);
    for (std::int64_t n = anchor; n < stop;) {
      const std::int64_t slot = n & (capacity - 1);
      const std::int64_t run = std::min(stop - n, capacity - slot);
      addTurningAs(stats.turning, stats.waitingSums.data() + slot, static_cast<std::size_t>(run), z,
                   one, slot % 2 != 0);
      n += run;
    }
  }
}

// A cluster ends at a gap of the window or where it would span more than half the median
// period, so that a dense chorus cannot chain into one cluster for the whole run.
void countInCluster(ChorusStats& stats, std::int64_t timeMs, int individual) {
  const std::int64_t median = medianInterval(stats);
  const bool joins = stats.clusterSize > 0 &&
                     timeMs - stats.previousOnsetMs < stats.settings.windowMs &&
                     (median == 0 || 2 * (timeMs - stats.clusterStartMs) <= median);
  if (joins) {
    if (stats.clusterStartMs >= stats.settings.burnInMs) {
      if (stats.clusterSize == 1) {
        ++stats.clusters;
        ++stats.individuals[stats.clusterFirst].leads;
        ++stats.individuals[stats.clusterFirst].chirpsInClusters;
      }
      ++stats.individuals[individual].chirpsInClusters;
    }
    ++stats.clusterSize;
  } else {
    stats.clusterFirst = individual;
    stats.clusterStartMs = timeMs;
    stats.clusterSize = 1;
  }
  stats.previousOnsetMs = timeMs;
}

std::int64_t countOf(const ChorusStats& stats, std::int64_t valueMs) {
  if (valueMs < kDirectMedianMs) {
    const auto k = static_cast<std::size_t>(valueMs);
    return k < stats.shortCounts.size() ? stats.shortCounts[k] : 0;
  }
  const auto at = stats.longCounts.find(valueMs);
  return at == stats.longCounts.end() ? 0 : at->second;
}

// The next value counted above or below `valueMs`; there must be one.
std::int64_t countedAbove(const ChorusStats& stats, std::int64_t valueMs) {
  for (auto k = static_cast<std::size_t>(valueMs + 1); k < stats.shortCounts.size(); ++k) {
    if (stats.shortCounts[k] > 0) return static_cast<std::int64_t>(k);
  }
  return stats.longCounts.upper_bound(valueMs)->first;
}

std::int64_t countedBelow(const ChorusStats& stats, std::int64_t valueMs) {
  if (valueMs >= kDirectMedianMs) {
    auto at = stats.longCounts.lower_bound(valueMs);
    if (at != stats.longCounts.begin()) return (--at)->first;
    valueMs = std::min<std::int64_t>(valueMs, static_cast<std::int64_t>(stats.shortCounts.size()));
  }
  for (auto k = static_cast<std::size_t>(valueMs); k-- > 0;) {
    if (stats.shortCounts[k] > 0) return static_cast<std::int64_t>(k);
  }
  assert(false);
  return 0;
}

// Counts one interval for the median, moving the lower median by at most a step. Intervals
// below a minute are counted in a table by value, which costs no search.
void countForMedian(ChorusStats& stats, std::int64_t intervalMs) {
  if (intervalMs < kDirectMedianMs) {
    const auto k = static_cast<std::size_t>(intervalMs);
    if (k >= stats.shortCounts.size()) stats.shortCounts.resize(k + 1, 0);
    ++stats.shortCounts[k];
  } else {
    ++stats.longCounts[intervalMs];
  }
  if (stats.allIntervals.count == 1) {
    stats.medianMs = intervalMs;
    stats.belowMedian = 0;
    return;
  }
  // Counted without a branch: whether an interval falls below the median is a toss-up,
  // which a branch would guess wrong half the time.
  stats.belowMedian += intervalMs < stats.medianMs ? 1 : 0;
  const std::int64_t rank = (stats.allIntervals.count - 1) / 2;  // of the lower median, from 0
  if (stats.belowMedian <= rank && stats.belowMedian + countOf(stats, stats.medianMs) > rank) {
    return;  // the median stays, as it mostly does
  }
  while (stats.belowMedian > rank) {
    stats.medianMs = countedBelow(stats, stats.medianMs);
    stats.belowMedian -= countOf(stats, stats.medianMs);
  }
  while (stats.belowMedian + countOf(stats, stats.medianMs) <= rank) {
    stats.belowMedian += countOf(stats, stats.medianMs);
    stats.medianMs = countedAbove(stats, stats.medianMs);
  }
}

// An individual's first onset, whose next sample is `next`: before it the individual has
// no phase, so no earlier sample can complete (the run's first onset starts the samples).
[[gnu::always_inline]] inline void waitFromFirstOnset(ChorusStats& stats, std::int64_t next,
                                                      bool firstOfRun) {
  if (firstOfRun) stats.firstWaiting = stats.nextSample = next;
  stats.firstWaiting = std::max(stats.firstWaiting, next);
  stats.nextSample = std::max(stats.nextSample, stats.firstWaiting);
}

// What every released onset adds to the counts: the cluster, and the interval it closes.
void countReleased(ChorusStats& stats, IndividualStats& one, const ChorusStats::Onset& onset) {
  stats.released = true;
  stats.lastReleased = onset;
  ++stats.chirps;
  ++one.chirps;
  countInCluster(stats, onset.timeMs, onset.individual);
  if (!one.seen) return;
  const std::int64_t interval = onset.timeMs - one.lastOnsetMs;
  addInterval(stats.allIntervals, interval);
  countForMedian(stats, interval);
  if (onset.timeMs >= stats.settings.burnInMs) {
    addInterval(one.intervals, interval);
    addInterval(stats.intervals, interval);
  }
}

// With the phase sums elsewhere: what they need of the onset goes to the sink.
void releaseToPhaseSink(ChorusStats& stats, IndividualStats& one, const ChorusStats::Onset& onset) {
  const bool listed = one.seen;
  PhaseStep step;
  step.fromMs = one.lastOnsetMs;
  step.toMs = onset.timeMs;
  step.first = one.nextSample;
  one.nextSample = sampleAtOrAfter(onset.timeMs, stats.settings.sampleMs);
  step.end = one.nextSample;
  step.individual = onset.individual;
  step.seen = one.seen;
  if (!one.seen) {
    one.seen = true;
    ++stats.seenIndividuals;
    step.firstSeen = stats.seenIndividuals == 1;
  }
  one.lastOnsetMs = onset.timeMs;
  moveToLast(stats, onset.individual, listed);
  step.allSeen = stats.seenIndividuals == stats.settings.individualCount;
  // Complete: before the earliest of the individuals' last onsets.
  if (step.allSeen) step.completeBelow = stats.individuals[stats.lastFirst].nextSample;
  stats.phaseSink(step);
}

void release(ChorusStats& stats, const ChorusStats::Onset& onset) {
  IndividualStats& one = stats.individuals[onset.individual];
  countReleased(stats, one, onset);
  if (stats.phaseSink) {
    releaseToPhaseSink(stats, one, onset);
    return;
  }
  // The phase sums here, in the same steps as addPhaseStep takes them: this is the path
  // of one record, kept free of the step's hand-over.
  const bool listed = one.seen;
  const std::int64_t previousNext = one.nextSample;
  one.nextSample = sampleAtOrAfter(onset.timeMs, stats.settings.sampleMs);
  if (one.seen) {
    samplePhases(stats, one, one.lastOnsetMs, onset.timeMs, previousNext, one.nextSample);
  } else {
    one.seen = true;
    ++stats.seenIndividuals;
    waitFromFirstOnset(stats, one.nextSample, stats.seenIndividuals == 1);
  }
  one.lastOnsetMs = onset.timeMs;
  moveToLast(stats, onset.individual, listed);
  // Complete: before the earliest of the individuals' last onsets.
  if (stats.seenIndividuals == stats.settings.individualCount) {
    handOnComplete(stats, stats.individuals[stats.lastFirst].nextSample);
  }
}

void releaseFirst(ChorusStats& stats) {
  const ChorusStats::Onset onset = stats.pending.front();
  stats.pending.pop_front();
  if (stats.releaseSink) {
    // What the sorting itself needs of a release: whether a later onset comes too late.
    stats.released = true;
    stats.lastReleased = onset;
    stats.releaseSink(onset);
    return;
  }
  release(stats, onset);
}

}  // namespace

void releaseOnset(ChorusStats& stats, const ChorusStats::Onset& onset) {
  assert(onset.individual >= 1 && onset.individual <= stats.settings.individualCount);
  release(stats, onset);
}

void addPhaseStep(ChorusStats& phases, const PhaseStep& step) {
  if (step.seen) {
    samplePhases<true>(phases, phases.individuals[static_cast<std::size_t>(step.individual)],
                       step.fromMs, step.toMs, step.first, step.end);
  } else {
    waitFromFirstOnset(phases, step.end, step.firstSeen);
  }
  if (step.allSeen) handOnComplete<true>(phases, step.completeBelow);
}

void startLanes(ChorusStats& lane0, ChorusStats& lane1, LaneSamples& waiting,
                LaneSampleSink lane1Sink) {
  lane0.phaseLane = 0;
  lane1.phaseLane = 1;
  waiting.own.clear();
  waiting.other.clear();
  lane0.laneSink = [&waiting](const LaneSample& sample) { waiting.own.push_back(sample); };
  lane1.laneSink = std::move(lane1Sink);
}

void handOnLaneSamples(ChorusStats& lane0, LaneSamples& waiting, std::int64_t otherBelow) {
  const bool all = otherBelow == std::numeric_limits<std::int64_t>::max();
  const std::int64_t ownBelow = all ? otherBelow : lane0.firstWaiting;
  std::deque<LaneSample>& own = waiting.own;
  std::deque<LaneSample>& other = waiting.other;
  for (;;) {
    // The lanes' numbers differ, so the lower front goes first once the other lane can
    // bring none below it.
    const bool ownFirst =
        !own.empty() && (other.empty() || own.front().sample < other.front().sample);
    std::deque<LaneSample>& from = ownFirst ? own : other;
    if (from.empty()) break;
    const std::int64_t otherLaneBelow = ownFirst ? otherBelow : ownBelow;
    if ((ownFirst ? other : own).empty() && otherLaneBelow <= from.front().sample) break;
    const LaneSample next = from.front();
    from.pop_front();
    handOn(lane0, next.sample * lane0.settings.sampleMs, next.r1, next.r2);
  }
}

void finishPhaseStats(ChorusStats& stats, ChorusStats& phases) {
  phases.firstWaiting = phases.nextSample;
  closeStretch(phases);
  stats.waitingSums = std::move(phases.waitingSums);
  stats.firstWaiting = phases.firstWaiting;
  stats.nextSample = phases.nextSample;
  stats.droppedSamples = phases.droppedSamples;
  stats.phasors = std::move(phases.phasors);
  stats.pairs = std::move(phases.pairs);
  stats.localOrderSums = std::move(phases.localOrderSums);
  stats.samples = phases.samples;
  stats.meanSamples = phases.meanSamples;
  stats.r1Sum = phases.r1Sum;
  stats.r2Sum = phases.r2Sum;
  stats.lastR1 = phases.lastR1;
  stats.lastR2 = phases.lastR2;
  stats.samplesAtLevel = phases.samplesAtLevel;
  stats.groupSamples = phases.groupSamples;
  stats.atLevel = phases.atLevel;
  stats.stretch = phases.stretch;
  stats.longestStretches = std::move(phases.longestStretches);
}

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

TurningWidth widestTurning() {
  return gProcessorHasAvx512 ? TurningWidth::Avx512
         : gProcessorHasAvx2 ? TurningWidth::Avx2
                             : TurningWidth::Pairs;
}

void startChorusStats(ChorusStats& stats, const StatsSettings& settings, OrderSampleSink sink) {
  assert(settings.individualCount >= 1 && settings.sampleMs >= 1 && settings.windowMs >= 0);
  stats = ChorusStats{};
  stats.turning = widestTurning();
  stats.settings = settings;
  stats.sampleSink = std::move(sink);
  stats.individuals.assign(static_cast<std::size_t>(settings.individualCount) + 1, {});
  stats.lastPrevious.assign(stats.individuals.size(), 0);
  if (!settings.neighbours.empty()) {
    assert(settings.neighbours.size() == stats.individuals.size());
    for (std::int32_t a = 1; a <= settings.individualCount; ++a) {
      for (const std::int32_t b : settings.neighbours[static_cast<std::size_t>(a)]) {
        assert(b >= 1 && b <= settings.individualCount && b != a);
        if (a < b) stats.pairs.push_back({a, b});
      }
    }
    stats.localOrderSums.assign(stats.individuals.size(), 0);
  }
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

namespace {

// Onsets whose times lie within reorderMs of each other and of the latest onset seen
// before them. None of them can be released while they come in one by one (each lies at
// or after the latest seen less reorderMs), nor can a release among them make another
// late, so sorting them in at once and then releasing gives the same as taking them one
// by one.
void addNearOnsets(ChorusStats& stats, std::span<const ChorusStats::Onset> onsets) {
  std::vector<ChorusStats::Onset>& sorted = stats.sorting;
  sorted.clear();
  for (const ChorusStats::Onset& onset : onsets) {
    assert(onset.individual >= 1 && onset.individual <= stats.settings.individualCount);
    if (stats.released && later(stats.lastReleased, onset)) {
      ++stats.lateOnsets;
    } else {
      sorted.push_back(onset);
    }
  }
  if (sorted.empty()) return;
  const auto earlier = [](const ChorusStats::Onset& a, const ChorusStats::Onset& b) {
    return later(b, a);
  };
  // Stable, and merged after the buffered ones: equal onsets keep the order one by one
  // would give them.
  std::stable_sort(sorted.begin(), sorted.end(), earlier);
  const auto from =
      std::upper_bound(stats.pending.begin(), stats.pending.end(), sorted.front(), earlier);
  std::vector<ChorusStats::Onset>& tail = stats.mergeTail;
  tail.assign(from, stats.pending.end());
  stats.pending.erase(from, stats.pending.end());
  std::merge(tail.begin(), tail.end(), sorted.begin(), sorted.end(),
             std::back_inserter(stats.pending), earlier);
  const std::int64_t latest = sorted.back().timeMs;
  stats.latestSeenMs = stats.anyOnset ? std::max(stats.latestSeenMs, latest) : latest;
  stats.anyOnset = true;
  while (!stats.pending.empty() &&
         stats.pending.front().timeMs < stats.latestSeenMs - stats.settings.reorderMs) {
    releaseFirst(stats);
  }
}

}  // namespace

void addOnsets(ChorusStats& stats, std::span<const ChorusStats::Onset> onsets) {
  std::size_t begin = 0;
  while (begin < onsets.size()) {
    std::int64_t lowest = onsets[begin].timeMs;
    std::int64_t highest = stats.anyOnset ? std::max(stats.latestSeenMs, lowest) : lowest;
    std::size_t end = begin + 1;
    for (; end < onsets.size(); ++end) {
      const std::int64_t t = onsets[end].timeMs;
      if (std::max(highest, t) - std::min(lowest, t) > stats.settings.reorderMs) break;
      lowest = std::min(lowest, t);
      highest = std::max(highest, t);
    }
    addNearOnsets(stats, onsets.subspan(begin, end - begin));
    begin = end;
  }
}

void finishChorusStats(ChorusStats& stats) {
  while (!stats.pending.empty()) releaseFirst(stats);
  // The samples end in finishPhaseStats, or on the record the onsets went to.
  if (stats.phaseSink || stats.releaseSink) return;
  stats.firstWaiting = stats.nextSample;
  closeStretch(stats);
}

double phaseLocking(const ChorusStats& stats, const ChorusStats::PairSums& pair) {
  assert(stats.meanSamples >= 1);
  return std::sqrt(pair.cosSum * pair.cosSum + pair.sinSum * pair.sinSum) /
         static_cast<double>(stats.meanSamples);
}

double meanPhaseDifference(const ChorusStats&, const ChorusStats::PairSums& pair) {
  const double turn = std::atan2(pair.sinSum, pair.cosSum) / (2 * std::numbers::pi);
  return turn == -0.5 ? 0.5 : turn;
}

double localOrder(const ChorusStats& stats, int individual) {
  assert(stats.meanSamples >= 1);
  return stats.localOrderSums[static_cast<std::size_t>(individual)] /
         static_cast<double>(stats.meanSamples);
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

int phaseGroupsOf(double r1, double r2, double syncLevel) {
  return r1 >= syncLevel ? 1 : r2 >= syncLevel ? 2 : 0;
}

int phaseGroups(const ChorusStats& stats) {
  if (stats.meanSamples == 0) return -1;
  int best = 0;
  for (int k = 1; k < 3; ++k) {
    if (stats.groupSamples[static_cast<std::size_t>(k)] >
        stats.groupSamples[static_cast<std::size_t>(best)]) {
      best = k;
    }
  }
  return best;
}

double fractionAtLevel(const ChorusStats& stats) {
  assert(stats.meanSamples >= 1);
  return static_cast<double>(stats.samplesAtLevel) / static_cast<double>(stats.meanSamples);
}

double syncHold(const ChorusStats& stats) {
  if (stats.settings.syncHoldMs >= 0) return static_cast<double>(stats.settings.syncHoldMs);
  return stats.allIntervals.count > 0 ? meanInterval(stats.allIntervals) : 0;
}

bool firstPassage(const ChorusStats& stats, std::int64_t& timeMs) {
  const double hold = syncHold(stats);
  // The stretch still open at the level counts as it stands (after finishChorusStats it is
  // among the longest if it is long enough).
  for (const ChorusStats::Stretch& s : stats.longestStretches) {
    if (static_cast<double>(s.lastMs - s.firstMs) >= hold) {
      timeMs = s.firstMs;
      return true;
    }
  }
  if (stats.atLevel && static_cast<double>(stats.stretch.lastMs - stats.stretch.firstMs) >= hold) {
    timeMs = stats.stretch.firstMs;
    return true;
  }
  return false;
}

bool lastEntry(const ChorusStats& stats, std::int64_t& timeMs) {
  if (stats.samples == 0 || stats.lastR1 < stats.settings.syncLevel) return false;
  timeMs = stats.stretch.firstMs;  // the stretch of the last sample
  return true;
}

std::int64_t medianInterval(const ChorusStats& stats) {
  return stats.allIntervals.count == 0 ? 0 : stats.medianMs;
}

}  // namespace zirp
