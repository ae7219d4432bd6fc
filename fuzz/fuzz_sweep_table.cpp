// Fuzz target: the sweep figure's table reader and its axes. The input is a table whose
// first two header columns are drawn against each other. A table is read or refused with
// one line; a table that is read gives runs in increasing x, axes that hold them with a
// few ticks in increasing order, and a figure that is drawn.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "plot/plot_axes.hpp"
#include "plot/sweep_plot.hpp"

namespace {

void checkAxis(double low, double high, double padFraction) {
  const double dataLow = low, dataHigh = high;
  zirp::drawableRange(low, high, padFraction, 0.5);
  if (!std::isfinite(low) || !std::isfinite(high) || !(low < high)) std::abort();
  if (low > dataLow || high < dataHigh) std::abort();
  for (const int parts : {5, 8}) {
    double step = 0;
    const std::vector<double> ticks = zirp::axisTicks(low, high, parts, step);
    if (ticks.size() < 2 || ticks.size() > static_cast<std::size_t>(4 * parts + 4)) std::abort();
    for (std::size_t k = 1; k < ticks.size(); ++k) {
      if (!(ticks[k] > ticks[k - 1])) std::abort();
      if (zirp::tickText(ticks[k], step) == zirp::tickText(ticks[k - 1], step)) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string header = text.substr(0, text.find('\n'));
  const std::size_t comma = header.find(',');
  if (comma == std::string::npos) return 0;
  const std::string xName = header.substr(0, comma);
  std::string yName = header.substr(comma + 1);
  yName = yName.substr(0, yName.find(','));
  if (!yName.empty() && yName.back() == '\r') yName.pop_back();

  std::istringstream in(text);
  std::vector<zirp::SweepRun> runs;
  std::string error;
  if (!zirp::readSweepTable(in, xName, yName, runs, error)) {
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  double yLow = 0, yHigh = 1;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    if (!std::isfinite(runs[k].x) || !std::isfinite(runs[k].y)) std::abort();
    if (k > 0 && runs[k].x < runs[k - 1].x) std::abort();
    yLow = std::min(yLow, runs[k].y);
    yHigh = std::max(yHigh, runs[k].y);
  }
  if (!runs.empty()) checkAxis(runs.front().x, runs.back().x, 0.05);
  checkAxis(yLow, yHigh, 0);
  std::size_t bytes = 0;
  const bool drawn = zirp::writeSweepPlot(runs, "f.png", 100, 100, {"t", xName, yName},
                                          [&bytes](std::string_view b) { bytes += b.size(); });
  if (!drawn || bytes == 0) std::abort();
  return 0;
}
