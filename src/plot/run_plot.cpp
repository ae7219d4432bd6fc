// The run's figure. Two panels share the time axis: above, one row per individual with a
// mark in every bin in which it chirped (or the fraction of cells chirping); below, the
// order parameter, the mean of the samples in each bin, with the level of synchrony
// dashed. Text and lines go through cairo, so PNG, SVG and PDF show the same figure.
#include "plot/run_plot.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plot/plot_axes.hpp"

namespace zirp {

namespace {

// Halves the resolution until `timeMs` falls into the last bin or before.
void reach(RunPlot& plot, std::int64_t timeMs) {
  plot.lastMs = std::max(plot.lastMs, timeMs);
  // One pass merges bins in pairs and doubles their width, so a far jump takes several: from 1 ms
  // bins, a time of 5000 passes limits of 2048 and 4096 and stops at 4 ms bins, whose limit is
  // 8192.
  while (timeMs >= plot.binMs * kPlotBins) {
    // Merging in place works because k rises: bin k is written only after its old value was read,
    // as 2k and 2k + 1 are never below k.
    for (int k = 0; k < kPlotBins / 2; ++k) {
      const int a = 2 * k, b = 2 * k + 1;
      if (plot.raster) {
        for (int row = 0; row < plot.individualCount; ++row) {
          std::uint8_t* bins = &plot.chirped[static_cast<std::size_t>(row) * kPlotBins];
          // A mark means at least one chirp, so the pair is joined by OR, not added.
          bins[k] = bins[a] | bins[b];
        }
      }
      // Sums and counts are merged apart, so a wide bin's mean still weighs every sample equally.
      plot.orderSum[k] = plot.orderSum[a] + plot.orderSum[b];
      plot.orderCount[k] = plot.orderCount[a] + plot.orderCount[b];
      plot.activitySum[k] = plot.activitySum[a] + plot.activitySum[b];
      plot.activityCount[k] = plot.activityCount[a] + plot.activityCount[b];
    }
    // The upper half still holds values already merged into the lower one; left there, they would
    // be counted again.
    for (int k = kPlotBins / 2; k < kPlotBins; ++k) {
      if (plot.raster) {
        for (int row = 0; row < plot.individualCount; ++row) {
          plot.chirped[static_cast<std::size_t>(row) * kPlotBins + k] = 0;
        }
      }
      plot.orderSum[k] = plot.activitySum[k] = 0;
      plot.orderCount[k] = plot.activityCount[k] = 0;
    }
    plot.binMs *= 2;
  }
}

// Negative times share bin 0. There is no upper limit here, so reach must first have made room for
// the time, and an index taken before reach may be stale after it.
int binOf(const RunPlot& plot, std::int64_t timeMs) {
  return timeMs < 0 ? 0 : static_cast<int>(timeMs / plot.binMs);
}

void drawFigure(const RunPlot& plot, cairo_t* cr, int width, int height, const PlotLabels& labels) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  const double font = std::max(9.0, std::min(width, height) / 60.0);
  const double left = font * 6.5, right = font * 2, top = font * 3.5, bottom = font * 4;
  const double gap = font * 2.5;
  const double plotW = width - left - right;
  const double innerH = height - top - bottom - gap;
  const Box upper{left, top, plotW, innerH * 0.62};
  const Box lower{left, top + upper.h + gap, plotW, innerH - upper.h};

  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_font_size(cr, font * 1.15);
  showText(cr, labels.title, width / 2.0, font * 1.2, 0.5, 0);

  // The time axis covers whole bins up to the last time gathered.
  const std::int64_t lastBin = std::min<std::int64_t>(kPlotBins - 1, binOf(plot, plot.lastMs));
  // With 4 ms bins and a last time of 5000, the last bin is 1250 and the axis spans 1251 * 4 =
  // 5004 ms. A run with nothing gathered still spans one bin, so the divisions below hold.
  const double spanMs = static_cast<double>((lastBin + 1) * plot.binMs);
  const double spanS = spanMs / 1000;
  const double binW = plotW * static_cast<double>(plot.binMs) / spanMs;

  if (plot.raster) {
    const int n = std::max(1, plot.individualCount);
    const double rowH = upper.h / n;
    cairo_set_source_rgb(cr, 0.10, 0.25, 0.55);
    for (int row = 0; row < plot.individualCount; ++row) {
      const std::uint8_t* bins = &plot.chirped[static_cast<std::size_t>(row) * kPlotBins];
      for (int k = 0; k <= lastBin; ++k) {
        if (!bins[k]) continue;
        // The minimum width and height keep marks visible when bins or rows are thinner than a
        // pixel.
        cairo_rectangle(cr, upper.x + k * binW, upper.y + row * rowH + rowH * 0.1,
                        std::max(binW, 1.0), std::max(rowH * 0.8, 0.5));
      }
    }
    cairo_fill(cr);
    // The range reaches half a unit past 1 and n, so that each individual's number falls on the
    // middle of its row.
    drawAxes(cr, upper, {0.5, n + 0.5, true, false, "individual"}, {0, spanS, false, false, ""},
             font);
  } else {
    // A filled outline through the bins that hold steps.
    cairo_set_source_rgb(cr, 0.10, 0.25, 0.55);
    cairo_move_to(cr, upper.x, upper.y + upper.h);
    double lastX = upper.x;
    for (int k = 0; k <= lastBin; ++k) {
      // An empty bin is bridged by a straight edge to the next one that holds data, not drawn as
      // zero.
      if (plot.activityCount[k] == 0) continue;
      const double f = plot.activitySum[k] / plot.activityCount[k];
      lastX = upper.x + (k + 0.5) * binW;
      cairo_line_to(cr, lastX, upper.y + upper.h - f * upper.h);
    }
    // Drops to the base line below the last point; without data, the outline has no area.
    cairo_line_to(cr, lastX, upper.y + upper.h);
    cairo_close_path(cr);
    cairo_fill(cr);
    drawAxes(cr, upper, {0, 1, false, false, "fraction chirping"}, {0, spanS, false, false, ""},
             font);
  }

  // Order parameter: a line through the bins that hold samples.
  cairo_set_source_rgb(cr, 0.75, 0.15, 0.10);
  cairo_set_line_width(cr, std::max(1.0, font / 8));
  bool drawing = false;
  for (int k = 0; k <= lastBin; ++k) {
    if (plot.orderCount[k] == 0) continue;
    const double r = plot.orderSum[k] / plot.orderCount[k];
    const double x = lower.x + (k + 0.5) * binW, y = lower.y + lower.h - r * lower.h;
    if (drawing) {
      cairo_line_to(cr, x, y);
    } else {
      cairo_move_to(cr, x, y);
      drawing = true;
    }
  }
  cairo_stroke(cr);
  const double dash = font / 2;
  cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
  cairo_set_line_width(cr, 1);
  cairo_set_dash(cr, &dash, 1, 0);
  const double levelY = lower.y + lower.h - labels.syncLevel * lower.h;
  cairo_move_to(cr, lower.x, levelY);
  cairo_line_to(cr, lower.x + lower.w, levelY);
  cairo_stroke(cr);
  // The dash stays set in the cairo context and would otherwise carry over to the axes.
  cairo_set_dash(cr, nullptr, 0, 0);
  drawAxes(cr, lower, {0, 1, false, false, "order parameter R"},
           {0, spanS, false, true, "time (s)"}, font);
}

}  // namespace

void startRunPlot(RunPlot& plot, int individualCount, bool raster) {
  plot = RunPlot{};
  plot.individualCount = individualCount;
  // Above the row limit no raster is allocated, and the upper panel falls back to activity even if
  // a raster was asked for.
  plot.raster = raster && individualCount <= kMaxRasterRows;
  if (plot.raster) plot.chirped.assign(static_cast<std::size_t>(individualCount) * kPlotBins, 0);
  // These four are sized in both modes, because reach merges them all regardless of the raster.
  plot.orderSum.assign(kPlotBins, 0);
  plot.activitySum.assign(kPlotBins, 0);
  plot.orderCount.assign(kPlotBins, 0);
  plot.activityCount.assign(kPlotBins, 0);
}

// Individuals count from 1. Without a raster, an onset only extends the time axis.
void plotOnset(RunPlot& plot, std::int64_t timeMs, int individual) {
  reach(plot, timeMs);
  if (plot.raster) {
    plot.chirped[static_cast<std::size_t>(individual - 1) * kPlotBins + binOf(plot, timeMs)] = 1;
  }
}

void plotOrder(RunPlot& plot, std::int64_t timeMs, double orderParameter) {
  reach(plot, timeMs);
  // The bin is looked up after reach, which may have changed the bin width.
  plot.orderSum[binOf(plot, timeMs)] += orderParameter;
  ++plot.orderCount[binOf(plot, timeMs)];
}

void plotActivity(RunPlot& plot, std::int64_t timeMs, double fraction) {
  reach(plot, timeMs);
  plot.activitySum[binOf(plot, timeMs)] += fraction;
  ++plot.activityCount[binOf(plot, timeMs)];
}

bool writeRunPlot(const RunPlot& plot, const std::string& path, int width, int height,
                  const PlotLabels& labels, const PlotWriter& write) {
  return drawPlotFile(path, width, height, write,
                      [&](cairo_t* cr) { drawFigure(plot, cr, width, height, labels); });
}

}  // namespace zirp
