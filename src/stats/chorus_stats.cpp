// The chorus statistics. Each released onset (in time order) closes its individual's
// interval since the onset before: that interval adds to the period moments and gives the
// individual's phase at every sample time inside it. A sample is complete, and handed on,
// once every individual has given its phase there; samples complete oldest first, since
// an individual that has an onset after a later sample has one after an earlier sample too.
#include "stats/chorus_stats.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace zirp {

namespace {

bool later(const ChorusStats::Onset& a, const ChorusStats::Onset& b) {
  return a.timeMs != b.timeMs ? a.timeMs > b.timeMs : a.individual > b.individual;
}

// The smallest multiple of `step` that is >= t, for negative t too.
std::int64_t multipleAtOrAfter(std::int64_t t, std::int64_t step) {
  std::int64_t q = t / step;
  if (q * step < t) ++q;
  return q * step;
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

void handOnComplete(ChorusStats& stats) {
  while (!stats.waiting.empty()) {
    const ChorusStats::PendingSample& front = stats.waiting.front();
    if (front.contributions < stats.settings.individualCount) break;
    handOn(stats, front.timeMs,
           std::hypot(front.sumCos, front.sumSin) / stats.settings.individualCount);
    stats.waiting.pop_front();
  }
}

// Makes samples wait up to (not including) `untilMs`.
void extendWaiting(ChorusStats& stats, std::int64_t untilMs) {
  while (stats.nextSampleMs < untilMs) {
    if (stats.waiting.size() == kMaxWaitingSamples) {
      stats.waiting.pop_front();
      ++stats.droppedSamples;
    }
    stats.waiting.push_back({stats.nextSampleMs, 0, 0, 0});
    stats.nextSampleMs += stats.settings.sampleMs;
  }
}

void samplePhases(ChorusStats& stats, std::int64_t fromMs, std::int64_t toMs) {
  if (toMs <= fromMs) return;
  extendWaiting(stats, toMs);
  if (stats.waiting.empty()) return;
  const std::int64_t frontMs = stats.waiting.front().timeMs;
  const std::int64_t firstMs =
      std::max(frontMs, multipleAtOrAfter(fromMs, stats.settings.sampleMs));
  for (std::size_t k = static_cast<std::size_t>((firstMs - frontMs) / stats.settings.sampleMs);
       k < stats.waiting.size(); ++k) {
    ChorusStats::PendingSample& sample = stats.waiting[k];
    if (sample.timeMs >= toMs) break;
    const double angle = 2 * std::numbers::pi * phaseBetween(fromMs, toMs, sample.timeMs);
    sample.sumCos += std::cos(angle);
    sample.sumSin += std::sin(angle);
    ++sample.contributions;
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

  if (one.seen) {
    const double interval = static_cast<double>(onset.timeMs - one.lastOnsetMs);
    addValue(one.intervals, interval);
    addValue(stats.intervals, interval);
    if (stats.settings.samplesFromOnsets) samplePhases(stats, one.lastOnsetMs, onset.timeMs);
  } else {
    one.seen = true;
    ++stats.seenIndividuals;
    if (stats.settings.samplesFromOnsets) {
      // Before this onset the individual has no phase: no earlier sample is in the span.
      const std::int64_t firstMs = multipleAtOrAfter(onset.timeMs, stats.settings.sampleMs);
      while (!stats.waiting.empty() && stats.waiting.front().timeMs < firstMs) {
        stats.waiting.pop_front();
      }
      stats.nextSampleMs = std::max(stats.nextSampleMs, firstMs);
      if (stats.seenIndividuals == 1) stats.nextSampleMs = firstMs;
    }
  }
  one.lastOnsetMs = onset.timeMs;
  if (stats.settings.samplesFromOnsets) handOnComplete(stats);
}

void releaseFirst(ChorusStats& stats) {
  std::pop_heap(stats.pending.begin(), stats.pending.end(), later);
  const ChorusStats::Onset onset = stats.pending.back();
  stats.pending.pop_back();
  release(stats, onset);
}

}  // namespace

void addValue(RunningMoments& moments, double value) {
  ++moments.count;
  const double delta = value - moments.mean;
  moments.mean += delta / static_cast<double>(moments.count);
  moments.squares += delta * (value - moments.mean);
}

double standardDeviation(const RunningMoments& moments) {
  assert(moments.count >= 2);
  return std::sqrt(moments.squares / static_cast<double>(moments.count - 1));
}

void startChorusStats(ChorusStats& stats, const StatsSettings& settings, OrderSampleSink sink) {
  assert(settings.individualCount >= 1 && settings.sampleMs >= 1 && settings.windowMs >= 0);
  stats = ChorusStats{};
  stats.settings = settings;
  stats.sampleSink = std::move(sink);
  stats.individuals.assign(static_cast<std::size_t>(settings.individualCount) + 1, {});
}

void addOnset(ChorusStats& stats, std::int64_t timeMs, int individual) {
  assert(individual >= 1 && individual <= stats.settings.individualCount);
  const ChorusStats::Onset onset{timeMs, individual};
  if (stats.released && later(stats.lastReleased, onset)) {
    ++stats.lateOnsets;
    return;
  }
  stats.pending.push_back(onset);
  std::push_heap(stats.pending.begin(), stats.pending.end(), later);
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
  stats.waiting.clear();
}

double orderParameter(std::span<const double> phases) {
  if (phases.empty()) return 0;
  double sumCos = 0, sumSin = 0;
  for (const double phase : phases) {
    const double angle = 2 * std::numbers::pi * phase;
    sumCos += std::cos(angle);
    sumSin += std::sin(angle);
  }
  return std::hypot(sumCos, sumSin) / static_cast<double>(phases.size());
}

double phaseBetween(std::int64_t before, std::int64_t after, std::int64_t t) {
  return static_cast<double>(t - before) / static_cast<double>(after - before);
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
