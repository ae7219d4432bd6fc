// The live readout: a walk over the sample times of the span, each individual's position
// in its own onsets moving forward with them.
#include "stats/recent_order.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace zirp {

namespace {

// The number of the first sample at or after t, for negative t too.
std::int64_t sampleAtOrAfter(std::int64_t t, std::int64_t step) {
  std::int64_t q = t / step;
  if (q * step < t) ++q;
  return q;
}

}  // namespace

void startRecentOnsets(RecentOnsets& recent, int individualCount, std::int64_t spanMs,
                       std::int64_t sampleMs) {
  assert(individualCount >= 1 && spanMs >= 0 && sampleMs >= 1);
  recent = RecentOnsets{};
  recent.spanMs = spanMs;
  recent.sampleMs = sampleMs;
  recent.times.assign(static_cast<std::size_t>(individualCount) + 1, {});
}

void addRecentOnset(RecentOnsets& recent, std::int64_t timeMs, int individual) {
  assert(individual >= 1 && static_cast<std::size_t>(individual) < recent.times.size());
  recent.latestMs = recent.anyOnset ? std::max(recent.latestMs, timeMs) : timeMs;
  recent.anyOnset = true;
  std::deque<std::int64_t>& own = recent.times[static_cast<std::size_t>(individual)];
  if (own.empty() || own.back() <= timeMs) {
    own.push_back(timeMs);
  } else {
    own.insert(std::upper_bound(own.begin(), own.end(), timeMs), timeMs);
  }
  // Keep the onsets of the last spanMs and the one before them, which gives the phase
  // at the span's start.
  const std::int64_t cutoff = recent.latestMs - recent.spanMs;
  while (own.size() > 2 && own[1] <= cutoff) own.pop_front();
}

RecentOrder recentOrder(const RecentOnsets& recent) {
  RecentOrder result;
  const std::size_t count = recent.times.size() - 1;
  if (count == 0) return result;
  // Every phase is defined from the latest first onset up to the earliest last one.
  std::int64_t from = 0, below = 0;
  for (std::size_t i = 1; i <= count; ++i) {
    const std::deque<std::int64_t>& own = recent.times[i];
    if (own.size() < 2) return result;
    from = i == 1 ? own.front() : std::max(from, own.front());
    below = i == 1 ? own.back() : std::min(below, own.back());
  }
  if (from >= below) return result;
  const std::int64_t step = recent.sampleMs;
  const std::int64_t last = sampleAtOrAfter(below, step) - 1;
  const std::int64_t first =
      std::max(sampleAtOrAfter(from, step), sampleAtOrAfter(recent.latestMs - recent.spanMs, step));
  if (first > last) return result;
  std::vector<std::size_t> at(count + 1, 0);  // own[at] <= t < own[at + 1]
  double sumR1 = 0, sumR2 = 0;
  for (std::int64_t n = first; n <= last; ++n) {
    const std::int64_t t = n * step;
    double c1 = 0, s1 = 0, c2 = 0, s2 = 0;
    for (std::size_t i = 1; i <= count; ++i) {
      const std::deque<std::int64_t>& own = recent.times[i];
      while (own[at[i] + 1] <= t) ++at[i];
      const double angle = 2 * std::numbers::pi * phaseBetween(own[at[i]], own[at[i] + 1], t);
      c1 += std::cos(angle);
      s1 += std::sin(angle);
      c2 += std::cos(2 * angle);
      s2 += std::sin(2 * angle);
    }
    const double r1 = std::hypot(c1, s1) / static_cast<double>(count);
    const double r2 = std::hypot(c2, s2) / static_cast<double>(count);
    sumR1 += r1;
    sumR2 += r2;
    result.lastR1 = r1;
    result.lastR2 = r2;
  }
  result.samples = static_cast<int>(last - first + 1);
  result.meanR1 = sumR1 / result.samples;
  result.meanR2 = sumR2 / result.samples;
  result.firstMs = first * step;
  result.lastMs = last * step;
  return result;
}

}  // namespace zirp
