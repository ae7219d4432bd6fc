// One individual, a population of them, and the layouts and start states of a run.
#pragma once

#include <array>
#include <cstdint>

#include "model/settings.hpp"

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

void layoutLine(const ScreenRect& area, Population& population);
void layoutSquareGrid(const ScreenRect& area, Population& population);
// Random placement under the spacing rule; once one individual has had
// kScatterRejectionLimit candidates rejected, it and all later ones are put, without
// further draws, on the pixel of the area farthest from those already placed.
void layoutScattered(const ScreenRect& area, Population& population);
void setStartTimes(Population& population, bool synchronous);

}  // namespace zirp
