// Drawing of the automaton's screen. It draws only what it is handed: the scatter's
// perceptions come from the grid's start, and the cell size from the view's fit.
#include "grid/grid_display.hpp"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdio>
#include <vector>

#include "charts/chorus_charts.hpp"
#include "model/draws.hpp"
#include "platform/canvas.hpp"
#include "platform/cpu_features.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zirp {

namespace {

// Draws the automaton's screen and translates the state of cells into colours. The plain sink
// paints a cell's square from its phase or its shift code, while the screen sink works out in
// advance, for each period present, the times at which the phase colour changes, using the same
// percentage and slot functions. Both copy the cell size and the colour mode when they are
// constructed, so later changes to those settings do not reach them. The due masks mark, one bit
// an entry, which times have been reached, by the widest vector code the processor offers.
constexpr ScreenRect kScatterBox{10, 10, 110, 110};
constexpr ScreenRect kHistogramBox{10, 160, 110, 250};
constexpr int kGridLeft = 160;

// Slots count from 1, the table from 0; slot 0 would index far outside it.
int slotColour(int slot) {
  return simSettings().cellColours[static_cast<std::size_t>(slot - 1)];
}

void bar(int slot, int left, int top, int right, int bottom) {
  setDrawColour(slotColour(slot));
  setFillStyle(SolidFill, slotColour(slot));
  fillBar3d(left, top, right, bottom, 0, true);
}

void drawPhaseLegend(const ScreenRect& box) {
  const double unit = (box.x2 - box.x1) / 10.0;
  const int top = box.y2 + 1;
  const int bottom = top + 5;
  for (int i = 1; i <= 10; ++i) {
    // Each edge is rounded from its own position and not added up from rounded widths, so the bars
    // meet without gaps. In a box from 10 to 110 the unit is 10: the first bar covers 10 to 19,
    // the last 100 to 109.
    bar(i, box.x1 + roundHalfAway((i - 1) * unit), top, box.x1 + roundHalfAway(i * unit) - 1,
        bottom);
  }
  // The closing line takes the first colour again because phaseColour returns to slot 1 beyond 100
  // percent.
  setDrawColour(slotColour(1));
  drawLine(box.x2, top, box.x2, bottom);
}

void drawShiftLegend(const ScreenRect& box) {
  const int right = box.x1 - 1;
  const int left = right - 5;
  const int mid = (box.y2 - box.y1) / 2 + box.y1;
  // Height in pixels of one shift band: a box 100 high with a band of 10 percent gives 10.
  const double unit = simSettings().shiftBandPercent * (box.y2 - box.y1) / 100.0;
  for (int i = 0; i <= 3; ++i) {
    bar(i + 1, left, mid + roundHalfAway(i * unit), right, mid + roundHalfAway((i + 1) * unit) - 1);
  }
  // Slot 1 is drawn on both sides of the middle because shiftCode truncates toward zero, so small
  // shifts of either sign share code 0. Above it follow slots 10 down to 6, the order in which
  // codeColour gives them to codes 1 to 5.
  bar(1, left, mid, right, mid - roundHalfAway(unit) - 1);
  for (int i = 1; i <= 5; ++i) {
    bar(11 - i, left, mid - roundHalfAway(i * unit), right,
        mid - roundHalfAway((i + 1) * unit) - 1);
  }
}

// The value in at least `digits` digits, zero-padded as printf's %0*d pads it.
void appendPadded(std::string& out, std::int32_t value, int digits) {
  if (value < 0) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", digits, static_cast<int>(value));
    out += buffer;
    return;
  }
  // Written at every step of a run: digits by hand, not through printf.
  char buffer[12];
  // The digits come out last first, so the padding zeros go in after them and the buffer is
  // emptied backwards: 7 in three digits is stored as 700 and written as 007. The do loop gives a
  // value of 0 its one digit.
  int n = 0;
  do {
    buffer[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (n < digits) buffer[n++] = '0';
  while (n > 0) out += buffer[--n];
}

}  // namespace

std::int16_t fittedCellSize(const SimSettings& s) {
  // The dialog allows at most 300 cells a side, which always fits with 1-pixel cells.
  std::int16_t size = s.cellSize;
  // With 100 columns, 80 rows and a wanted size of 6, the right edge would be at 760, then 660 for
  // size 5; size 4 ends at 560 with a height of 320 and is kept.
  while (size > 1 && (s.gridColumns * size + kGridLeft >= 639 || s.gridRows * size >= 479)) {
    --size;
  }
  return size;
}

ScreenRect gridAreaFor(const SimSettings& s) {
  ScreenRect gridRect;
  gridRect.x1 = kGridLeft;
  // Centres the grid vertically: 100 rows of 4 pixels start at 39. The cell size is used as it
  // stands, so it must already be fitted or the top could be negative. The right and bottom edges
  // lie one pixel past the last cell.
  gridRect.y1 = static_cast<std::int16_t>((479 - s.gridRows * s.cellSize) / 2);
  gridRect.x2 = static_cast<std::int16_t>(kGridLeft + s.gridColumns * s.cellSize);
  gridRect.y2 = static_cast<std::int16_t>(gridRect.y1 + s.gridRows * s.cellSize);
  return gridRect;
}

void drawGridScreen(const Grid& grid, const ScreenRect& gridRect, const PrcScatter& scatter) {
  setBackgroundColour(0);
  clearGraphics();
  setDrawColour(11);
  drawPrcScatter(kScatterBox, scatter);
  drawGridLegend(kScatterBox);
  drawGridHistogram(kHistogramBox, grid);

  setDrawColour(11);
  drawRectangle(gridRect.x1 - 3, gridRect.y1 - 3, gridRect.x2 + 3, gridRect.y2 + 3);
  drawRectangle(gridRect.x1 - 1, gridRect.y1 - 1, gridRect.x2 + 1, gridRect.y2 + 1);
}

void drawGridLegend(const ScreenRect& box) {
  if (simSettings().colourByPhase) {
    drawPhaseLegend(box);
  } else {
    drawShiftLegend(box);
  }
}

void drawGridHistogram(const ScreenRect& box, const Grid& grid) {
  std::vector<std::int32_t> periods;
  periods.reserve(static_cast<std::size_t>(grid.count));
  // Follows the links from cell 0 until kNoCell. An empty grid has no cell 0, so the walk must not
  // start there.
  for (GridLink i = grid.count > 0 ? 0 : kNoCell; i != kNoCell; i = grid.cells[i].next) {
    periods.push_back(grid.cells[i].period);
  }
  drawPeriodHistogramOf(box, periods);
}

std::string gridTimeText(Millis now) {
  // 32-bit like the engine's time: past the wrap of `now` the difference wraps with it.
  std::int32_t t = wrappingSubtract(now, kGridStartMillis);
  // Units are split off from the smallest up: 3,723,004 ms leaves 4 ms, 3 seconds, 2 minutes and 1
  // hour, shown as 01:02:03.004. Hours are not reduced further and may take more than two digits.
  const std::int32_t ms = t % 1000;
  t /= 1000;
  const std::int32_t seconds = t % 60;
  t /= 60;
  const std::int32_t minutes = t % 60;
  const std::int32_t hours = t / 60;
  std::string text;
  text.reserve(16);
  appendPadded(text, hours, 2);
  text += ':';
  appendPadded(text, minutes, 2);
  text += ':';
  appendPadded(text, seconds, 2);
  text += '.';
  appendPadded(text, ms, 3);
  return text;
}

void showGridTime(Millis now) {
  setDrawColour(11);
  setFillStyle(SolidFill, 1);
  // The bar covers the previous time, so it has to be painted before the text.
  fillBar3d(10, 390, 110, 410, 0, true);
  setDrawColour(14);
  setTextJustify(RightText, CentreTextV);
  setTextSize(5);
  drawTextAt(105, 398, gridTimeText(now));
}

// Positive codes run backwards through the slots, 1 to slot 10 and 4 to slot 7, with 5 to 100
// sharing slot 6. Negative ones run forwards, -1 to slot 2 and -2 to slot 3, with -3 to -100
// sharing slot 4. Codes beyond 100 either way get the fixed colour 15.
int codeColour(std::int16_t code) {
  if (code == kBlackCode) return 0;
  int slot = 0;
  if (code >= -100 && code <= -3) {
    slot = 4;
  } else if (code == -2) {
    slot = 3;
  } else if (code == -1) {
    slot = 2;
  } else if (code == 0) {
    slot = 1;
  } else if (code >= 1 && code <= 4) {
    slot = 11 - code;
  } else if (code >= 5 && code <= 100) {
    slot = 6;
  } else {
    return 15;
  }
  return slotColour(slot);
}

PlainGridSink::PlainGridSink(const ScreenRect& gridRect)
    : rect_(gridRect), size_(simSettings().cellSize), byPhase_(simSettings().colourByPhase) {}

void PlainGridSink::paintSquare(int column, int row, int colour) const {
  // Columns and rows count from 1: with a left edge of 160 and cells of 4 pixels, column 3 covers
  // 168 to 171.
  const int x = rect_.x1 + (column - 1) * size_;
  const int y = rect_.y1 + (row - 1) * size_;
  setDrawColour(colour);
  setFillStyle(SolidFill, colour);
  fillBar3d(x, y, x + size_ - 1, y + size_ - 1, 0, true);
}

void PlainGridSink::drawCellPhase(const GridCell& cell, int column, int row, Millis now) const {
  paintSquare(column, row, phaseColour(cellPhasePercent(cell, now)));
}

void PlainGridSink::drawChirpStart(const GridCell& cell, int column, int row) const {
  // When colouring by phase, the start and end of a chirp paint nothing, so they cannot overwrite
  // the phase colour.
  if (!byPhase_) paintSquare(column, row, codeColour(static_cast<std::int16_t>(shiftCode(cell))));
}

void PlainGridSink::drawChirpEnd(int column, int row) const {
  if (!byPhase_) paintSquare(column, row, codeColour(kBlackCode));
}

// The share of the period elapsed since the cycle began, rounded with halves away from zero: 250
// ms of a 2000 ms period is 12.5 and gives 13. It can exceed 100 in a cycle that outlasts its
// period.
std::int16_t cellPhasePercent(const GridCell& cell, Millis now) {
  const double elapsed = wrappingSubtract(now, cell.cycleStart);
  return static_cast<std::int16_t>(roundHalfAway(elapsed / (cell.period / 100.0)));
}

int phaseColour(std::int16_t percent) {
  int slot = 1;
  // Tens are closed at the top: 11 to 20 give slot 2 and 91 to 100 give slot 10. Everything else,
  // up to 10 or above 100, stays at slot 1.
  if (percent > 10 && percent <= 100) slot = (percent - 1) / 10 + 1;
  return slotColour(slot);
}

std::int32_t shiftCode(const GridCell& cell) {
  const double shift = wrappingSubtract(cell.cycleStart, cell.chirpOnset);
  const auto percent = static_cast<std::int16_t>(roundHalfAway(shift / (cell.period / 100.0)));
  // Integer division truncates toward zero: with a band of 10, a shift of 37 percent gives 3, -37
  // gives -3, and -9 to 9 all give 0. The band must not be 0.
  return percent / simSettings().shiftBandPercent;
}

// Fills one row of steps for each period that occurs, indexed by the period minus the shortest
// one. The origin points straight into the canvas's pixels, so that buffer must stay in place for
// as long as the sink is used.
GridScreenSink::GridScreenSink(const ScreenRect& gridRect, const Grid& grid)
    : rect_(gridRect),
      size_(simSettings().cellSize),
      rowStride_(kCanvasWidth * simSettings().cellSize),
      origin_(canvas().pixels.data() + gridRect.y1 * kCanvasWidth + gridRect.x1),
      byPhase_(simSettings().colourByPhase),
      cells_(grid.cells),
      columns_(grid.columns),
      memo_(static_cast<std::size_t>(grid.count)),
      due_(static_cast<std::size_t>(grid.count) + kDuePadding) {
  assert(size_ >= 1);
  // Leaves before cell 0 is read for the shortest and longest period.
  if (grid.count == 0) return;
  // The colour of a cell that passed 0 to 10 boundaries: slot 1 for phases up to 10 and
  // beyond 100 percent.
  std::array<std::uint32_t, 11> passedColours{};
  for (std::size_t passed = 0; passed < passedColours.size(); ++passed) {
    const int slot = passed <= 9 ? static_cast<int>(passed) + 1 : 1;
    passedColours[passed] = static_cast<std::uint32_t>(slotColour(slot));
  }
  std::int16_t lowest = grid.cells[0].period, highest = lowest;
  for (std::int32_t i = 0; i < grid.count; ++i) {
    lowest = std::min(lowest, grid.cells[i].period);
    highest = std::max(highest, grid.cells[i].period);
  }
  minPeriod_ = lowest;
  steps_.assign(static_cast<std::size_t>(highest - lowest + 1), {});
  std::vector<bool> done(steps_.size(), false);
  for (std::int32_t i = 0; i < grid.count; ++i) {
    const std::int16_t period = grid.cells[i].period;
    const auto row = static_cast<std::size_t>(period - lowest);
    // Cells with equal periods share a row, so the search below runs once for each distinct
    // period.
    if (done[row]) continue;
    done[row] = true;
    GridCell probe;
    probe.period = period;
    probe.cycleStart = 0;
    const auto percentAt = [&probe](std::int32_t elapsed) {
      return cellPhasePercent(probe, elapsed);
    };
    std::array<std::int32_t, 11> at{};
    for (int k = 1; k <= 10; ++k) {
      // The targets 11, 21 and so on to 101 are the percentages at which phaseColour changes slot.
      // For a period of 2000 ms the first is reached at 210 ms, where 10.5 rounds up to 11.
      const int target = 10 * k + 1;
      // The rounded percent never falls as the elapsed time grows, so the boundary is
      // found from an estimate by stepping until it is the first time at the target.
      auto x = static_cast<std::int32_t>((target - 0.5) * period / 100.0);
      while (percentAt(x) >= target) --x;
      while (percentAt(x) < target) ++x;
      at[static_cast<std::size_t>(k - 1)] = x;
    }
    // Past the tenth boundary the colour no longer changes, so the last span ends at a time
    // instead. Even the longest period gives 65,534, which still fits in 16 unsigned bits.
    at[10] = 2 * period;
    // Spans fit in 16 bits: periods are at most 32,767 ms.
    for (std::size_t k = 0; k < at.size(); ++k) {
      steps_[row][k] = gridMemoState(static_cast<std::uint32_t>(at[k]), passedColours[k],
                                     static_cast<std::uint32_t>(k));
    }
  }
}

// Entry c + k sets bit k of word c / 32, so the masks need room for count / 32 words, rounded up:
// 40 entries fill two, the second only in its low 8 bits. Testing the sign of a wrapping
// difference keeps the order right when the clock wraps.
void dueMasksPlain(const Millis* due, int count, Millis now, std::uint32_t* masks) {
  for (int c = 0; c < count; c += 32) {
    std::uint32_t mask = 0;
    for (int k = 0; k < 32 && c + k < count; ++k) {
      if (wrappingSubtract(now, due[c + k]) >= 0) mask |= std::uint32_t{1} << k;
    }
    masks[c / 32] = mask;
  }
}

#if defined(__x86_64__)

namespace {

// The bits of a run of 32 from entry c for entries before `count`.
inline std::uint32_t withinCount(std::uint32_t mask, int c, int count) {
  // A shift by 32 would be undefined, so a full run is returned as it is. With 40 entries, the run
  // from 32 has 8 left and keeps the mask 0xFF.
  const int left = count - c;
  return left >= 32 ? mask : mask & ((std::uint32_t{1} << left) - 1);
}

}  // namespace

// Whole runs of 32 are loaded even when fewer entries remain, so the memory behind the last entry
// must be readable up to the next multiple of 32. Bits from there are cut off at the end.
[[gnu::target("avx2")]] void dueMasksAvx2(const Millis* due, int count, Millis now,
                                          std::uint32_t* masks) {
  const __m256i at = _mm256_set1_epi32(now);
  // The packs keep each difference's sign and interleave the four vectors by 128-bit
  // lanes; this puts the bytes back in the order of the entries.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  const auto* entries = reinterpret_cast<const __m256i*>(due);
  for (int c = 0; c < count; c += 32, entries += 4) {
    // now - due: the entries are read as the second operand, straight from memory.
    const __m256i a = _mm256_sub_epi32(at, _mm256_loadu_si256(entries));
    const __m256i b = _mm256_sub_epi32(at, _mm256_loadu_si256(entries + 1));
    const __m256i d = _mm256_sub_epi32(at, _mm256_loadu_si256(entries + 2));
    const __m256i e = _mm256_sub_epi32(at, _mm256_loadu_si256(entries + 3));
    // After both packs the eight 32-bit groups hold the first halves of a, b, d and e, then their
    // second halves; the permutation brings each pair of halves together, so that bit k belongs to
    // entry k.
    const __m256i bytes = _mm256_permutevar8x32_epi32(
        _mm256_packs_epi16(_mm256_packs_epi32(a, b), _mm256_packs_epi32(d, e)), order);
    // A sign bit set: not yet due.
    const auto waiting = static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
    masks[c / 32] = withinCount(~waiting, c, count);
  }
}

// Compares 16 entries at a time and joins two results into one word. Like the AVX2 form, it reads
// full runs of 32 and needs readable memory behind the last entry.
[[gnu::target("avx512f")]] void dueMasksAvx512(const Millis* due, int count, Millis now,
                                               std::uint32_t* masks) {
  const __m512i at = _mm512_set1_epi32(now);
  const __m512i zero = _mm512_setzero_si512();
  for (int c = 0; c < count; c += 32) {
    const __m512i low = _mm512_sub_epi32(at, _mm512_loadu_si512(due + c));
    const __m512i high = _mm512_sub_epi32(at, _mm512_loadu_si512(due + c + 16));
    const std::uint32_t mask = _mm512_cmpge_epi32_mask(low, zero) |
                               static_cast<std::uint32_t>(_mm512_cmpge_epi32_mask(high, zero))
                                   << 16;
    masks[c / 32] = withinCount(mask, c, count);
  }
}

#else

// Keeps the name available on other processors, with the same result from the plain loop.
void dueMasksAvx2(const Millis* due, int count, Millis now, std::uint32_t* masks) {
  dueMasksPlain(due, count, now, masks);
}
void dueMasksAvx512(const Millis* due, int count, Millis now, std::uint32_t* masks) {
  dueMasksPlain(due, count, now, masks);
}

#endif

// The three forms give the same masks, so the choice affects only speed. The flags must be true to
// the processor, since an unsupported vector instruction would end the program.
void dueMasks(const Millis* due, int count, Millis now, std::uint32_t* masks) {
  if (gProcessorHasAvx512) {
    dueMasksAvx512(due, count, now, masks);
  } else if (gProcessorHasAvx2) {
    dueMasksAvx2(due, count, now, masks);
  } else {
    dueMasksPlain(due, count, now, masks);
  }
}

}  // namespace zirp
