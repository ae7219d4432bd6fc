// The clock reading, the random draws and the phase-response rule of the model.
#pragma once

#include <cstdint>

#include "model/oscillator.hpp"
#include "model/settings.hpp"

namespace zirp {

// Milliseconds in steps of 10, 32-bit signed.
Millis clockMillis();
// Sum of twelve uniform reals, minus 6, times spread, plus mean.
double normalDraw(double mean, double spread);
// A free-running period from the settings' distribution (redrawn while below 1 ms).
std::int32_t drawPeriod();
// Shift in periods for a perceived phase, with the early and late clipping.
double phaseResponseCurve(double phase);
// The hearer's response to a chirp whose onset is at `chirpTime`.
void applyPhaseResponse(Oscillator& hearer, Millis chirpTime);
// Rounds to the nearest integer, halves away from zero.
std::int32_t roundHalfAway(double value);

}  // namespace zirp
