// Pacing of the views that step simulated time (the strip chart, the automaton). They
// run as fast as they can draw unless the user asks for a pace: then every step of
// simulated time also takes its share of the wall clock, like a chart recorder. Pacing
// only waits; it never changes what a step computes or draws.
#pragma once

#include <cstdint>
#include <string>

namespace zirp {

// How fast simulated time may run against the wall clock: `factor` simulated
// milliseconds per real millisecond; 0 means free (no waiting at all).
struct PaceSetting {
  double factor = 0.0;
};

// The accepted range of a speed-up factor.
constexpr double kPaceFactorMin = 0.01;
constexpr double kPaceFactorMax = 1000000.0;

// Reads "free", "real" or a factor as a plain decimal ("10", "0.5") within the range;
// false with `error` set to one line otherwise.
bool parsePaceSetting(const std::string& text, PaceSetting& pace, std::string& error);

// Called by a stepping view once per step, after the step is drawn, with the simulated
// milliseconds the step stands for. With a pace set it waits (through the front end,
// without spinning) until the step's share of wall-clock time has passed since the
// previous steps; a key ends the wait early so that Esc is answered at once. After a
// long stall (a page waiting for a key, a slow machine) pacing starts afresh instead of
// racing to catch up.
void paceSimulatedStep(std::int32_t simulatedMs);

}  // namespace zirp
