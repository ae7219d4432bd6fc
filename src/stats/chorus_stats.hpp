// Synchrony statistics of a chorus, computed while the run goes on from its chirp onsets
// (and, for the automaton, from the cells' phases): the order parameter over time, who
// leads clusters of chirps, the periods, and the time to synchrony. Pure procedures over
// one record; nothing here knows of the platform, the screen or a file.
//
// Onsets may arrive out of time order (a phase shift can bring a chirp before one
// already scheduled), so they pass a bounded reorder buffer first; every measure then
// sees them sorted by time, ties by individual number. Memory stays bounded however
// long the run: the buffer holds `reorderMs` of onsets, the samples wait at most for
// the slowest individual's next onset.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

#include "stats/order_parameter.hpp"

namespace zirp {

struct StatsSettings {
  int individualCount = 1;      // individuals 1..individualCount
  std::int64_t sampleMs = 100;  // order parameter every sampleMs (times that are multiples of it)
  std::int64_t windowMs = 250;  // an onset less than this after the one before joins its cluster
  double syncLevel = 0.9;
  // How far behind the latest onset seen an onset may still arrive and be sorted in;
  // later ones are counted in `lateOnsets` and left out.
  std::int64_t reorderMs = 600000;
  // False when the caller hands in phase samples itself (the automaton).
  bool samplesFromOnsets = true;
};

// The intervals of whole milliseconds as exact integer sums, so that a run of any length
// loses no digits and adding one costs no division.
__extension__ typedef __int128 WideInteger;
struct IntervalMoments {
  std::int64_t count = 0;
  std::int64_t sum = 0;
  WideInteger squares = 0;
};
void addInterval(IntervalMoments& moments, std::int64_t intervalMs);
double meanInterval(const IntervalMoments& moments);  // needs count >= 1
// Sample standard deviation (divisor count - 1); needs count >= 2.
double standardDeviation(const IntervalMoments& moments);

struct IndividualStats {
  std::int64_t chirps = 0;
  std::int64_t nextSample = 0;  // the number of the first sample after its last onset
  // The turn of e^(2 pi i phase) from one sample to the next in an interval of
  // turnSpanMs, kept because an individual that hears nothing repeats its interval.
  std::int64_t turnSpanMs = 0;
  double turnCos = 1, turnSin = 0;
  std::int64_t chirpsInClusters = 0;
  std::int64_t leads = 0;
  IntervalMoments intervals;  // ms between its successive onsets
  bool seen = false;
  std::int64_t lastOnsetMs = 0;
};

struct OrderSample {
  std::int64_t timeMs = 0;
  double orderParameter = 0;
};
using OrderSampleSink = std::function<void(const OrderSample&)>;

struct ChorusStats {
  StatsSettings settings;
  OrderSampleSink sampleSink;  // may be empty

  // Per individual, index 0 unused.
  std::vector<IndividualStats> individuals;
  std::int64_t chirps = 0;
  std::int64_t lateOnsets = 0;
  IntervalMoments intervals;

  // Reorder buffer, sorted by (time, individual), oldest first. Onsets arrive nearly in
  // order, so most go to the back and the rest close to it.
  struct Onset {
    std::int64_t timeMs;
    std::int32_t individual;
  };
  std::deque<Onset> pending;
  bool anyOnset = false;
  std::int64_t latestSeenMs = 0;
  bool released = false;
  Onset lastReleased{0, 0};

  // Clusters.
  std::int64_t clusters = 0;
  std::int64_t clusterSize = 0;
  std::int32_t clusterFirst = 0;
  std::int64_t previousOnsetMs = 0;

  // Samples waiting for every individual's phase at their time, oldest first. Sample n is
  // at n * sampleMs; the waiting ones are numbers firstWaiting up to (not including)
  // nextSample, held in a ring (capacity a power of two, grown as needed) at n mod its
  // capacity, as the sums of cos and sin of 2 pi phase.
  std::vector<std::array<double, 2>> waitingSums;
  std::int64_t firstWaiting = 0, nextSample = 0;
  int seenIndividuals = 0;
  std::int64_t droppedSamples = 0;
  // The individuals seen so far in the order of their last onsets, earliest first (a list
  // linked through these, index 0 unused): a sample is complete once it lies before the
  // first one's last onset.
  std::vector<std::int32_t> lastPrevious, lastNext;
  std::int32_t lastFirst = 0, lastLast = 0;

  // Samples handed on.
  std::int64_t samples = 0;
  double orderSum = 0;
  double lastOrder = 0;
  bool aboveLevel = false;  // every sample since `aboveSinceMs` reached syncLevel
  std::int64_t aboveSinceMs = 0;
};

// Samples kept waiting at most; a longer silence of one individual drops the oldest ones.
constexpr std::size_t kMaxWaitingSamples = std::size_t{1} << 18;
inline std::size_t waitingSamples(const ChorusStats& stats) {
  return static_cast<std::size_t>(stats.nextSample - stats.firstWaiting);
}

void startChorusStats(ChorusStats& stats, const StatsSettings& settings, OrderSampleSink sink);
// One onset of individual 1..individualCount, in any order within `reorderMs`.
void addOnset(ChorusStats& stats, std::int64_t timeMs, int individual);
// The automaton's phases at one time, in [0, 1), one per cell, in time order.
void addPhaseSample(ChorusStats& stats, std::int64_t timeMs, std::span<const double> phases);
// Sorts in what is still buffered; samples still waiting lie outside the span where every
// phase is defined and are dropped.
void finishChorusStats(ChorusStats& stats);

// Leads over the clusters of two or more; 0 when there were none.
double leaderShare(const ChorusStats& stats, int individual);
// The individual with the largest leader share (lowest number on ties); 0 when no cluster.
int topLeader(const ChorusStats& stats);
// Whether R stayed at or above the level from some sample to the last; `timeMs` gets the
// first sample of that stretch.
bool timeToSynchrony(const ChorusStats& stats, std::int64_t& timeMs);

}  // namespace zirp
