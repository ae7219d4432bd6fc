// The clock reading, the period draw, the loops of responses and the scatter's perceptions.
#include "model/draws.hpp"

#include <cstdint>

#include "platform/clock.hpp"
#include "platform/random.hpp"

namespace zirp {

namespace {

// A drawn period below 1 ms is drawn again; this bound only matters for settings no
// dialog can produce (a distribution that cannot reach 1 ms at all).
constexpr int kPeriodDrawLimit = 1000;

std::int32_t drawPeriodOnce(const SimSettings& s, RandomState& random) {
  if (s.gaussianPeriods) return roundHalfAway(normalDraw(random, s.meanPeriod, s.periodSpread));
  const std::int32_t spread = s.periodSpread;
  return s.meanPeriod - spread + uniformInt(random, 2 * spread + 1);
}

}  // namespace

Millis clockMillis() {
  return platformMillis();
}

std::int32_t drawPeriod(const SimSettings& s, RandomState& random) {
  std::int32_t period = drawPeriodOnce(s, random);
  for (int attempt = 1; period < 1 && attempt < kPeriodDrawLimit; ++attempt) {
    period = drawPeriodOnce(s, random);
  }
  return period < 1 ? 1 : period;
}

// One loop over the hearers on a local copy of the generator's state, so that it stays
// in registers from the first hearer to the last.
void applyPhaseResponses(const SimSettings& s, RandomState& random, Population& population,
                         const std::int16_t* hearers, int count, Millis chirpTime) {
  RandomState state = random;
  for (int k = 0; k < count; ++k) {
    Oscillator& hearer = population[hearers[k]];
    hearer.cycleStart = respondedCycleStart(s, hearer.cycleStart, hearer.period, chirpTime,
                                            [&state] { return sumOfTwelve(state); });
  }
  random = state;
}

void applyPhaseResponsesToAllBut(const SimSettings& s, RandomState& random, Population& population,
                                 int count, int sender, Millis chirpTime) {
  RandomState state = random;
  for (int i = 1; i <= count; ++i) {
    if (i == sender) continue;
    Oscillator& hearer = population[i];
    hearer.cycleStart = respondedCycleStart(s, hearer.cycleStart, hearer.period, chirpTime,
                                            [&state] { return sumOfTwelve(state); });
  }
  random = state;
}

PrcScatter drawPrcPerceptions(const SimSettings& s, RandomState& random) {
  PrcScatter points(kPrcScatterPoints);
  for (PrcPerception& point : points) {
    Oscillator test;
    test.period = 1000;
    test.cycleStart = 0;
    point.chirpTime = roundHalfAway(1000.0 * uniformReal(random));
    applyPhaseResponse(s, random, test, point.chirpTime);
    point.cycleStart = test.cycleStart;
  }
  return points;
}

}  // namespace zirp
