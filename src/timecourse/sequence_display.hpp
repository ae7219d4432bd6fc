// The strip chart of the time-course view: one pixel column per engine step, one band
// of traces below the other, a ruler of simulated seconds at the top.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "model/oscillator.hpp"
#include "model/settings.hpp"

namespace zirp {

// Columns of a band; column c is drawn at x = c + 10.
constexpr int kTraceColumns = 619;

// Top row of band `band` (from 1) for `count` individuals of `width` pixels, in 32 bits
// so that no combination of settings overflows.
std::int32_t bandTop(int band, int width, int count);

// Clears the screen, draws the frame and the ruler, and starts a new page at column 0 of
// band 1.
void drawSequenceFrame();
// Both advance the cursor by one column and draw the population's state there: true when
// drawn, false when the column's band does not fit on the page (nothing drawn).
bool drawSingleColumn(const Population& displayState);
bool drawSummedColumn(const Population& displayState);

}  // namespace zirp
