// A figure of one batch run, drawn with cairo: the chirps of every individual over time
// (for the automaton, the fraction of cells chirping) above the order parameter. The
// run is gathered into a fixed number of time bins that double in width as the run
// grows, so a plot of a long run costs no more memory than one of a short run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plot/plot_axes.hpp"

namespace zirp {

constexpr int kPlotBins = 2048;
// A raster of more individuals than this would not be legible; such runs plot activity.
constexpr int kMaxRasterRows = 1000;

struct RunPlot {
  int individualCount = 0;
  bool raster = true;                 // false: activity (fraction chirping) instead of a raster
  std::int64_t binMs = 1;             // width of a bin; bin k covers [k, k + 1) * binMs from 0
  std::int64_t lastMs = 0;            // the latest time gathered
  std::vector<std::uint8_t> chirped;  // individual-major: row (i - 1), kPlotBins bins
  std::vector<double> orderSum, activitySum;
  std::vector<std::int32_t> orderCount, activityCount;
};

struct PlotLabels {
  std::string title;
  double syncLevel = 0.9;
};

// `raster` false: the upper panel shows the activity handed to plotActivity instead.
void startRunPlot(RunPlot& plot, int individualCount, bool raster = true);
void plotOnset(RunPlot& plot, std::int64_t timeMs, int individual);
void plotOrder(RunPlot& plot, std::int64_t timeMs, double orderParameter);
// The automaton: the share of cells that chirp in the step at `timeMs`.
void plotActivity(RunPlot& plot, std::int64_t timeMs, double fraction);
// Draws the figure in the format that `path` names and hands its bytes to `write`.
// False when cairo could not make it (out of memory).
bool writeRunPlot(const RunPlot& plot, const std::string& path, int width, int height,
                  const PlotLabels& labels, const PlotWriter& write);

}  // namespace zirp
