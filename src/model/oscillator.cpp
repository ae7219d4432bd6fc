// The three layouts (line, square grid, random scatter) and the start state of a run.
// Each layout handles the individuals in number order and draws the period before the
// position, so the random sequence is consumed period, position, period, position, ...
#include "model/oscillator.hpp"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "model/draws.hpp"
#include "platform/random.hpp"

namespace zirp {

namespace {

void startIndividual(Oscillator& o) {
  o.cycleStart = 0;
  o.chirping = true;
  o.period = drawPeriod();
}

int checkedCount() {
  const int count = simSettings().individualCount;
  assert(count <= kPopulationCapacity);
  return std::clamp(count, 0, kPopulationCapacity);
}

bool tooClose(const Population& population, int before, int x, int y) {
  for (int j = 1; j < before; ++j) {
    if (std::abs(x - population[j].x) < kScatterSpacing &&
        std::abs(y - population[j].y) < kScatterSpacing) {
      return true;
    }
  }
  return false;
}

// Places individuals first..count on the pixel of the allowed range that lies farthest
// (in the larger of the two axis distances, the measure of the spacing rule) from all
// individuals placed so far; ties go to the first pixel in row-major order. A distance
// map over the range makes each placement one pass over it.
void placeFarthest(Population& population, int first, int count, int xLow, int xHigh, int yLow,
                   int yHigh) {
  const int columns = xHigh - xLow + 1;
  const int rows = yHigh - yLow + 1;
  std::vector<int> distance(static_cast<std::size_t>(columns) * rows, 1 << 30);
  auto lowerDistances = [&](int px, int py) {
    for (int r = 0; r < rows; ++r) {
      const int dy = std::abs(yLow + r - py);
      int* row = &distance[static_cast<std::size_t>(r) * columns];
      for (int c = 0; c < columns; ++c) {
        row[c] = std::min(row[c], std::max(std::abs(xLow + c - px), dy));
      }
    }
  };
  for (int j = 1; j < first; ++j) lowerDistances(population[j].x, population[j].y);
  for (int i = first; i <= count; ++i) {
    if (i != first) startIndividual(population[i]);  // first's period is already drawn
    const auto best = std::max_element(distance.begin(), distance.end());
    const int cell = static_cast<int>(best - distance.begin());
    population[i].x = static_cast<std::int16_t>(xLow + cell % columns);
    population[i].y = static_cast<std::int16_t>(yLow + cell / columns);
    lowerDistances(population[i].x, population[i].y);
  }
}

}  // namespace

void layoutLine(const ScreenRect& area, Population& population) {
  const int count = checkedCount();
  const auto width = static_cast<std::uint16_t>(area.x2 - area.x1);
  const auto step = static_cast<std::uint16_t>(width / static_cast<std::uint16_t>(count + 1));
  const auto mid = static_cast<std::int16_t>((area.y2 - area.y1) / 2);
  for (int i = 1; i <= count; ++i) {
    startIndividual(population[i]);
    population[i].x = static_cast<std::int16_t>(i * step);
    population[i].y = mid;
  }
}

void layoutSquareGrid(const ScreenRect& area, Population& population) {
  const int count = checkedCount();
  int side = 0;
  while ((side + 1) * (side + 1) <= count) ++side;
  if (side == 0) return;
  const int stepX = (area.x2 - area.x1) / (side + 1);
  const int stepY = (area.y2 - area.y1) / (side + 1);
  for (int j = 0; j < side * side; ++j) {
    Oscillator& o = population[j + 1];
    startIndividual(o);
    o.x = static_cast<std::int16_t>((j % side + 1) * stepX);
    o.y = static_cast<std::int16_t>((j / side + 1) * stepY);
  }
}

void layoutScattered(const ScreenRect& area, Population& population) {
  const int count = checkedCount();
  const int w = area.x2 - area.x1 - 10;
  const int h = area.y2 - area.y1 - 10;
  for (int i = 1; i <= count; ++i) {
    startIndividual(population[i]);
    for (int rejected = 0;; ++rejected) {
      if (rejected == kScatterRejectionLimit) {
        // Random placement has (almost surely) jammed: the rest go where there is most room.
        placeFarthest(population, i, count, 5 + std::min(w, 0), 5 + std::max(w, 0),
                      5 + std::min(h, 0), 5 + std::max(h, 0));
        return;
      }
      const int x = roundHalfAway(w * uniformReal()) + 5;
      const int y = roundHalfAway(h * uniformReal()) + 5;
      if (!tooClose(population, i, x, y)) {
        population[i].x = static_cast<std::int16_t>(x);
        population[i].y = static_cast<std::int16_t>(y);
        break;
      }
    }
  }
}

void setStartTimes(Population& population, bool synchronous) {
  const int count = checkedCount();
  const Millis now = clockMillis();
  simSettings().runStartMillis = now;
  for (int i = 1; i <= count; ++i) {
    Oscillator& o = population[i];
    if (synchronous) {
      o.cycleStart = now;
      o.chirping = true;
    } else {
      const std::int32_t offset = roundHalfAway(o.period * uniformReal());
      o.cycleStart =
          static_cast<Millis>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(offset));
      o.chirping = offset == 0;
    }
  }
}

}  // namespace zirp
