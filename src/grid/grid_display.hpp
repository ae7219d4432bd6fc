// What a run of the automaton shows: the phase-response scatter with its colour legend,
// the histogram of the cells' periods, the framed grid of coloured squares and the box
// with the simulated time. The screen sink is what stepGrid draws through.
#pragma once

#include <cstdint>
#include <string>

#include "grid/grid_engine.hpp"
#include "model/oscillator.hpp"

namespace zirp {

// Colour code of a black square (a chirp's end).
constexpr std::int16_t kBlackCode = -10000;

// Clears the screen and draws everything but the cells; fits `cellSize` to the screen
// (the reduced size stays in the settings) and returns the grid area.
void drawGridScreen(const Grid& grid, ScreenRect& gridRect);
void drawGridLegend(const ScreenRect& box);
void drawGridHistogram(const ScreenRect& box, const Grid& grid);
// The time since the run's start, h:mm:ss.mmm with hours not limited to 23.
void showGridTime(Millis now);
std::string gridTimeText(Millis now);
void drawGridCell(const ScreenRect& gridRect, int column, int row, std::int16_t code);

// Colour numbers, for the checks of the tables.
int codeColour(std::int16_t code);
// Whole percent of the period since the cycle start, kept to 16 bits.
std::int16_t cellPhasePercent(const GridCell& cell, Millis now);
int phaseColour(std::int16_t percent);
// The colour code of a chirp that starts: the shifts the cell answered in the cycle that
// ends, in bands of shiftBandPercent.
std::int32_t shiftCode(const GridCell& cell);

// The display sink of a run on screen, for the grid area of that run.
struct GridScreenSink {
  explicit GridScreenSink(const ScreenRect& gridRect);

  void drawCellPhase(const GridCell& cell, int column, int row, Millis now) {
    fillCell(column, row, static_cast<std::uint8_t>(phaseColour(cellPhasePercent(cell, now))));
  }
  void drawChirpStart(const GridCell& cell, int column, int row) {
    if (!byPhase_) drawGridCell(rect_, column, row, static_cast<std::int16_t>(shiftCode(cell)));
  }
  void drawChirpEnd(int column, int row) {
    if (!byPhase_) drawGridCell(rect_, column, row, kBlackCode);
  }

  void fillCell(int column, int row, std::uint8_t colour) {
    std::uint8_t* p = origin_ + (row - 1) * rowStride_ + (column - 1) * size_;
    for (int y = 0; y < size_; ++y, p += kCanvasRowBytes) {
      for (int x = 0; x < size_; ++x) p[x] = colour;
    }
  }

  static constexpr int kCanvasRowBytes = 640;
  ScreenRect rect_;
  int size_;              // cellSize after the fit
  int rowStride_;         // bytes from one row of cells to the next
  std::uint8_t* origin_;  // top-left pixel of cell (1, 1) in the canvas
  bool byPhase_;
};

}  // namespace zirp
