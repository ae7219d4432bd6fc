// The clock reading, the period draw, and the response under the process's settings.
#include "model/draws.hpp"

#include <cstdint>

#include "platform/clock.hpp"
#include "platform/random.hpp"

namespace zirp {

namespace {

// A drawn period below 1 ms is drawn again; this bound only matters for settings no
// dialog can produce (a distribution that cannot reach 1 ms at all).
constexpr int kPeriodDrawLimit = 1000;

std::int32_t drawPeriodOnce(const SimSettings& s) {
  if (s.gaussianPeriods) return roundHalfAway(normalDraw(s.meanPeriod, s.periodSpread));
  const std::int32_t spread = s.periodSpread;
  return s.meanPeriod - spread + uniformInt(2 * spread + 1);
}

}  // namespace

Millis clockMillis() {
  return platformMillis();
}

std::int32_t drawPeriod() {
  const SimSettings& s = simSettings();
  std::int32_t period = drawPeriodOnce(s);
  for (int attempt = 1; period < 1 && attempt < kPeriodDrawLimit; ++attempt) {
    period = drawPeriodOnce(s);
  }
  return period < 1 ? 1 : period;
}

double phaseResponseCurve(double phase) {
  return phaseResponseCurve(simSettings(), phase);
}

void applyPhaseResponse(Oscillator& hearer, Millis chirpTime) {
  applyPhaseResponse(simSettings(), hearer, chirpTime);
}

// One loop over the hearers on a local copy of the generator's state, so that it stays
// in registers from the first hearer to the last.
void applyPhaseResponses(const SimSettings& s, Population& population, const std::int16_t* hearers,
                         int count, Millis chirpTime) {
  RandomState state = theRandomState;
  for (int k = 0; k < count; ++k) {
    respondToChirp(s, population[hearers[k]], chirpTime, [&state] { return sumOfTwelve(state); });
  }
  theRandomState = state;
}

void applyPhaseResponsesToAllBut(const SimSettings& s, Population& population, int count,
                                 int sender, Millis chirpTime) {
  RandomState state = theRandomState;
  for (int i = 1; i <= count; ++i) {
    if (i == sender) continue;
    respondToChirp(s, population[i], chirpTime, [&state] { return sumOfTwelve(state); });
  }
  theRandomState = state;
}

}  // namespace zirp
