// What a run of the automaton shows: the phase-response scatter with its colour legend,
// the histogram of the cells' periods, the framed grid of coloured squares and the box
// with the simulated time. The screen sink is what stepGrid draws through.
#pragma once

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
struct GridScreenSink {
  GridScreenSink(const ScreenRect& gridRect, const Grid& grid);

  // A cell's colour while its cycle start stays `cycleStart` and its elapsed time stays
  // below `span` (0: find it again at every draw), with the boundaries passed then.
  struct PhaseMemo {
    Millis cycleStart = 0;
    std::uint16_t span = 0;
    std::uint8_t colour = kNoColour;  // before the first draw: none, so that it paints
    std::uint8_t passed = 0;
  };
  static constexpr std::uint8_t kNoColour = 0xFF;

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
          sink_(&sink) {
      assert(Size == 0 || Size == size_);
    }

    void drawCellPhase(const GridCell& cell, int column, int row, Millis now) {
      // The step visits the cells row by row, so this index runs along with the visit.
      const auto index = static_cast<std::size_t>((row - 1) * columns_ + (column - 1));
      assert(index < sink_->memo_.size() && &cell == sink_->cells_ + index);
      PhaseMemo& memo = memo_[index];
      const auto elapsed = static_cast<std::uint32_t>(wrappingSubtract(now, cell.cycleStart));
      if ((memo.cycleStart != cell.cycleStart) | (elapsed >= memo.span)) [[unlikely]] {
        // The square shows the memo's colour already; it is painted only when that changes.
        const std::uint8_t shown = memo.colour;
        sink_->recolour(cell, now, memo);
        if (memo.colour != shown) fillCell(column, row, memo.colour);
      }
    }
    // As PlainGridSink paints it, straight into the canvas.
    void drawChirpStart(const GridCell& cell, int column, int row) {
      if (!byPhase_) {
        const auto code = static_cast<std::int16_t>(shiftCode(cell));
        fillCell(column, row, static_cast<std::uint8_t>(codeColour(code)));
      }
    }
    void drawChirpEnd(int column, int row) {
      if (!byPhase_) fillCell(column, row, 0);
    }

    void fillCell(int column, int row, std::uint8_t colour) const {
      const int size = Size == 0 ? size_ : Size;
      std::uint8_t* p = origin_ + (row - 1) * rowStride_ + (column - 1) * size;
      if constexpr (Size == 1) {
        *p = colour;
      } else if constexpr (Size > 1) {
        // A fixed size becomes a few stores per row instead of a call.
        for (int y = 0; y < Size; ++y, p += kCanvasWidth) std::memset(p, colour, Size);
      } else {
        for (int y = 0; y < size; ++y, p += kCanvasWidth) std::memset(p, colour, size);
      }
    }

   private:
    std::uint8_t* origin_;
    int rowStride_;
    int size_;
    bool byPhase_;
    int columns_;
    PhaseMemo* memo_;
    const GridScreenSink* sink_;
  };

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
    Painter<0>(*this).drawCellPhase(cell, column, row, now);
  }
  void drawChirpStart(const GridCell& cell, int column, int row) {
    Painter<0>(*this).drawChirpStart(cell, column, row);
  }
  void drawChirpEnd(int column, int row) { Painter<0>(*this).drawChirpEnd(column, row); }

  // The colour at `now` and how long it lasts, into `memo`.
  [[gnu::noinline]] void recolour(const GridCell& cell, Millis now, PhaseMemo& memo) const;

  ScreenRect rect_;
  int size_;              // cellSize after the fit
  int rowStride_;         // bytes from one row of cells to the next
  std::uint8_t* origin_;  // top-left pixel of cell (1, 1) in the canvas
  bool byPhase_;

  // The exact boundaries per period from minPeriod_: the least elapsed times whose
  // rounded percent is at least 11, 21, ..., 101, where the colour changes.
  using PhaseBounds = std::array<std::int32_t, 10>;
  std::int16_t minPeriod_ = 1;
  std::vector<PhaseBounds> bounds_;

  const GridCell* cells_ = nullptr;
  int columns_ = 0;
  std::vector<PhaseMemo> memo_;  // per cell of the grid
  // The colour of a cell that passed 0 to 10 boundaries: slot 1 for phases up to 10 and
  // beyond 100 percent.
  std::array<std::uint8_t, 11> passedColours_{};
};

}  // namespace zirp
