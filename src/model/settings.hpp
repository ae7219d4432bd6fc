// The one settings record of the process and the reset of the oscillator settings.
#pragma once

#include <array>
#include <cstdint>

#include "model/millis.hpp"

namespace zirp {

struct SimSettings {
  Millis runStartMillis = 0;
  std::int16_t individualCount = 16;
  bool synchronousStart = false;
  double phaseSpread = 0.02;
  double shiftSpread = 0.02;
  std::uint16_t chirpDuration = 250;
  std::int16_t meanPeriod = 2000;
  std::int16_t periodSpread = 100;
  bool fourNeighbours = true;
  bool singleTraces = true;
  bool gaussianPeriods = true;
  double jumpPhase = 0.72;
  // Index k - 1 holds coefficient k, the factor of phase^(k - 1).
  std::array<double, 4> belowJump{-0.0467, 0.7127, -1.8697, 2.0308};
  std::array<double, 4> aboveJump{-0.8445, 0.8773, 0.0, 0.0};
  std::int16_t sequenceTimeStep = 100;
  std::int16_t gridTimeStep = 10;
  std::int16_t traceWidth = 2;
  std::int16_t traceBand = 1;    // drawing cursor of the time-course display, not a setting
  std::int16_t traceColumn = 0;  // likewise
  std::int32_t shiftBandPercent = 7;
  std::int16_t gridRows = 50;
  std::int16_t gridColumns = 50;
  bool gridTorus = true;
  bool colourByPhase = true;
  std::int16_t cellSize = 6;
  std::array<std::int16_t, 10> cellColours{14, 12, 4, 13, 5, 1, 3, 11, 2, 10};

  bool operator==(const SimSettings&) const = default;
};

// The process's record; tests reset it with `simSettings() = SimSettings{}`. A plain
// global with constant initialisation, so that the engines' hot loops reach it without
// a call and the guard of a function-local static.
extern constinit SimSettings theSimSettings;
inline SimSettings& simSettings() {
  return theSimSettings;
}

// Chirp duration, jump phase and the eight coefficients back to their defaults.
void resetOscillatorDefaults();

}  // namespace zirp
