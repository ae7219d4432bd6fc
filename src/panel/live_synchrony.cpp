// The live synchrony readout: onsets per individual, samples once they are complete.
#include "panel/live_synchrony.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "stats/order_parameter.hpp"

namespace zirp {

namespace {

void keepSpan(LiveSynchrony& live) {
  while (!live.samples.empty() && live.samples.front().timeMs < live.latestMs - live.spanMs) {
    live.samples.pop_front();
  }
}

void pushSample(LiveSynchrony& live, std::int64_t timeMs, std::span<const double> phases) {
  const OrderPair order = orderPair(phases);
  live.samples.push_back({timeMs, order.r1, order.r2});
  keepSpan(live);
}

std::int64_t earliestLastOnset(const LiveSynchrony& live) {
  std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
  for (int i = 1; i <= live.count; ++i) earliest = std::min(earliest, live.onsets[i].back());
  return earliest;
}

// Every sample that lies before each individual's last onset.
void takeCompleteSamples(LiveSynchrony& live) {
  if (!live.sampling) {
    std::int64_t latestFirst = std::numeric_limits<std::int64_t>::min();
    for (int i = 1; i <= live.count; ++i) latestFirst = std::max(latestFirst, live.onsets[i][0]);
    // The first multiple of sampleMs at or after every individual's first onset.
    std::int64_t first = latestFirst / live.sampleMs * live.sampleMs;
    if (first < latestFirst) first += live.sampleMs;
    live.nextSampleMs = first;
    live.sampling = true;
  }
  // Only the span is kept: a run that raced ahead skips samples nobody would see.
  const std::int64_t spanStart = live.latestMs - live.spanMs;
  if (live.nextSampleMs < spanStart) {
    std::int64_t first = spanStart / live.sampleMs * live.sampleMs;
    if (first < spanStart) first += live.sampleMs;
    live.nextSampleMs = first;
  }
  while (live.nextSampleMs < live.earliestLast) {
    const std::int64_t t = live.nextSampleMs;
    live.phases.clear();
    for (int i = 1; i <= live.count; ++i) {
      const std::vector<std::int64_t>& list = live.onsets[i];
      const auto after = std::upper_bound(list.begin(), list.end(), t);
      // t lies at or after the first onset and before the last one.
      live.phases.push_back(phaseBetween(*(after - 1), *after, t));
    }
    pushSample(live, t, live.phases);
    live.nextSampleMs += live.sampleMs;
  }
  // Onsets before the interval of the next sample are no longer needed.
  for (int i = 1; i <= live.count; ++i) {
    std::vector<std::int64_t>& list = live.onsets[i];
    const auto after = std::upper_bound(list.begin(), list.end(), live.nextSampleMs);
    if (after - list.begin() > 1) list.erase(list.begin(), after - 1);
  }
}

}  // namespace

LiveSynchrony& liveSynchrony() {
  static LiveSynchrony instance;
  return instance;
}

void startLiveSynchrony(LiveSynchrony& live, int count, Millis startMillis) {
  const bool enabled = live.enabled;
  live = LiveSynchrony{};
  live.enabled = enabled;
  live.running = true;
  live.count = count;
  live.startMillis = startMillis;
  live.onsets.assign(static_cast<std::size_t>(count) + 1, {});
}

void stopLiveSynchrony(LiveSynchrony& live) {
  live.running = false;
}

void addLiveOnset(LiveSynchrony& live, Millis time, int individual) {
  if (individual < 1 || individual > live.count) return;
  const std::int64_t t = wrappingSubtract(time, live.startMillis);
  live.latestMs = std::max(live.latestMs, t);
  keepSpan(live);
  std::vector<std::int64_t>& list = live.onsets[individual];
  if (list.empty()) {
    list.push_back(t);
    if (++live.seen < live.count) return;
    live.earliestLast = earliestLastOnset(live);
  } else {
    const std::int64_t oldLast = list.back();
    // Out of order only by a little: the sorted place is near the back.
    list.insert(std::upper_bound(list.begin(), list.end(), t), t);
    if (live.seen < live.count || oldLast != live.earliestLast) return;
    live.earliestLast = earliestLastOnset(live);
  }
  takeCompleteSamples(live);
}

void addLiveSample(LiveSynchrony& live, Millis time, std::span<const double> phases) {
  live.latestMs = wrappingSubtract(time, live.startMillis);
  pushSample(live, live.latestMs, phases);
}

}  // namespace zirp
