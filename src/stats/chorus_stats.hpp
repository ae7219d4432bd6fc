// Synchrony statistics of a chorus, computed while the run goes on from its chirp onsets
// alone: the order parameters R1 and R2 over time, the phase groups, who leads clusters
// of chirps, the periods, and the time to synchrony. Pure procedures over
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
#include <map>
#include <new>
#include <span>
#include <vector>

#include "stats/order_parameter.hpp"

namespace zirp {

struct StatsSettings {
  int individualCount = 1;      // individuals 1..individualCount
  std::int64_t sampleMs = 100;  // order parameters every sampleMs (times that are multiples of it)
  // An onset less than this after the one before joins its cluster, unless the cluster's
  // span would then exceed half the median period.
  std::int64_t windowMs = 100;
  double syncLevel = 0.9;
  // Samples, intervals and clusters before this time count in no mean or total.
  std::int64_t burnInMs = 0;
  // How long R1 must stay at or above syncLevel for a first passage; -1: one mean period.
  std::int64_t syncHoldMs = -1;
  // How far behind the latest onset seen an onset may still arrive and be sorted in;
  // later ones are counted in `lateOnsets` and left out.
  std::int64_t reorderMs = 600000;
  // Pairs and local order: each individual's neighbours (index 0 unused; the pairs are
  // those of i < j with j among i's neighbours). Empty: neither is computed, which saves
  // keeping every individual's phase at every waiting sample.
  std::vector<std::vector<std::int32_t>> neighbours;
};

// The intervals of whole milliseconds as exact integer sums, so that a run of any length
// loses no digits and adding one costs no division.
__extension__ typedef __int128 WideInteger;
using WaitingSums = std::array<double, 4>;
// The samples' ring on whole cache lines: two neighbouring samples from an even slot fill
// one, which the widest vectors read and write at once.
template <class T>
struct CacheLineAllocator {
  using value_type = T;
  static constexpr std::align_val_t kAlignment{64};
  CacheLineAllocator() = default;
  template <class U>
  CacheLineAllocator(const CacheLineAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlignment)); }
  void deallocate(T* p, std::size_t) { ::operator delete(p, kAlignment); }
  bool operator==(const CacheLineAllocator&) const = default;
};
using WaitingRing = std::vector<WaitingSums, CacheLineAllocator<WaitingSums>>;
constexpr std::int64_t kDirectMedianMs = 65536;
struct IntervalMoments {
  std::int64_t count = 0;
  std::int64_t sum = 0;
  WideInteger squares = 0;
};
void addInterval(IntervalMoments& moments, std::int64_t intervalMs);
double meanInterval(const IntervalMoments& moments);  // needs count >= 1
// Sample standard deviation (divisor count - 1); needs count >= 2.
double standardDeviation(const IntervalMoments& moments);

// What every onset reads and writes first, so that an individual takes two cache lines.
struct alignas(64) IndividualStats {
  std::int64_t lastOnsetMs = 0;
  std::int64_t nextSample = 0;  // the number of the first sample after its last onset
  // The turn of e^(2 pi i phase) from one sample to the next in an interval of
  // turnSpanMs, kept because an individual that hears nothing repeats its interval.
  std::int64_t turnSpanMs = 0;
  double turnPerMs = 0;  // 2 pi / turnSpanMs
  double turnCos = 1, turnSin = 0;
  std::int64_t chirps = 0;
  bool seen = false;
  IntervalMoments intervals;  // ms between its successive onsets
  std::int64_t chirpsInClusters = 0;
  std::int64_t leads = 0;
};

struct OrderSample {
  std::int64_t timeMs = 0;
  double orderParameter = 0;  // R1
  double r2 = 0;
};
using OrderSampleSink = std::function<void(const OrderSample&)>;

// What the phase sums take of one released onset, so that they can be computed on a thread
// of their own behind the bookkeeping, in release order.
struct PhaseStep {
  std::int64_t fromMs = 0, toMs = 0;  // the individual's interval, when `seen` before
  std::int64_t first = 0, end = 0;    // its samples: numbers first up to (not including) end
  std::int64_t completeBelow = 0;     // samples before this number are complete, if allSeen
  std::int32_t individual = 0;
  bool seen = false;       // the individual had an onset before
  bool firstSeen = false;  // the first onset of the run
  bool allSeen = false;    // every individual has had an onset
};
using PhaseStepSink = std::function<void(const PhaseStep&)>;

// The phase sums may be shared by two records (lanes), each given every step but turning
// only the intervals with samples in its own stretches of kLaneSamples samples, taken in
// turn; a sample's sums are then those of the one record to the bit. A lane hands its
// complete samples on by number, and lane 0's record takes both lanes' in order.
constexpr std::int64_t kLaneSamples = 512;
// The lane (0 or 1) sample n belongs to.
inline int laneOf(std::int64_t sample) {
  return static_cast<int>((sample >> 9) & 1);  // floor(sample / kLaneSamples) mod 2
}
static_assert(kLaneSamples == 512);
struct LaneSample {
  std::int64_t sample;
  double r1, r2;
};
using LaneSampleSink = std::function<void(const LaneSample&)>;
// Lane 0's side: each lane's complete samples not yet handed on, oldest first.
struct LaneSamples {
  std::deque<LaneSample> own, other;
};

// How the phases are added into the waiting samples: with pairs of doubles, or with the
// processor's wider vectors. Each gives the same sums to the bit.
enum class TurningWidth { Pairs, Avx2, Avx512 };
// The widest this processor has.
TurningWidth widestTurning();

struct ChorusStats {
  StatsSettings settings;
  OrderSampleSink sampleSink;                  // may be empty
  TurningWidth turning = TurningWidth::Pairs;  // startChorusStats takes the widest

  // Per individual, index 0 unused.
  std::vector<IndividualStats> individuals;
  std::int64_t chirps = 0;
  std::int64_t lateOnsets = 0;
  IntervalMoments intervals;     // those that end at or after the burn-in
  IntervalMoments allIntervals;  // every one

  // Reorder buffer, sorted by (time, individual), oldest first. Onsets arrive nearly in
  // order, so most go to the back and the rest close to it.
  struct Onset {
    std::int64_t timeMs;
    std::int32_t individual;
  };
  std::deque<Onset> pending;
  std::vector<Onset> sorting, mergeTail;  // room for addOnsets
  bool anyOnset = false;
  std::int64_t latestSeenMs = 0;
  bool released = false;
  Onset lastReleased{0, 0};

  // Clusters (counted once they start at or after the burn-in).
  std::int64_t clusters = 0;
  std::int64_t clusterSize = 0;
  std::int32_t clusterFirst = 0;
  std::int64_t clusterStartMs = 0;
  std::int64_t previousOnsetMs = 0;
  // The lower median of every interval released so far, from the counts of each value in
  // whole milliseconds: below kDirectMedianMs by value (a table as long as the longest
  // such interval), the rare longer ones in a map.
  std::vector<std::int64_t> shortCounts;
  std::map<std::int64_t, std::int64_t> longCounts;
  std::int64_t medianMs = 0;
  std::int64_t belowMedian = 0;  // intervals shorter than medianMs

  // Samples waiting for every individual's phase at their time, oldest first. Sample n is
  // at n * sampleMs; the waiting ones are numbers firstWaiting up to (not including)
  // nextSample, held in a ring (capacity a power of two, grown as needed) at n mod its
  // capacity, as the sums of cos and sin of 2 pi phase and of 4 pi phase.
  WaitingRing waitingSums;
  std::int64_t firstWaiting = 0, nextSample = 0;
  int seenIndividuals = 0;
  std::int64_t droppedSamples = 0;
  // The individuals seen so far in the order of their last onsets, earliest first (a list
  // linked through these, index 0 unused): a sample is complete once it lies before the
  // first one's last onset.
  std::vector<std::int32_t> lastPrevious, lastNext;
  std::int32_t lastFirst = 0, lastLast = 0;

  // With neighbours: e^(2 pi i phase) of every individual at every waiting sample (at
  // n mod the ring's capacity, times individualCount), and the sums over the samples of
  // the means: per pair e^(2 pi i (phase_a - phase_b)), per individual the local order.
  std::vector<std::array<double, 2>> phasors;
  struct PairSums {
    std::int32_t a, b;
    double cosSum = 0, sinSum = 0;
  };
  std::vector<PairSums> pairs;
  std::vector<double> localOrderSums;  // per individual, index 0 unused
  // Samples handed on; the means count those at or after the burn-in.
  std::int64_t samples = 0;
  std::int64_t meanSamples = 0;
  double r1Sum = 0, r2Sum = 0;
  double lastR1 = 0, lastR2 = 0;
  std::int64_t samplesAtLevel = 0;             // R1 >= syncLevel
  std::array<std::int64_t, 3> groupSamples{};  // phase groups 0, 1 and 2
  // Stretches of samples at or above syncLevel: the current one, and those longer than
  // every one before, which are all a first passage for any hold time can be.
  struct Stretch {
    std::int64_t firstMs, lastMs;
  };
  bool atLevel = false;
  Stretch stretch{0, 0};
  std::vector<Stretch> longestStretches;
  // When set, every released onset's phase sums go here instead (to addPhaseStep on a
  // second record, whose samples finishPhaseStats brings back), and so do the samples.
  // Last, so that the members every onset reads keep their places.
  PhaseStepSink phaseSink;
  // When set, this record only sorts the onsets: each one released goes here instead, in
  // time order, to releaseOnset on a second record that does the rest.
  std::function<void(const Onset&)> releaseSink;
  // When 0 or 1, this record computes that lane's phase sums only (see kLaneSamples).
  int phaseLane = -1;
  LaneSampleSink laneSink;
};

// Samples kept waiting at most; a longer silence of one individual drops the oldest ones.
constexpr std::size_t kMaxWaitingSamples = std::size_t{1} << 18;
inline std::size_t waitingSamples(const ChorusStats& stats) {
  return static_cast<std::size_t>(stats.nextSample - stats.firstWaiting);
}

void startChorusStats(ChorusStats& stats, const StatsSettings& settings, OrderSampleSink sink);
// One onset of individual 1..individualCount, in any order within `reorderMs`.
void addOnset(ChorusStats& stats, std::int64_t timeMs, int individual);
// The onsets in the order given, with the same results as addOnset for each in turn, but
// sorted in a run at a time: every stretch whose times lie within `reorderMs` of each
// other and of the latest onset before is sorted once and merged with the buffer, instead
// of each onset moving the later ones aside (the automaton hands on a step's onsets in
// the order of its cells).
void addOnsets(ChorusStats& stats, std::span<const ChorusStats::Onset> onsets);
// Sorts in what is still buffered; samples still waiting lie outside the span where every
// phase is defined and are dropped.
void finishChorusStats(ChorusStats& stats);

// One onset released, in time order, by the reorder buffer of another record (whose
// releaseSink hands it on): everything but the sorting.
void releaseOnset(ChorusStats& stats, const ChorusStats::Onset& onset);

// The phase sums, samples and everything made of samples for one released onset.
void addPhaseStep(ChorusStats& phases, const PhaseStep& step);
// After finishChorusStats of a record with a phaseSink and the last step added to
// `phases`: ends the samples there and moves what was made of them into `stats`.
void finishPhaseStats(ChorusStats& stats, ChorusStats& phases);
// Makes `lane0` and `lane1` (just started, with the same settings) the two lanes of one
// record's phase sums, whose samples go to `waiting.own` and to `lane1Sink`.
void startLanes(ChorusStats& lane0, ChorusStats& lane1, LaneSamples& waiting,
                LaneSampleSink lane1Sink);
// Hands on from lane 0's record, in order, every waiting sample that no sample still to
// come precedes: lane 1 has handed every one of its samples below `otherBelow` (its
// firstWaiting then), lane 0 every one below its own firstWaiting. After the last steps,
// with otherBelow at its highest, all of them.
void handOnLaneSamples(ChorusStats& lane0, LaneSamples& waiting, std::int64_t otherBelow);

// Leads over the clusters of two or more; 0 when there were none.
double leaderShare(const ChorusStats& stats, int individual);
// The individual with the largest leader share (lowest number on ties); 0 when no cluster.
int topLeader(const ChorusStats& stats);
// The phase groups at one sample: 1 when R1 reaches the level (one group), else 2 when R2
// does (two groups in antiphase), else 0 (neither).
int phaseGroupsOf(double r1, double r2, double syncLevel);
// The most frequent phase groups over the samples of the means (fewest on ties); -1 when
// there were none.
int phaseGroups(const ChorusStats& stats);
// The fraction of the samples of the means with R1 >= syncLevel; needs meanSamples >= 1.
double fractionAtLevel(const ChorusStats& stats);
// The hold time a first passage needs: syncHoldMs, or the mean period when it is -1 (0
// without intervals).
double syncHold(const ChorusStats& stats);
// First passage: the first sample from which R1 stays at or above the level for the hold
// time (every sample up to that time later, which the run must reach).
bool firstPassage(const ChorusStats& stats, std::int64_t& timeMs);
// Last entry: the first sample from which R1 stays at or above the level up to the last
// sample (so it grows with the run's length).
bool lastEntry(const ChorusStats& stats, std::int64_t& timeMs);
// The phase-locking value of a pair, |mean e^(2 pi i (phase_a - phase_b))|, and its mean
// phase difference in (-0.5, 0.5] (positive: a ahead of b, so a chirps first); need
// meanSamples >= 1.
double phaseLocking(const ChorusStats& stats, const ChorusStats::PairSums& pair);
double meanPhaseDifference(const ChorusStats& stats, const ChorusStats::PairSums& pair);
// The local order parameter of an individual: the mean over samples of |e^(2 pi i phase)
// of it and of its neighbours, averaged|; needs meanSamples >= 1.
double localOrder(const ChorusStats& stats, int individual);
// The lower median of the intervals released so far; 0 before the first.
std::int64_t medianInterval(const ChorusStats& stats);

}  // namespace zirp
