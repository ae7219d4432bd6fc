// What a run of the automaton shows: the phase-response scatter with its colour legend,
// the histogram of the cells' periods, the framed grid of coloured squares and the box
// with the simulated time. The screen sink is what stepGrid draws through.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "grid/grid_engine.hpp"
#include "model/draws.hpp"
#include "model/oscillator.hpp"
#include "platform/canvas.hpp"

namespace zirp {

// Colour code of a black square (a chirp's end).
constexpr std::int16_t kBlackCode = -10000;

// The cell size of `s` reduced until the grid fits on the screen (at least 1).
std::int16_t fittedCellSize(const SimSettings& s);
// The framed area of the cells for the rows, columns and cell size of `s`: from x = 160,
// centred vertically.
ScreenRect gridAreaFor(const SimSettings& s);
// Clears the screen and draws everything but the cells: the scatter of the perceptions
// the grid's start drew, its legend, the periods' histogram and the frame of `gridRect`.
void drawGridScreen(const Grid& grid, const ScreenRect& gridRect, const PrcScatter& scatter);
void drawGridLegend(const ScreenRect& box);
void drawGridHistogram(const ScreenRect& box, const Grid& grid);
// The time since the run's start, h:mm:ss.mmm with hours not limited to 23.
void showGridTime(Millis now);
std::string gridTimeText(Millis now);

// Colour numbers, for the checks of the tables.
int codeColour(std::int16_t code);
// Whole percent of the period since the cycle start, kept to 16 bits.
std::int16_t cellPhasePercent(const GridCell& cell, Millis now);
int phaseColour(std::int16_t percent);
// The colour code of a chirp that starts: the shifts the cell answered in the cycle that
// ends, in bands of shiftBandPercent.
std::int32_t shiftCode(const GridCell& cell);

// The display sink by the rules as they stand: every draw finds the colour from the
// cell's phase or shift and paints the square as a solid bar of the canvas. It is the
// rule the tests hold GridScreenSink to, pixel for pixel, at every cell size.
struct PlainGridSink {
  PlainGridSink(const ScreenRect& gridRect);
  void drawCellPhase(const GridCell& cell, int column, int row, Millis now) const;
  void drawChirpStart(const GridCell& cell, int column, int row) const;
  void drawChirpEnd(int column, int row) const;
  // The square of cell (row, column) as a bar in `colour`.
  void paintSquare(int column, int row, int colour) const;

  ScreenRect rect_;
  int size_;  // cellSize after the fit
  bool byPhase_;
};

// Which of the `count` entries of `due` are at or before `now` across the wrap (now - due
// as a 32-bit number is not negative): bit k of masks[w] for entry 32 w + k, in
// (count + 31) / 32 words, the bits from `count` on clear. The wide ones read whole runs
// of 32 entries, up to kDuePadding past the last; dueMasks takes the widest that the
// processor has. All give the same.
constexpr int kDuePadding = 32;
void dueMasks(const Millis* due, int count, Millis now, std::uint32_t* masks);
void dueMasksPlain(const Millis* due, int count, Millis now, std::uint32_t* masks);
void dueMasksAvx2(const Millis* due, int count, Millis now, std::uint32_t* masks);
void dueMasksAvx512(const Millis* due, int count, Millis now, std::uint32_t* masks);

// A screen memo's state in one word, so that one store sets it: the span in the low 16
// bits, then the colour, then the boundaries passed.
constexpr std::uint32_t gridMemoState(std::uint32_t span, std::uint32_t colour,
                                      std::uint32_t passed) {
  return span | colour << 16 | passed << 24;
}

// The display sink a run on screen uses, for the grid area of that run. It exists for
// speed: with phase colouring every cell is drawn in every step, and painting a bar per
// cell sets the pace of the run. BM_GridStep50DefaultPhase against
// BM_GridStep50DefaultPhasePlain (bench/grid_bench.cpp) shows what it saves on the
// default 50 x 50 grid. Colouring by
// phase draws every cell in every step, but paints only the squares whose colour
// changes: the rest show that colour already. The colour only depends on which of ten
// boundaries the cell's elapsed time has passed, and those boundaries depend only on the
// period, so they are found once per period (with the exact rule of cellPhasePercent).
// Each cell keeps its colour with the elapsed time up to which it lasts; a run draws a
// cell at times that never go back, so that colour is found again only when the cycle
// start changes or the next boundary is passed, and then by stepping on from the last.
// In a step, the sink is handed only the cells of full visits (see GridFollowsPhases):
// it keeps the time at which each cell's colour can next change in one dense array, and
// after each row a pass over that row's times finds the cells due, so a quiet cell costs
// a fraction of a vector compare.
struct GridScreenSink {
  GridScreenSink(const ScreenRect& gridRect, const Grid& grid);

  // A cell's colour while its cycle start stays `cycleStart` and its elapsed time stays
  // below `span` (0: find it again at every draw), with the boundaries passed then: 10
  // also where there is none to step on to (a colour found by the rule, a chirp since).
  static constexpr std::uint8_t kNoColour = 0xFF;
  struct PhaseMemo {
    Millis cycleStart = 0;
    // Before the first draw no colour, so that it paints.
    std::uint32_t state = gridMemoState(0, kNoColour, 10);
    std::uint32_t span() const { return state & 0xFFFF; }
    std::uint8_t colour() const { return static_cast<std::uint8_t>(state >> 16); }
    std::uint32_t passed() const { return state >> 24; }
  };

  // The drawing of one step: copies of what a draw needs, so that a step can keep them
  // in registers (the sink itself could be changed by any pixel store, as far as the
  // compiler knows), for squares of `Size` pixels (0: any size). Valid while the sink
  // lives.
  template <int Size>
  class Painter {
   public:
    explicit Painter(GridScreenSink& sink)
        : origin_(sink.origin_),
          rowStride_(sink.rowStride_),
          size_(sink.size_),
          byPhase_(sink.byPhase_),
          columns_(sink.columns_),
          memo_(sink.memo_.data()),
          due_(sink.due_.data()),
          cells_(sink.cells_),
          now_(sink.now_),
          sink_(&sink),
          firstSquare_(rowStride_ + size_) {
      assert(Size == 0 || Size == size_);
    }

    // A full visit of the step, which follows the rows (followRow): only a cycle start the
    // visit moved needs the colour now; one that ran out of its span is the pass's.
    void drawCellPhase(const GridCell& cell, int column, int row, Millis now) {
      // From the cell's place in the block: an index from (row, column) would become one
      // more counter of the step's loop.
      const auto index = static_cast<std::size_t>(&cell - cells_);
      assert(index < sink_->memo_.size() &&
             index == static_cast<std::size_t>((row - 1) * columns_ + (column - 1)));
      PhaseMemo& memo = memo_[index];
      if (memo.cycleStart != cell.cycleStart) [[unlikely]] {
        recolourAndPaint(cell, now, memo, index, column, row);
      }
    }
    // A draw outside a step, at any time.
    void drawPhaseNow(const GridCell& cell, int column, int row, Millis now) {
      const auto index = static_cast<std::size_t>(&cell - cells_);
      PhaseMemo& memo = memo_[index];
      const auto elapsed = static_cast<std::uint32_t>(wrappingSubtract(now, cell.cycleStart));
      if ((memo.cycleStart != cell.cycleStart) | (elapsed >= memo.span())) {
        recolourAndPaint(cell, now, memo, index, column, row);
      }
    }
    // As PlainGridSink paints it, straight into the canvas.
    void paintChirpStart(const GridCell& cell, int column, int row) {
      if (!byPhase_) {
        const auto code = static_cast<std::int16_t>(shiftCode(cell));
        fillCell(column, row, static_cast<std::uint8_t>(codeColour(code)));
      }
    }
    // The same in a step, which follows the rows.
    void drawChirpStart(const GridCell& cell, int column, int row) {
      if (!byPhase_) {
        paintChirpStart(cell, column, row);
      } else {
        // The square shows this step's colour, of the cycle that ends (the pass would see
        // the new one); the new cycle shows from the next step on, which comes at least a
        // millisecond later, after this row's pass.
        drawPhaseNow(cell, column, row, now_);
        const std::ptrdiff_t index = &cell - cells_;
        due_[index] = wrappingAdd(now_, 1);
        memo_[index].state = (memo_[index].state & 0xFFFFFF) | gridMemoState(0, 0, 10);
      }
    }
    // The quiet cells of `row` whose colour may have changed by `now`, after the step
    // visited the row (so a full visit's drawCellPhase has already come).
    // Out of line: inside the step's loop it would take the registers the loop keeps.
    [[gnu::noinline]] void followRow(int row, Millis now) {
      const auto base = static_cast<std::size_t>((row - 1) * columns_);
      std::uint32_t masks[(kGridSideLimit + 31) / 32];
      dueMasks(due_ + base, columns_, now, masks);
      // In locals: as far as the compiler knows, a pixel store may change any member.
      const GridCell* const cells = cells_ + base;
      PhaseMemo* const memos = memo_ + base;
      Millis* const dues = due_ + base;
      std::uint8_t* const pixels = origin_ + (row - 1) * rowStride_;
      const PhaseSteps* const steps = sink_->steps_.data();
      const int minPeriod = sink_->minPeriod_;
      const int words = (columns_ + 31) / 32;
      std::uint16_t others[kGridSideLimit];
      int otherCount = 0;
      for (int w = 0; w < words; ++w) {
        for (std::uint32_t mask = masks[w]; mask != 0; mask &= mask - 1) {
          const int column = 32 * w + __builtin_ctz(mask);
          const GridCell& cell = cells[column];
          PhaseMemo& memo = memos[column];
          const Millis start = cell.cycleStart;
          const unsigned next = memo.passed() + 1u;
          // Mostly a boundary to step on to in the same cycle (a full visit that moved
          // the cycle start has found its colour already, and a chirp leaves none) which
          // the cell has just reached (it is due), and not the one after: the colour of
          // one more boundary passed. The rest as recolour finds it.
          if (next <= 10) [[likely]] {
            assert(memo.cycleStart == start && memo.span() != 0);
            const std::uint32_t state = steps[cell.period - minPeriod][next];
            const auto elapsed = static_cast<std::uint32_t>(wrappingSubtract(now, start));
            const std::uint32_t span = state & 0xFFFF;
            if (elapsed < span) [[likely]] {
              // Painted even where two slots share a colour: a store costs less than a test.
              paintSquare(pixels + column * (Size == 0 ? size_ : Size),
                          static_cast<std::uint8_t>(state >> 16));
              memo.state = state;
              dues[column] = wrappingAdd(start, static_cast<Millis>(span));
              continue;
            }
          }
          others[otherCount++] = static_cast<std::uint16_t>(column);
        }
      }
      // After the loop, which then calls nothing and keeps what it needs in registers.
      for (int k = 0; k < otherCount; ++k) {
        const std::size_t index = base + others[k];
        recolourAndPaint(cells_[index], now, memo_[index], index, others[k] + 1, row);
      }
    }

    void drawChirpEnd(int column, int row) {
      if (!byPhase_) fillCell(column, row, 0);
    }

    void fillCell(int column, int row, std::uint8_t colour) const {
      const int size = Size == 0 ? size_ : Size;
      // From the offsets of row and column as they come: (column - 1) would make the step
      // count its columns from 0 beside the count it keeps, one more instruction a cell.
      paintSquare(origin_ + (row * rowStride_ + column * size - firstSquare_), colour);
    }
    // The square whose top-left pixel is `p`.
    void paintSquare(std::uint8_t* p, std::uint8_t colour) const {
      if constexpr (Size == 1) {
        *p = colour;
      } else if constexpr (Size > 1) {
        // A fixed size becomes a few stores per row instead of a call.
        for (int y = 0; y < Size; ++y, p += kCanvasWidth) std::memset(p, colour, Size);
      } else {
        for (int y = 0; y < size_; ++y, p += kCanvasWidth) std::memset(p, colour, size_);
      }
    }

   private:
    [[gnu::noinline]] void recolourAndPaint(const GridCell& cell, Millis now, PhaseMemo& memo,
                                            std::size_t index, int column, int row) {
      // The square shows the memo's colour already; it is painted only when that changes.
      const std::uint8_t shown = memo.colour();
      sink_->recolour(cell, now, memo);
      if (memo.colour() != shown) fillCell(column, row, memo.colour());
      // A colour found at every draw is due again at the next step, not in this row's pass.
      due_[index] = memo.span() != 0
                        ? wrappingAdd(cell.cycleStart, static_cast<Millis>(memo.span()))
                        : wrappingAdd(now, 1);
    }

    std::uint8_t* origin_;
    int rowStride_;
    int size_;
    bool byPhase_;
    int columns_;
    PhaseMemo* memo_;
    Millis* due_;
    const GridCell* cells_;
    Millis now_;
    const GridScreenSink* sink_;
    std::ptrdiff_t firstSquare_;  // the offset of square (1, 1) from that of (0, 0)
  };

  // The time of the step about to be drawn; the first step finds every colour.
  void startStep(Millis now) {
    if (!started_) std::fill(due_.begin(), due_.end(), now);
    started_ = true;
    now_ = now;
  }

  // Calls `use` with the painter for this sink's cell size, once per step (see stepGrid).
  template <class Use>
  void withPainter(Use&& use) {
    switch (size_) {
      case 1:
        use(Painter<1>(*this));
        break;
      case 2:
        use(Painter<2>(*this));
        break;
      case 3:
        use(Painter<3>(*this));
        break;
      case 4:
        use(Painter<4>(*this));
        break;
      case 5:
        use(Painter<5>(*this));
        break;
      case 6:
        use(Painter<6>(*this));
        break;
      default:
        use(Painter<0>(*this));
    }
  }

  void drawCellPhase(const GridCell& cell, int column, int row, Millis now) {
    Painter<0>(*this).drawPhaseNow(cell, column, row, now);
  }
  void drawChirpStart(const GridCell& cell, int column, int row) {
    Painter<0>(*this).paintChirpStart(cell, column, row);
  }
  void drawChirpEnd(int column, int row) { Painter<0>(*this).drawChirpEnd(column, row); }

  // The colour at `now` and how long it lasts, into `memo`. Inline in the painter's one
  // out-of-line caller.
  void recolour(const GridCell& cell, Millis now, PhaseMemo& memo) const {
    const std::int32_t elapsed = wrappingSubtract(now, cell.cycleStart);
    const std::int32_t period = cell.period;
    const auto index = static_cast<std::uint32_t>(period - minPeriod_);
    // From the cycle start to two periods after it the boundaries tell the colour and when
    // it changes; elsewhere (and for a period the table lacks) the rule itself does, at
    // every draw.
    if (index >= steps_.size() || elapsed < 0 || elapsed >= 2 * period) {
      memo.cycleStart = cell.cycleStart;
      memo.state = gridMemoState(
          0, static_cast<std::uint32_t>(phaseColour(cellPhasePercent(cell, now))), 10);
      return;
    }
    // The same cycle with a span that ran out: the boundaries passed, counted on from
    // those passed at the last colour. A new cycle (a chirp, an answer): from the tenths
    // of the period that have passed, at most one off. The boundaries never fall, so the
    // walk either way ends at the count passed.
    const PhaseSteps& at = steps_[index];
    const auto bound = [&at](int k) {
      return static_cast<std::int32_t>(at[static_cast<std::size_t>(k)] & 0xFFFF);
    };
    int passed = memo.cycleStart == cell.cycleStart && memo.span() != 0
                     ? static_cast<int>(memo.passed())
                     : std::min(10, 10 * elapsed / period);
    while (passed > 0 && elapsed < bound(passed - 1)) --passed;
    while (passed < 10 && elapsed >= bound(passed)) ++passed;
    memo.cycleStart = cell.cycleStart;
    memo.state = at[static_cast<std::size_t>(passed)];
  }

  ScreenRect rect_;
  int size_;              // cellSize after the fit
  int rowStride_;         // bytes from one row of cells to the next
  std::uint8_t* origin_;  // top-left pixel of cell (1, 1) in the canvas
  bool byPhase_;

  // Per period from minPeriod_, the memo's state once k boundaries are passed: the colour,
  // and as the span the next boundary: the least elapsed time whose rounded percent is at
  // least 10 k + 11 (11, 21, ..., 101, where the colour changes), and for k = 10 two
  // periods, from where the rule finds the colour at every draw.
  using PhaseSteps = std::array<std::uint32_t, 11>;
  std::int16_t minPeriod_ = 1;
  std::vector<PhaseSteps> steps_;

  const GridCell* cells_ = nullptr;
  int columns_ = 0;
  std::vector<PhaseMemo> memo_;  // per cell of the grid
  // Per cell, the time from which its colour may differ from the memo's.
  std::vector<Millis> due_;
  Millis now_ = 0;
  bool started_ = false;
};

}  // namespace zirp
