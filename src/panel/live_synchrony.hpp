// The live synchrony of a running view, for the side panel: the statistics module's
// Kuramoto-Daido order parameters R1 (all in step) and R2 (two groups in antiphase count
// as ordered too) every `sampleMs`, kept one by one for the sparkline, over the span of
// its live readout (stats/recent_order.hpp: the samples at or after the latest onset
// less `spanMs`), so that the means shown are that readout's. The real-time views and
// the time course hand in the onsets they show, the automaton its cells' phases. A
// sample is taken as soon as every individual has chirped after it, and never again.
//
// Off unless a front end shows it (`enabled`): a view then pays one test per onset.
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <span>
#include <vector>

#include "model/millis.hpp"

namespace zirp {

struct SynchronySample {
  std::int64_t timeMs = 0;  // since the run's start
  double r1 = 0, r2 = 0;
};

struct LiveSynchrony {
  bool enabled = false;  // set by the front end that shows the readout
  bool running = false;  // a view is feeding it
  std::int64_t sampleMs = 100;
  std::int64_t spanMs = 10000;
  int count = 0;
  Millis startMillis = 0;
  // Per individual (index 0 unused): its recent onsets since the start, sorted.
  std::vector<std::vector<std::int64_t>> onsets;
  int seen = 0;                   // individuals with an onset
  std::int64_t earliestLast = 0;  // the smallest last onset over all individuals, once all seen
  // The latest onset (or phase sample) so far.
  std::int64_t latestMs = std::numeric_limits<std::int64_t>::min();
  std::int64_t nextSampleMs = 0;
  bool sampling = false;                // nextSampleMs is set
  std::deque<SynchronySample> samples;  // within spanMs of the newest, oldest first
  std::vector<double> phases;           // scratch
};

LiveSynchrony& liveSynchrony();

// A new run of `count` individuals (or cells) starting at `startMillis`; forgets the last.
void startLiveSynchrony(LiveSynchrony& live, int count, Millis startMillis);
// The run has ended: the readout stays as it was, but no view feeds it.
void stopLiveSynchrony(LiveSynchrony& live);
// One onset of individual 1..count, as shown; onsets may come slightly out of order.
void addLiveOnset(LiveSynchrony& live, Millis time, int individual);
// One sample made by the caller (the automaton, from its cells' phases).
void addLiveSample(LiveSynchrony& live, Millis time, std::span<const double> phases);

// What the views call: nothing happens unless a front end wants the readout.
inline void noteLiveOnset(Millis time, int individual) {
  LiveSynchrony& live = liveSynchrony();
  if (live.enabled && live.running) addLiveOnset(live, time, individual);
}

}  // namespace zirp
