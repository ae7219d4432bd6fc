// The three layouts (line, square grid, random scatter), the time course's population,
// and the start state of a run.
// Each layout handles the individuals in number order and draws the period before the
// position, so the random sequence is consumed period, position, period, position, ...
#include "model/oscillator.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "model/draws.hpp"
#include "platform/random.hpp"

namespace zirp {

namespace {

void startIndividual(Oscillator& o, const SimSettings& s, RandomState& random) {
  o.cycleStart = 0;
  o.chirping = true;
  o.period = drawPeriod(s, random);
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

// The scatter's candidates lie in one rectangle of pixels; a layout over it keeps a map
// with a cell per pixel. Beyond this many cells (areas no screen has) the layouts fall
// back to comparing with everyone placed.
constexpr std::int64_t kScatterMapCells = std::int64_t{1} << 22;

struct PixelRange {
  int xLow, xHigh, yLow, yHigh;
  int columns() const { return xHigh - xLow + 1; }
  int rows() const { return yHigh - yLow + 1; }
  std::int64_t cells() const { return std::int64_t{columns()} * rows(); }
  bool contains(int x, int y) const { return xLow <= x && x <= xHigh && yLow <= y && y <= yHigh; }
};

// The positions the spacing rule forbids, marked as individuals are placed: one lookup
// per candidate instead of a pass over everyone placed before it.
struct ForbiddenMap {
  PixelRange range{};
  std::vector<std::uint8_t> forbidden;  // empty: not kept, ask tooClose

  void forbidAround(int x, int y) {
    const int reach = kScatterSpacing - 1;
    const int c0 = std::max(x - reach, range.xLow) - range.xLow;
    const int c1 = std::min(x + reach, range.xHigh) - range.xLow;
    if (c0 > c1) return;
    for (int py = std::max(y - reach, range.yLow); py <= std::min(y + reach, range.yHigh); ++py) {
      std::uint8_t* row = &forbidden[static_cast<std::size_t>(py - range.yLow) * range.columns()];
      std::fill(row + c0, row + c1 + 1, std::uint8_t{1});
    }
  }
  bool isForbidden(int x, int y) const {
    return forbidden[static_cast<std::size_t>(y - range.yLow) * range.columns() +
                     (x - range.xLow)] != 0;
  }
};

// Places individuals first..count on the pixel of `range` that lies farthest (in the
// larger of the two axis distances, the measure of the spacing rule) from all
// individuals placed so far; ties go to the first pixel in row-major order. The
// distance map starts as an exact chessboard distance transform of those placed (two
// passes), each placement lowers only the cells nearer to it than the distance it was
// placed at, and each row keeps its largest distance, so a placement costs its window.
void placeFarthest(Population& population, int first, int count, const PixelRange& range,
                   const SimSettings& s, RandomState& random) {
  const int columns = range.columns();
  const int rows = range.rows();
  constexpr int kFar = 1 << 30;
  std::vector<int> distance(static_cast<std::size_t>(columns) * rows, kFar);
  auto at = [&](int r, int c) -> int& {
    return distance[static_cast<std::size_t>(r) * columns + c];
  };
  auto lowerDistances = [&](int px, int py, int r0, int r1, int c0, int c1) {
    for (int r = r0; r <= r1; ++r) {
      const int dy = std::abs(range.yLow + r - py);
      int* row = &at(r, 0);
      for (int c = c0; c <= c1; ++c) {
        row[c] = std::min(row[c], std::max(std::abs(range.xLow + c - px), dy));
      }
    }
  };
  bool seeded = false;
  for (int j = 1; j < first; ++j) {
    const int x = population[j].x, y = population[j].y;
    if (range.contains(x, y)) {
      at(y - range.yLow, x - range.xLow) = 0;
      seeded = true;
    }
  }
  if (seeded) {
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        int d = at(r, c);
        if (c > 0) d = std::min(d, at(r, c - 1) + 1);
        if (r > 0) {
          d = std::min(d, at(r - 1, c) + 1);
          if (c > 0) d = std::min(d, at(r - 1, c - 1) + 1);
          if (c + 1 < columns) d = std::min(d, at(r - 1, c + 1) + 1);
        }
        at(r, c) = d;
      }
    }
    for (int r = rows - 1; r >= 0; --r) {
      for (int c = columns - 1; c >= 0; --c) {
        int d = at(r, c);
        if (c + 1 < columns) d = std::min(d, at(r, c + 1) + 1);
        if (r + 1 < rows) {
          d = std::min(d, at(r + 1, c) + 1);
          if (c + 1 < columns) d = std::min(d, at(r + 1, c + 1) + 1);
          if (c > 0) d = std::min(d, at(r + 1, c - 1) + 1);
        }
        at(r, c) = d;
      }
    }
  }
  // Placed individuals outside the range (none, as the layouts call this) count as well.
  for (int j = 1; j < first; ++j) {
    const int x = population[j].x, y = population[j].y;
    if (!range.contains(x, y)) lowerDistances(x, y, 0, rows - 1, 0, columns - 1);
  }
  std::vector<int> rowMax(static_cast<std::size_t>(rows));
  auto refreshRows = [&](int r0, int r1) {
    for (int r = r0; r <= r1; ++r) {
      const int* row = &at(r, 0);
      rowMax[r] = *std::max_element(row, row + columns);
    }
  };
  refreshRows(0, rows - 1);
  for (int i = first; i <= count; ++i) {
    if (i != first) startIndividual(population[i], s, random);  // first's period is drawn
    const int r = static_cast<int>(std::max_element(rowMax.begin(), rowMax.end()) - rowMax.begin());
    const int* row = &at(r, 0);
    const int c = static_cast<int>(std::max_element(row, row + columns) - row);
    const int reach = at(r, c);  // only cells nearer than this can come nearer
    const int px = range.xLow + c, py = range.yLow + r;
    population[i].x = static_cast<std::int16_t>(px);
    population[i].y = static_cast<std::int16_t>(py);
    const int r0 = std::max(0, r - reach + 1), r1 = std::min(rows - 1, r + reach - 1);
    const int c0 = std::max(0, c - reach + 1), c1 = std::min(columns - 1, c + reach - 1);
    if (r0 <= r1 && c0 <= c1) {
      lowerDistances(px, py, r0, r1, c0, c1);
      refreshRows(r0, r1);
    }
  }
}

}  // namespace

int populationCount(const SimSettings& s) {
  const int count = s.individualCount;
  assert(count >= 0 && count <= kPopulationCapacity);
  return std::clamp(count, 0, kPopulationCapacity);
}

int wholeSquareRoot(int n) {
  int side = static_cast<int>(std::sqrt(static_cast<double>(n)));
  // Guards the truncation against a root that comes out just below a whole number.
  while (side * side > n) --side;
  while ((side + 1) * (side + 1) <= n) ++side;
  return side;
}

void layoutLine(const ScreenRect& area, Population& population, const SimSettings& s,
                RandomState& random) {
  const int count = populationCount(s);
  const auto width = static_cast<std::uint16_t>(area.x2 - area.x1);
  const auto step = static_cast<std::uint16_t>(width / static_cast<std::uint16_t>(count + 1));
  const auto mid = static_cast<std::int16_t>((area.y2 - area.y1) / 2);
  for (int i = 1; i <= count; ++i) {
    startIndividual(population[i], s, random);
    population[i].x = static_cast<std::int16_t>(i * step);
    population[i].y = mid;
  }
}

void layoutSquareGrid(const ScreenRect& area, Population& population, const SimSettings& s,
                      RandomState& random) {
  const int count = populationCount(s);
  const int side = wholeSquareRoot(count);
  if (side == 0) return;
  const int stepX = (area.x2 - area.x1) / (side + 1);
  const int stepY = (area.y2 - area.y1) / (side + 1);
  for (int j = 0; j < side * side; ++j) {
    Oscillator& o = population[j + 1];
    startIndividual(o, s, random);
    o.x = static_cast<std::int16_t>((j % side + 1) * stepX);
    o.y = static_cast<std::int16_t>((j / side + 1) * stepY);
  }
}

void layoutScattered(const ScreenRect& area, Population& population, const SimSettings& s,
                     RandomState& random) {
  const int count = populationCount(s);
  const int w = area.x2 - area.x1 - 10;
  const int h = area.y2 - area.y1 - 10;
  // Where the draws can land: 5 + a rounded fraction of w (or of h), both ends included.
  const PixelRange range{5 + std::min(w, 0), 5 + std::max(w, 0), 5 + std::min(h, 0),
                         5 + std::max(h, 0)};
  ForbiddenMap map;
  if (range.cells() <= kScatterMapCells) {
    map.range = range;
    map.forbidden.assign(static_cast<std::size_t>(range.cells()), 0);
  }
  for (int i = 1; i <= count; ++i) {
    startIndividual(population[i], s, random);
    for (int rejected = 0;; ++rejected) {
      if (rejected == kScatterRejectionLimit) {
        // Random placement has (almost surely) jammed: the rest go where there is most room.
        placeFarthest(population, i, count, range, s, random);
        return;
      }
      const int x = roundHalfAway(w * uniformReal(random)) + 5;
      const int y = roundHalfAway(h * uniformReal(random)) + 5;
      const bool forbidden =
          map.forbidden.empty() ? tooClose(population, i, x, y) : map.isForbidden(x, y);
      if (!forbidden) {
        population[i].x = static_cast<std::int16_t>(x);
        population[i].y = static_cast<std::int16_t>(y);
        if (!map.forbidden.empty()) map.forbidAround(x, y);
        break;
      }
    }
  }
}

void initSequencePopulation(Population& population, const SimSettings& s, RandomState& random) {
  const int count = populationCount(s);
  for (int i = 1; i <= count; ++i) {
    Oscillator& o = population[i];
    startIndividual(o, s, random);
    o.x = 0;
    o.y = 0;
  }
}

void setStartTimes(Population& population, const SimSettings& s, RandomState& random, Millis now) {
  const int count = populationCount(s);
  for (int i = 1; i <= count; ++i) {
    Oscillator& o = population[i];
    if (s.synchronousStart) {
      o.cycleStart = now;
      o.chirping = true;
    } else {
      const std::int32_t offset = roundHalfAway(o.period * uniformReal(random));
      o.cycleStart = wrappingSubtract(now, offset);
      o.chirping = offset == 0;
    }
  }
}

}  // namespace zirp
