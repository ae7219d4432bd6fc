// The clock reading, the random draws and the phase-response rule of the model.
//
// A hearer that perceives a chirp at phase p of its own cycle (with noise) shifts its
// cycle start by a fraction of its period given by a two-branch cubic with a jump at
// `jumpPhase`: early chirps may only delay it, late chirps may only advance it. The
// order and number of random draws is part of the result: a run is reproducible from
// its seed, so every call consumes exactly the numbers it is documented to consume.
//
// Every draw takes the generator state and the settings it reads as arguments, so that a
// run owns both and two runs can proceed on two threads. The draws and the response are
// inline: a scheduler's loop over its hearers then runs on the generator's state in
// registers, with the settings looked up once.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "model/millis.hpp"
#include "model/oscillator.hpp"
#include "model/settings.hpp"
#include "platform/random.hpp"

namespace zirp {

// Milliseconds in steps of 10, 32-bit signed.
Millis clockMillis();

// The next twelve numbers of `state`'s sequence as the whole numbers next() >> 11, summed
// in order. Each uniform real is such a number times 2^-53; scaling by a power of two
// commutes with every rounding of these sums (all far from the subnormal range), so this
// sum scaled once is bit for bit the sum of the twelve reals.
// The sum starts at the first number rather than at 0.0 + it, the same value (no number
// is -0.0) one addition sooner.
inline double sumOfTwelve(RandomState& state) {
  double sum = static_cast<double>(nextRandom(state) >> 11);
#pragma GCC unroll 11
  for (int i = 1; i < 12; ++i) sum = sum + static_cast<double>(nextRandom(state) >> 11);
  return sum;
}

// mean + spread * (sum of the twelve reals - 6), given sumOfTwelve's sum.
inline double normalFromSum(double wholeSum, double mean, double spread) {
  // The scaling by 2^-53 moves past the subtraction (of 6 * 2^53) and into the spread,
  // one multiplication fewer on the way to the result, with the same bits: each
  // intermediate is a power-of-two multiple of the plain form's, and none comes near the
  // subnormal range unless the spread itself is below 2^-969, which takes the plain form.
  if (std::fabs(spread) >= 0x1.0p-969 || spread == 0.0)
    return (wholeSum - 0x1.8p+55) * (spread * 0x1.0p-53) + mean;
  return (wholeSum * 0x1.0p-53 - 6.0) * spread + mean;
}

// Sum of twelve uniform reals of `random`, minus 6, times spread, plus mean.
inline double normalDraw(RandomState& random, double mean, double spread) {
  return normalFromSum(sumOfTwelve(random), mean, spread);
}

// A free-running period from the distribution of `s` (redrawn while below 1 ms).
std::int32_t drawPeriod(const SimSettings& s, RandomState& random);

// Rounds to the nearest integer, halves away from zero.
inline std::int32_t roundHalfAway(double value) {
  // Beyond 32 bits the result saturates instead of being undefined; NaN gives 0.
  if (!(value > -2147483648.5)) return std::isnan(value) ? 0 : INT32_MIN;
  if (value >= 2147483647.5) return INT32_MAX;
  // The largest double below one half: adding 0.5 itself would carry 0.49999999999999994
  // up to 1, while this sum rounds to the next integer exactly for a fraction of .5 and
  // above, and the conversion truncates toward zero (one instruction, unlike std::round).
  return static_cast<std::int32_t>(value + std::copysign(0.49999999999999994, value));
}

// One branch of the curve: c[0] + c[1] p + c[2] p^2 + c[3] p^3, summed in this order.
inline double cubicOfPhase(const std::array<double, 4>& c, double phase) {
  const double cubic = c[3] * phase * phase * phase;
  const double square = c[2] * phase * phase;
  const double linear = c[1] * phase + c[0];
  return (linear + square) + cubic;
}
// Shift in periods for a perceived phase under the settings `s`, with the early and late
// clipping.
inline double phaseResponseCurve(const SimSettings& s, double phase) {
  // Both branches are evaluated and one is picked: the arithmetic then starts as soon as
  // the phase is known instead of waiting for the comparison that chooses the branch.
  const double below = cubicOfPhase(s.belowJump, phase);
  const double above = cubicOfPhase(s.aboveJump, phase);
  double shift = phase < s.jumpPhase ? below : above;
  if (phase < 0.4 && shift < 0) shift = 0;
  if (phase > 0.8 && shift > 0) shift = 0;
  return shift;
}

// The core of the response, shared by the chorus and the automaton: the new cycle start
// of a hearer with `cycleStart` and `period` that perceives a chirp whose onset is at
// `chirpTime`, with the sums of twelve numbers from `nextSum` (sumOfTwelve's kind): one
// for the perceived phase, and one more for the shift when that phase lies inside the
// cycle. Unbounded: the automaton adds its own clamp.
template <typename NextSum>
inline Millis respondedCycleStart(const SimSettings& s, Millis cycleStart, std::int32_t period,
                                  Millis chirpTime, NextSum&& nextSum) {
  const Millis elapsed = wrappingSubtract(chirpTime, cycleStart);
  double phase = static_cast<double>(elapsed) / static_cast<double>(period);
  phase = normalFromSum(nextSum(), phase, s.phaseSpread);
  // Written as a negated test so that a NaN phase (a zero period set by hand) is ignored too.
  if (!(phase > 0 && phase < 1)) return cycleStart;
  double shift = phaseResponseCurve(s, phase);
  shift = normalFromSum(nextSum(), shift, s.shiftSpread);
  return wrappingAdd(cycleStart, roundHalfAway(shift * period));
}

// The hearer's response to a chirp whose onset is at `chirpTime`, under the settings `s`,
// drawing from `random`: 12 numbers for the perceived phase, and 12 more for the shift
// when that phase lies inside the cycle.
inline void applyPhaseResponse(const SimSettings& s, RandomState& random, Oscillator& hearer,
                               Millis chirpTime) {
  hearer.cycleStart = respondedCycleStart(s, hearer.cycleStart, hearer.period, chirpTime,
                                          [&random] { return sumOfTwelve(random); });
}

// applyPhaseResponse for each of `hearers` (individual numbers) in turn: the same result
// and the same numbers used.
void applyPhaseResponses(const SimSettings& s, RandomState& random, Population& population,
                         const std::int16_t* hearers, int count, Millis chirpTime);
// The same for individuals 1..count but `sender`, in number order (everyone hears
// everyone), without a list of them.
void applyPhaseResponsesToAllBut(const SimSettings& s, RandomState& random, Population& population,
                                 int count, int sender, Millis chirpTime);

// One noisy perception of the scatter plot: a test individual with period 1000 and
// cycle start 0 hears a chirp at `chirpTime` (0..1000) and ends at `cycleStart`.
struct PrcPerception {
  Millis chirpTime = 0;
  Millis cycleStart = 0;
};
constexpr int kPrcScatterPoints = 500;
using PrcScatter = std::vector<PrcPerception>;
// The scatter's 500 perceptions, with all their noise: 1 + 12 (+ 12) numbers each. A
// run's start draws them between the layout and the start times, so that a display
// only has to plot them.
PrcScatter drawPrcPerceptions(const SimSettings& s, RandomState& random);

}  // namespace zirp
