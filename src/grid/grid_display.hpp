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
// speed: by the rule, phase colouring draws every cell in every step, and painting a bar
// per cell sets the pace of the run. BM_GridStep50DefaultPhase against
// BM_GridStep50DefaultPhasePlain (bench/grid_bench.cpp) shows what it saves on the
// default 50 x 50 grid.
//
// Colouring by phase paints only the squares whose colour changes: the rest show that
// colour already. The colour only depends on which of ten boundaries the cell's elapsed
// time has passed, and those boundaries depend only on the period, so they are found
// once per period (with the exact rule of cellPhasePercent). Each cell keeps its colour
// with the elapsed time up to which it lasts. While a cycle start stays, the colour
// changes at known times, so the sink keeps a calendar of them by step and, at the start
// of each step, recolours the cells due in it; the step hands it only its full visits,
// where a cycle start may have moved (GridFollowsPhases). A run draws at times that never
// go back, so a colour is found again by stepping on from the boundaries last passed.
// Stepped at other times than one time step apart (or drawn outside a step), the sink
// finds every colour again, as at the first step.
struct GridScreenSink {
  GridScreenSink(const ScreenRect& gridRect, const Grid& grid);

  // A cell's colour while its cycle start stays `cycleStart` and its elapsed time stays
  // below `span` (0: find it again at every draw), with the boundaries passed then. While
  // the sink follows the steps the memo's cycle start is the cell's own, except between a
  // chirp and the next step, when the span is 0.
  struct PhaseMemo {
    Millis cycleStart = 0;
    std::int32_t offset = 0;  // of the square's top-left pixel from origin_
    std::uint16_t span = 0;
    std::uint16_t bounds = 0;         // the period's row of bounds_, when the span is not 0
    std::uint8_t colour = kNoColour;  // before the first draw: none, so that it paints
    std::uint8_t passed = 0;
  };
  // A cell's place in the calendar's list of the step it is due in: its neighbours, by
  // index, the lists' heads after the cells. A cell in no list is its own neighbour.
  struct CalendarLink {
    std::int32_t next = 0;
    std::int32_t previous = 0;
  };
  static constexpr std::uint8_t kNoColour = 0xFF;
  // The exact boundaries per period from minPeriod_: the least elapsed times whose
  // rounded percent is at least 11, 21, ..., 101, where the colour changes, then two
  // periods, where the boundaries stop telling it, and the largest time, which stops a
  // search; a row is 64 bytes, so that it is found by a shift.
  using PhaseBounds = std::array<std::int32_t, 16>;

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
          cells_(sink.cells_),
          memo_(sink.memo_.data()),
          sink_(&sink) {
      assert(Size == 0 || Size == size_);
    }

    // The memo is found from the cell's place in the block, not from the column and row:
    // what the step would carry along from cell to cell for it costs every quiet cell.
    void drawCellPhase(const GridCell& cell, int column, int row, Millis now) {
      const auto index = static_cast<std::int32_t>(&cell - cells_);
      assert(index == (row - 1) * sink_->columns_ + (column - 1));
      (void)column;
      (void)row;
      const PhaseMemo& memo = memo_[index];
      const auto elapsed = static_cast<std::uint32_t>(wrappingSubtract(now, cell.cycleStart));
      // The square shows the memo's colour already; it may only change with the cycle
      // start or past the span.
      if ((memo.cycleStart != cell.cycleStart) | (elapsed >= memo.span)) [[unlikely]]
        sink_->redraw(index, cell, now);
    }
    // As PlainGridSink paints it, straight into the canvas; by phase, the chirp moves the
    // cycle start after this draw, so the colour is found again in the next step.
    void drawChirpStart(const GridCell& cell, int column, int row) {
      if (!byPhase_) {
        const auto code = static_cast<std::int16_t>(shiftCode(cell));
        fillCell(column, row, static_cast<std::uint8_t>(codeColour(code)));
      } else {
        sink_->chirpStarts(static_cast<std::int32_t>(&cell - cells_));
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
    const GridCell* cells_;
    const PhaseMemo* memo_;
    GridScreenSink* sink_;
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

  // Before the cells of the step at `now`: by phase, the cells whose colour changes in
  // it are recoloured (all cells at the first step and after a jump in time).
  void startStep(Millis now);

  void drawCellPhase(const GridCell& cell, int column, int row, Millis now) {
    Painter<0>(*this).drawCellPhase(cell, column, row, now);
  }
  void drawChirpStart(const GridCell& cell, int column, int row) {
    Painter<0>(*this).drawChirpStart(cell, column, row);
  }
  void drawChirpEnd(int column, int row) { Painter<0>(*this).drawChirpEnd(column, row); }

  // The colour at `now` and how long it lasts, into `memo`.
  void recolour(const GridCell& cell, Millis now, PhaseMemo& memo) const;
  // Recolours cell `index`, paints its square when the colour changed and, while
  // following the steps, files it under the step in which its colour can change next.
  // Out of line: a step hands over few cells.
  [[gnu::noinline]] void redraw(std::int32_t index, const GridCell& cell, Millis now);
  [[gnu::noinline]] void chirpStarts(std::int32_t index);
  // ceil(ms / timeStep_) for 1 <= ms <= 65,535 + timeStep_: a multiplication by the
  // rounded-up reciprocal, exact there since ms * timeStep_ stays far below 2^32.
  std::int32_t ceilSteps(std::int32_t ms) const {
    const auto n = static_cast<std::uint64_t>(ms + timeStep_ - 1);
    return static_cast<std::int32_t>((n * stepReciprocal_) >> 32);
  }
  // Moves cell `index` to the list of the step `steps` after the current one (1 to
  // dueSteps_ - 1).
  void fileIn(std::int32_t index, std::int32_t steps) {
    assert(steps >= 1 && steps < dueSteps_);
    CalendarLink* l = links_.data();
    l[l[index].previous].next = l[index].next;
    l[l[index].next].previous = l[index].previous;
    std::int32_t at = current_ + steps;
    if (at >= dueSteps_) at -= dueSteps_;
    linkAfter(l, index, cellCount_ + at);
  }
  static void linkAfter(CalendarLink* l, std::int32_t index, std::int32_t head) {
    const std::int32_t next = l[head].next;
    l[index] = {next, head};
    l[next].previous = index;
    l[head].next = index;
  }
  void clearCalendar();

  ScreenRect rect_;
  int size_;              // cellSize after the fit
  int rowStride_;         // bytes from one row of cells to the next
  std::uint8_t* origin_;  // top-left pixel of cell (1, 1) in the canvas
  bool byPhase_;

  std::int16_t minPeriod_ = 1;
  std::vector<PhaseBounds> bounds_;

  const GridCell* cells_ = nullptr;
  int columns_ = 0;
  std::int32_t cellCount_ = 0;
  // The colour of a cell that passed 0 to 10 boundaries: slot 1 for phases up to 10 and
  // beyond 100 percent.
  std::array<std::uint8_t, 11> passedColours_{};

  // The calendar: a ring of lists of the cells due in each of the next dueSteps_ steps,
  // the current step's at current_; every cell is in one of them while following.
  std::int32_t timeStep_ = 1;
  std::uint64_t stepReciprocal_ = 0;  // ceil(2^32 / timeStep_)
  std::int32_t dueSteps_ = 2;
  std::int32_t current_ = 0;
  bool following_ = false;  // the last step's time is known, and nextStep_ follows it
  Millis nextStep_ = 0;
  std::vector<PhaseMemo> memo_;      // per cell of the grid
  std::vector<CalendarLink> links_;  // per cell, then the heads of the lists
};

}  // namespace zirp
