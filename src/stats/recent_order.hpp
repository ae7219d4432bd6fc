// R1 and R2 over the last seconds of onsets, for a live readout beside a running chorus
// (the window's panel, the browser page). The same definitions as the run's timeline:
// phases between successive onsets, samples at the multiples of `sampleMs` where every
// individual's phase is defined; only the span is limited to the last `spanMs` before the
// latest onset (so it is shorter, or empty, while some individual is silent).
//
// Each individual keeps its onsets of the span and the one before it, so memory stays
// bounded however long the run; onsets may come in any order.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "stats/order_parameter.hpp"

namespace zirp {

struct RecentOnsets {
  std::int64_t spanMs = 10'000;
  std::int64_t sampleMs = 100;
  std::vector<std::deque<std::int64_t>> times;  // per individual, sorted; index 0 unused
  bool anyOnset = false;
  std::int64_t latestMs = 0;
};

struct RecentOrder {
  // Samples in the span; 0 while some individual's phase is not yet defined at any
  // sample (before every individual has chirped twice), and then the rest is 0 too.
  int samples = 0;
  double meanR1 = 0, meanR2 = 0;         // over the samples of the span
  double lastR1 = 0, lastR2 = 0;         // at the latest sample
  std::int64_t firstMs = 0, lastMs = 0;  // the span's first and latest sample times
};

// Individuals 1..individualCount; spanMs >= 0, sampleMs >= 1.
void startRecentOnsets(RecentOnsets& recent, int individualCount, std::int64_t spanMs,
                       std::int64_t sampleMs = 100);
void addRecentOnset(RecentOnsets& recent, std::int64_t timeMs, int individual);
// Costs individuals x (samples of the span + their onsets there): for 200 individuals, a
// 10 s span and 100 ms samples, about 20,000 cos and sin.
RecentOrder recentOrder(const RecentOnsets& recent);

}  // namespace zirp
