// The two charts the real-time screen and the automaton's screen share: the scatter of a
// test individual's noisy phase responses and the histogram of the periods, drawn on the
// canvas from what they are handed.
#pragma once

#include <span>

#include "model/draws.hpp"
#include "model/oscillator.hpp"

namespace zirp {

// The noisy perceptions of a test individual (the engine's start draws them), one yellow
// pixel each, in a box outlined in the current colour.
void drawPrcScatter(const ScreenRect& box, const PrcScatter& scatter);
// The periods of the population's individuals in use.
void drawPeriodHistogram(const ScreenRect& box, const Population& population);
// The same histogram over any set of periods (the automaton's cells); with no spread,
// bin 9 holds all of them.
void drawPeriodHistogramOf(const ScreenRect& box, std::span<const std::int32_t> periods);

}  // namespace zirp
