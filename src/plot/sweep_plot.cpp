// The sweep's figure, drawn with the run figure's axes and formats.
#include "plot/sweep_plot.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <numbers>
#include <sstream>

#include "plot/plot_axes.hpp"

namespace zirp {

namespace {

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> result(1);
  for (const char c : line) {
    if (c == ',') {
      result.emplace_back();
    } else if (c != '\r') {
      result.back().push_back(c);
    }
  }
  return result;
}

bool number(const std::string& text, double& value) {
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  return failure == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

void meanAndDeviation(const std::vector<double>& ys, double& mean, double& deviation) {
  mean = 0;
  for (const double y : ys) mean += y;
  mean /= static_cast<double>(ys.size());
  deviation = 0;
  if (ys.size() < 2) return;
  for (const double y : ys) deviation += (y - mean) * (y - mean);
  deviation = std::sqrt(deviation / static_cast<double>(ys.size() - 1));
}

}  // namespace

bool readSweepTable(std::istream& in, const std::string& xName, const std::string& yName,
                    std::vector<SweepPoint>& points, std::string& error) {
  std::string line;
  if (!std::getline(in, line)) {
    error = "the table is empty (it needs a header row)";
    return false;
  }
  const std::vector<std::string> header = fields(line);
  const auto column = [&header](const std::string& name) {
    return std::find(header.begin(), header.end(), name) - header.begin();
  };
  const auto xColumn = static_cast<std::size_t>(column(xName));
  const auto yColumn = static_cast<std::size_t>(column(yName));
  for (const auto& [index, name] : {std::pair{xColumn, xName}, std::pair{yColumn, yName}}) {
    if (index >= header.size()) {
      error = "the table has no column " + name;
      return false;
    }
  }
  std::map<double, std::vector<double>> byX;
  for (long row = 2; std::getline(in, line); ++row) {
    if (line.empty()) continue;
    const std::vector<std::string> f = fields(line);
    if (f.size() != header.size()) {
      error = "row " + std::to_string(row) + " has " + std::to_string(f.size()) +
              " fields, the header " + std::to_string(header.size());
      return false;
    }
    if (f[yColumn].empty()) continue;
    double x = 0, y = 0;
    if (!number(f[xColumn], x) || !number(f[yColumn], y)) {
      error = "row " + std::to_string(row) + ": " + xName + " or " + yName + " is not a number";
      return false;
    }
    byX[x].push_back(y);
  }
  points.clear();
  for (auto& [x, ys] : byX) points.push_back({x, std::move(ys)});
  return true;
}

bool writeSweepPlot(const std::vector<SweepPoint>& points, const std::string& path, int width,
                    int height, const SweepLabels& labels, const PlotWriter& write) {
  return drawPlotFile(path, width, height, write, [&](cairo_t* cr) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    const double font = std::max(9.0, std::min(width, height) / 45.0);
    const Box box{font * 6.5, font * 3.5, width - font * 8.5, height - font * 8};
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_font_size(cr, font * 1.15);
    showText(cr, labels.title, width / 2.0, font * 1.2, 0.5, 0);

    double xLow = 0, xHigh = 1, yLow = 0, yHigh = 1;
    if (!points.empty()) {
      xLow = points.front().x;
      xHigh = points.back().x;
      for (const SweepPoint& p : points) {
        for (const double y : p.ys) {
          yLow = std::min(yLow, y);
          yHigh = std::max(yHigh, y);
        }
      }
    }
    const double pad = xHigh > xLow ? (xHigh - xLow) * 0.05 : 0.5;
    const Axis x{xLow - pad, xHigh + pad, false, true, labels.xName};
    const Axis y{yLow, yHigh, false, false, labels.yName};

    // Every run a faint dot, the mean with its standard deviation on top.
    const double dot = std::max(1.5, font / 5);
    cairo_set_source_rgba(cr, 0.10, 0.25, 0.55, 0.35);
    for (const SweepPoint& p : points) {
      for (const double v : p.ys) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, placeX(box, x, p.x), placeY(box, y, v), dot, 0, 2 * std::numbers::pi);
      }
    }
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.75, 0.15, 0.10);
    cairo_set_line_width(cr, std::max(1.0, font / 8));
    for (std::size_t k = 0; k < points.size(); ++k) {
      double mean = 0, deviation = 0;
      meanAndDeviation(points[k].ys, mean, deviation);
      const double px = placeX(box, x, points[k].x);
      if (k == 0) {
        cairo_move_to(cr, px, placeY(box, y, mean));
      } else {
        cairo_line_to(cr, px, placeY(box, y, mean));
      }
    }
    cairo_stroke(cr);
    for (const SweepPoint& p : points) {
      double mean = 0, deviation = 0;
      meanAndDeviation(p.ys, mean, deviation);
      const double px = placeX(box, x, p.x);
      cairo_move_to(cr, px, placeY(box, y, std::max(y.low, mean - deviation)));
      cairo_line_to(cr, px, placeY(box, y, std::min(y.high, mean + deviation)));
      cairo_stroke(cr);
      cairo_arc(cr, px, placeY(box, y, mean), dot * 1.6, 0, 2 * std::numbers::pi);
      cairo_fill(cr);
    }
    drawAxes(cr, box, y, x, font);
  });
}

}  // namespace zirp
