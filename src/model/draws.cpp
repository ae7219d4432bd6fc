// The clock reading, the random draws and the phase-response rule.
//
// A hearer that perceives a chirp at phase p of its own cycle (with noise) shifts its
// cycle start by a fraction of its period given by a two-branch cubic with a jump at
// `jumpPhase`: early chirps may only delay it, late chirps may only advance it. The
// order and number of random draws is part of the result: a run is reproducible from
// its seed, so every call consumes exactly the numbers it is documented to consume.
#include "model/draws.hpp"

#include <array>
#include <cmath>
#include <cstdint>

#include "platform/clock.hpp"
#include "platform/random.hpp"

namespace zirp {

namespace {

// A drawn period below 1 ms is drawn again; this bound only matters for settings no
// dialog can produce (a distribution that cannot reach 1 ms at all).
constexpr int kPeriodDrawLimit = 1000;

// 32-bit two's complement addition without signed overflow.
Millis wrappingAdd(Millis a, std::int32_t b) {
  return static_cast<Millis>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

Millis wrappingSubtract(Millis a, Millis b) {
  return static_cast<Millis>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

std::int32_t drawPeriodOnce(const SimSettings& s) {
  if (s.gaussianPeriods) return roundHalfAway(normalDraw(s.meanPeriod, s.periodSpread));
  const std::int32_t spread = s.periodSpread;
  return s.meanPeriod - spread + uniformInt(2 * spread + 1);
}

// The curve with the settings passed in, so that a response looks them up only once.
double curveShift(const SimSettings& s, double phase) {
  const std::array<double, 4>& c = phase < s.jumpPhase ? s.belowJump : s.aboveJump;
  const double cubic = c[3] * phase * phase * phase;
  const double square = c[2] * phase * phase;
  const double linear = c[1] * phase + c[0];
  double shift = (linear + square) + cubic;
  if (phase < 0.4 && shift < 0) shift = 0;
  if (phase > 0.8 && shift > 0) shift = 0;
  return shift;
}

}  // namespace

Millis clockMillis() {
  return platformMillis();
}

std::int32_t roundHalfAway(double value) {
  // Beyond 32 bits the result saturates instead of being undefined; NaN gives 0.
  if (!(value > -2147483648.5)) return std::isnan(value) ? 0 : INT32_MIN;
  if (value >= 2147483647.5) return INT32_MAX;
  // The largest double below one half: adding 0.5 itself would carry 0.49999999999999994
  // up to 1, while this sum rounds to the next integer exactly for a fraction of .5 and
  // above, and the conversion truncates toward zero (one instruction, unlike std::round).
  return static_cast<std::int32_t>(value + std::copysign(0.49999999999999994, value));
}

double normalDraw(double mean, double spread) {
  double sum = 0.0;
  // Twelve calls in a row instead of a loop: the same sums in the same order, but the
  // speed no longer depends on where the loop's jump happens to fall.
#pragma GCC unroll 12
  for (int i = 0; i < 12; ++i) sum = sum + uniformReal();
  return (sum - 6.0) * spread + mean;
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
  return curveShift(simSettings(), phase);
}

void applyPhaseResponse(Oscillator& hearer, Millis chirpTime) {
  const SimSettings& s = simSettings();
  const Millis elapsed = wrappingSubtract(chirpTime, hearer.cycleStart);
  double phase = static_cast<double>(elapsed) / static_cast<double>(hearer.period);
  phase = normalDraw(phase, s.phaseSpread);
  // Written as a negated test so that a NaN phase (a zero period set by hand) is ignored too.
  if (!(phase > 0 && phase < 1)) return;
  double shift = curveShift(s, phase);
  shift = normalDraw(shift, s.shiftSpread);
  hearer.cycleStart = wrappingAdd(hearer.cycleStart, roundHalfAway(shift * hearer.period));
}

}  // namespace zirp
