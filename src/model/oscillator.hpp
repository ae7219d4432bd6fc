// One individual, a population of them, and the layouts and start states of a run.
#pragma once

#include <array>
#include <cstdint>

#include "model/settings.hpp"
#include "platform/random.hpp"

namespace zirp {

struct Oscillator {
  std::int32_t period = 0;  // ms
  Millis cycleStart = 0;    // next chirp due at cycleStart + period
  bool chirping = false;
  std::int16_t x = 0;  // relative to the population area
  std::int16_t y = 0;
};

constexpr int kPopulationCapacity = 200;
// Slots 1..200; slot 0 is unused so that individuals keep their numbers.
using Population = std::array<Oscillator, kPopulationCapacity + 1>;

struct ScreenRect {
  std::int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The scatter keeps individuals at least this far apart along x or along y.
constexpr int kScatterSpacing = 15;
// Rejected random candidates for one individual after which the scatter stops drawing
// and places the rest deterministically (see layoutScattered).
constexpr int kScatterRejectionLimit = 100000;

// The individuals in use, 1..count: individualCount of `s` within the capacity (the
// dialogs keep it there; a count set by hand is clamped, not trusted).
int populationCount(const SimSettings& s);
// Whole part of the square root of n >= 0: the side of the plane's grid.
int wholeSquareRoot(int n);

// The layouts give individuals 1..populationCount(s) their periods (drawn from `random`
// under `s`) and places, relative to the area's top-left corner.
void layoutLine(const ScreenRect& area, Population& population, const SimSettings& s,
                RandomState& random);
void layoutSquareGrid(const ScreenRect& area, Population& population, const SimSettings& s,
                      RandomState& random);
// Random placement under the spacing rule; once one individual has had
// kScatterRejectionLimit candidates rejected, it and all later ones are put, without
// further draws, on the pixel of the area farthest from those already placed.
void layoutScattered(const ScreenRect& area, Population& population, const SimSettings& s,
                     RandomState& random);
// The time course's population: periods only, every individual at place (0, 0).
void initSequencePopulation(Population& population, const SimSettings& s, RandomState& random);
// Start phases at time `now` (the clock reading of a real-time run, 0 in the time
// course): all chirp at `now` when `s` starts synchronously, otherwise each begins at a
// random point of its first cycle and chirps at `now` only when that point rounds to 0.
void setStartTimes(Population& population, const SimSettings& s, RandomState& random, Millis now);

}  // namespace zirp
