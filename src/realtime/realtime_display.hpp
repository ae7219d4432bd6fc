// What a real-time run shows on the graphics canvas: the phase-response scatter, the
// period histogram, the framed population area, the individuals and the elapsed time.
// The scatter and the histogram are the shared charts of charts/chorus_charts.hpp.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "charts/chorus_charts.hpp"
#include "model/draws.hpp"
#include "model/oscillator.hpp"
#include "model/settings.hpp"

namespace zirp {

// Whole second (Millis div 1000) last shown by showElapsedTime.
std::int32_t& lastShownSecond();
// Makes the next showElapsedTime draw, whatever second it shows.
void forgetShownSecond();

void drawRealtimeScreen(const ScreenRect& area, const Population& population,
                        const PrcScatter& scatter);
// x, y relative to the area's top-left corner.
void drawIndividual(int x, int y, bool chirping, const ScreenRect& area);
void showElapsedTime(Millis now);
// "hh:mm:ss" with at least two digits each; hours are not limited to 23.
std::string elapsedTimeText(std::int32_t elapsedSeconds);

}  // namespace zirp
