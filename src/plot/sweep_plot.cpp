// The sweep's figure, drawn with the run figure's axes and formats.
#include "plot/sweep_plot.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string_view>

#include "platform/numbers.hpp"
#include "plot/plot_axes.hpp"

namespace zirp {

namespace {

// The header's fields, for finding the columns.
std::vector<std::string> headerFields(const std::string& line) {
  std::vector<std::string> result(1);
  for (const char c : line) {
    if (c == ',') {
      result.emplace_back();
    } else {
      result.back().push_back(c);
    }
  }
  return result;
}

// Field `index` of `line` as a view into it, and the number of fields.
struct RowFields {
  std::string_view x, y;
  std::size_t count = 0;
};

RowFields rowFields(std::string_view line, std::size_t xColumn, std::size_t yColumn) {
  RowFields row;
  std::size_t start = 0;
  for (std::size_t k = 0;; ++k) {
    const std::size_t end = std::min(line.find(',', start), line.size());
    if (k == xColumn) row.x = line.substr(start, end - start);
    if (k == yColumn) row.y = line.substr(start, end - start);
    row.count = k + 1;
    if (end == line.size()) return row;
    start = end + 1;
  }
}

// A value of the table, as every file and option reads a real.
bool number(std::string_view text, double& value) {
  return parseReal(text, RealRule::Plain, value);
}

// The mean and sample deviation of ys; by a sum of scaled terms where the plain sum would
// overflow, and an overflowing deviation is infinite (a bar over the whole axis).
void meanAndDeviation(const SweepRun* ys, std::size_t n, double& mean, double& deviation) {
  mean = 0;
  for (std::size_t k = 0; k < n; ++k) mean += ys[k].y;
  mean /= static_cast<double>(n);
  if (!std::isfinite(mean)) {
    mean = 0;
    for (std::size_t k = 0; k < n; ++k) mean += ys[k].y / static_cast<double>(n);
  }
  deviation = 0;
  if (n < 2) return;
  for (std::size_t k = 0; k < n; ++k) deviation += (ys[k].y - mean) * (ys[k].y - mean);
  deviation = std::sqrt(deviation / static_cast<double>(n - 1));
}

// Paths of more than this many dots or points are drawn a part at a time, so that cairo's
// path and its scan conversion stay small however long the table.
constexpr std::size_t kPathPart = 4096;

// A white page with its title on top, in black and the font size left at the title's;
// the figure's font size, which its other texts take.
double startFigure(cairo_t* cr, int width, int height, const std::string& title) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  const double font = std::max(9.0, std::min(width, height) / 45.0);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_font_size(cr, font * 1.15);
  showText(cr, title, width / 2.0, font * 1.2, 0.5, 0);
  return font;
}

}  // namespace

double tQuantile975(std::size_t df) {
  static constexpr double kTable[] = {12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306,
                                      2.262,  2.228, 2.201, 2.179, 2.160, 2.145, 2.131, 2.120,
                                      2.110,  2.101, 2.093, 2.086, 2.080, 2.074, 2.069, 2.064,
                                      2.060,  2.056, 2.052, 2.048, 2.045, 2.042};
  if (df >= 1 && df <= 30) return kTable[df - 1];
  // Beyond the table, the Cornish-Fisher expansion around the normal quantile.
  const double z = 1.959964, d = static_cast<double>(df);
  return z + (z * z * z + z) / (4 * d) +
         (5 * z * z * z * z * z + 16 * z * z * z + 3 * z) / (96 * d * d);
}

bool readSweepTable(std::istream& in, const std::string& xName, const std::string& yName,
                    std::vector<SweepRun>& runs, std::string& error, std::int64_t* emptyY) {
  if (emptyY != nullptr) *emptyY = 0;
  std::string line;
  if (!std::getline(in, line)) {
    error = "the table is empty (it needs a header row)";
    return false;
  }
  std::erase(line, '\r');
  const std::vector<std::string> header = headerFields(line);
  const auto column = [&header](const std::string& name) {
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  const std::size_t xColumn = column(xName);
  const std::size_t yColumn = column(yName);
  for (const auto& [index, name] : {std::pair{xColumn, xName}, std::pair{yColumn, yName}}) {
    if (index >= header.size()) {
      error = "the table has no column " + name;
      return false;
    }
  }
  runs.clear();
  for (long row = 2; std::getline(in, line); ++row) {
    std::erase(line, '\r');
    if (line.empty()) continue;
    const RowFields f = rowFields(line, xColumn, yColumn);
    if (f.count != header.size()) {
      error = "row " + std::to_string(row) + " has " + std::to_string(f.count) +
              " fields, the header " + std::to_string(header.size());
      return false;
    }
    if (f.y.empty()) {
      if (emptyY != nullptr) ++*emptyY;
      continue;
    }
    SweepRun run;
    if (!number(f.x, run.x) || !number(f.y, run.y)) {
      error =
          "row " + std::to_string(row) + ": " + xName + " or " + yName + " is not a finite number";
      return false;
    }
    runs.push_back(run);
  }
  std::stable_sort(runs.begin(), runs.end(),
                   [](const SweepRun& a, const SweepRun& b) { return a.x < b.x; });
  return true;
}

bool writeSweepPlot(const std::vector<SweepRun>& runs, const std::string& path, int width,
                    int height, const SweepLabels& labels, const PlotWriter& write) {
  return drawPlotFile(path, width, height, write, [&](cairo_t* cr) {
    const double font = startFigure(cr, width, height, labels.title);
    const Box box{font * 6.5, font * 3.5, width - font * 8.5, height - font * 8};

    double xLow = 0, xHigh = 1, yLow = 0, yHigh = 1;
    if (!runs.empty()) {
      xLow = runs.front().x;
      xHigh = runs.back().x;
      for (const SweepRun& run : runs) {
        yLow = std::min(yLow, run.y);
        yHigh = std::max(yHigh, run.y);
      }
    }
    drawableRange(xLow, xHigh, 0.05, 0.5);
    drawableRange(yLow, yHigh, 0, 0.5);
    const Axis x{xLow, xHigh, false, true, labels.xName};
    const Axis y{yLow, yHigh, false, false, labels.yName};

    // Every run a faint dot. In pixels the dots are filled opaque into a group, a part at a
    // time, and the group painted faint, so that dots that overlap are as faint as one and
    // the path stays small. A file of paths keeps every dot anyway: one faint fill (cairo's
    // vector surfaces also lose a group's memory when its pattern is dropped).
    const double dot = std::max(1.5, font / 5);
    const bool inPixels = plotIsPng(path);
    if (inPixels) {
      cairo_push_group(cr);
      cairo_set_source_rgb(cr, 0.10, 0.25, 0.55);
    } else {
      cairo_set_source_rgba(cr, 0.10, 0.25, 0.55, 0.35);
    }
    double lastX = 0, lastY = 0;
    std::size_t inPath = 0;
    for (const SweepRun& run : runs) {
      const double px = placeX(box, x, run.x), py = placeY(box, y, run.y);
      if (inPath > 0 && px == lastX && py == lastY) continue;
      cairo_new_sub_path(cr);
      cairo_arc(cr, px, py, dot, 0, 2 * std::numbers::pi);
      lastX = px;
      lastY = py;
      if (++inPath == kPathPart && inPixels) {
        cairo_fill(cr);
        inPath = 0;
      }
    }
    cairo_fill(cr);
    if (inPixels) {
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, 0.35);
    }

    // The means joined by a line, each with its 95 % t-interval as a bar.
    cairo_set_source_rgb(cr, 0.75, 0.15, 0.10);
    cairo_set_line_width(cr, std::max(1.0, font / 8));
    const auto eachMean = [&runs](const auto& use) {
      for (std::size_t k = 0; k < runs.size();) {
        std::size_t end = k;
        while (end < runs.size() && runs[end].x == runs[k].x) ++end;
        double mean = 0, deviation = 0;
        const std::size_t n = end - k;
        meanAndDeviation(&runs[k], n, mean, deviation);
        const double half =
            n < 2 ? 0 : deviation * tQuantile975(n - 1) / std::sqrt(static_cast<double>(n));
        use(runs[k].x, mean, half);
        k = end;
      }
    };
    inPath = 0;
    eachMean([&](double at, double mean, double) {
      const double px = placeX(box, x, at), py = placeY(box, y, mean);
      if (inPath == 0) {
        cairo_move_to(cr, px, py);
      } else {
        cairo_line_to(cr, px, py);
      }
      // A long line is stroked a part at a time, each part from the last one's end.
      if (++inPath == kPathPart) {
        cairo_stroke(cr);
        cairo_move_to(cr, px, py);
        inPath = 1;
      }
    });
    cairo_stroke(cr);
    // The bars, then the means' marks on them, a part at a time.
    std::vector<double> marks;
    const auto drawPart = [&] {
      cairo_stroke(cr);
      for (std::size_t k = 0; k < marks.size(); k += 2) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, marks[k], marks[k + 1], dot * 1.6, 0, 2 * std::numbers::pi);
      }
      cairo_fill(cr);
      marks.clear();
    };
    eachMean([&](double at, double mean, double deviation) {
      const double px = placeX(box, x, at);
      cairo_move_to(cr, px, placeY(box, y, std::max(y.low, mean - deviation)));
      cairo_line_to(cr, px, placeY(box, y, std::min(y.high, mean + deviation)));
      marks.push_back(px);
      marks.push_back(placeY(box, y, mean));
      if (marks.size() == 2 * kPathPart) drawPart();
    });
    drawPart();
    drawAxes(cr, box, y, x, font);
  });
}

bool readHeatTable(std::istream& in, const std::string& xName, const std::string& yName,
                   const std::string& zName, std::vector<HeatCell>& cells, std::string& error,
                   std::int64_t& emptyZ) {
  emptyZ = 0;
  cells.clear();
  std::string line;
  if (!std::getline(in, line)) {
    error = "the table is empty (it needs a header row)";
    return false;
  }
  std::erase(line, '\r');
  const std::vector<std::string> header = headerFields(line);
  std::size_t columns[3];
  const std::string* names[3] = {&xName, &yName, &zName};
  for (int k = 0; k < 3; ++k) {
    columns[k] = static_cast<std::size_t>(std::find(header.begin(), header.end(), *names[k]) -
                                          header.begin());
    if (columns[k] >= header.size()) {
      error = "the table has no column " + *names[k];
      return false;
    }
  }
  for (long row = 2; std::getline(in, line); ++row) {
    std::erase(line, '\r');
    if (line.empty()) continue;
    const RowFields xy = rowFields(line, columns[0], columns[1]);
    const RowFields z = rowFields(line, columns[2], columns[2]);
    if (xy.count != header.size()) {
      error = "row " + std::to_string(row) + " has " + std::to_string(xy.count) +
              " fields, the header " + std::to_string(header.size());
      return false;
    }
    if (z.x.empty()) {
      ++emptyZ;
      continue;
    }
    double x = 0, y = 0, value = 0;
    if (!number(xy.x, x) || !number(xy.y, y) || !number(z.x, value)) {
      error = "row " + std::to_string(row) + ": " + xName + ", " + yName + " or " + zName +
              " is not a finite number";
      return false;
    }
    auto at = std::find_if(cells.begin(), cells.end(),
                           [x, y](const HeatCell& c) { return c.x == x && c.y == y; });
    if (at == cells.end()) at = cells.insert(cells.end(), HeatCell{x, y, 0, 0});
    at->sum += value;
    ++at->runs;
  }
  return true;
}

bool writeHeatmap(const std::vector<HeatCell>& cells, const std::string& path, int width,
                  int height, const HeatLabels& labels, const PlotWriter& write) {
  std::vector<double> xs, ys;
  double low = 0, high = 1;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    xs.push_back(cells[k].x);
    ys.push_back(cells[k].y);
    const double mean = cells[k].sum / static_cast<double>(cells[k].runs);
    low = k == 0 ? mean : std::min(low, mean);
    high = k == 0 ? mean : std::max(high, mean);
  }
  for (std::vector<double>* v : {&xs, &ys}) {
    std::sort(v->begin(), v->end());
    v->erase(std::unique(v->begin(), v->end()), v->end());
  }
  return drawPlotFile(path, width, height, write, [&](cairo_t* cr) {
    const double font = startFigure(cr, width, height, labels.title);
    const Box box{font * 6.5, font * 3.5, width - font * 16, height - font * 8};
    cairo_set_font_size(cr, font);
    const double cellW = box.w / static_cast<double>(std::max<std::size_t>(1, xs.size()));
    const double cellH = box.h / static_cast<double>(std::max<std::size_t>(1, ys.size()));
    // Dark blue to yellow through green: readable in grey too.
    const auto colour = [](double t) {
      return std::array<double, 3>{0.27 + 0.72 * t * t, 0.00 + 0.91 * t,
                                   0.33 + 0.3 * t - 0.5 * t * t};
    };
    const auto fraction = [low, high](double mean) {
      return high > low ? (mean - low) / (high - low) : 0.5;
    };
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    cairo_rectangle(cr, box.x, box.y, box.w, box.h);
    cairo_fill(cr);
    for (const HeatCell& c : cells) {
      const auto column =
          static_cast<double>(std::lower_bound(xs.begin(), xs.end(), c.x) - xs.begin());
      const auto row =
          static_cast<double>(std::lower_bound(ys.begin(), ys.end(), c.y) - ys.begin());
      const double mean = c.sum / static_cast<double>(c.runs);
      const auto rgb = colour(fraction(mean));
      const double left = box.x + column * cellW, top = box.y + box.h - (row + 1) * cellH;
      cairo_set_source_rgb(cr, rgb[0], rgb[1], rgb[2]);
      cairo_rectangle(cr, left, top, cellW, cellH);
      cairo_fill(cr);
      if (cellW > font * 5 && cellH > font * 2.6) {
        const double t = fraction(mean);
        cairo_set_source_rgb(cr, t > 0.6 ? 0 : 1, t > 0.6 ? 0 : 1, t > 0.6 ? 0 : 1);
        char text[64];
        std::snprintf(text, sizeof text, "%.3g", mean);
        showText(cr, text, left + cellW / 2, top + cellH / 2 - font * 0.6, 0.5, 0.5);
        std::snprintf(text, sizeof text, "n = %lld", static_cast<long long>(c.runs));
        showText(cr, text, left + cellW / 2, top + cellH / 2 + font * 0.7, 0.5, 0.5);
      }
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, box.x, box.y, box.w, box.h);
    cairo_stroke(cr);
    // Each column and row labelled with its value, at most about 20 of them.
    const std::size_t xEvery = 1 + xs.size() / 20, yEvery = 1 + ys.size() / 20;
    const auto valueText = [](double v) {
      char out[32];
      std::snprintf(out, sizeof out, "%g", v);
      return std::string(out);
    };
    for (std::size_t k = 0; k < xs.size(); k += xEvery) {
      showText(cr, valueText(xs[k]), box.x + (static_cast<double>(k) + 0.5) * cellW,
               box.y + box.h + font * 0.4, 0.5, 0);
    }
    for (std::size_t k = 0; k < ys.size(); k += yEvery) {
      showText(cr, valueText(ys[k]), box.x - font * 0.4,
               box.y + box.h - (static_cast<double>(k) + 0.5) * cellH, 1, 0.5);
    }
    showText(cr, labels.xName, box.x + box.w / 2, box.y + box.h + font * 2, 0.5, 0);
    cairo_save(cr);
    cairo_translate(cr, font * 1.2, box.y + box.h / 2);
    cairo_rotate(cr, -std::numbers::pi / 2);
    showText(cr, labels.yName, 0, 0, 0.5, 0.5);
    cairo_restore(cr);
    // The colour bar: the lowest mean at the bottom, the highest at the top.
    const double barX = box.x + box.w + font * 2, barW = font * 1.5;
    for (int k = 0; k < 64; ++k) {
      const auto rgb = colour((k + 0.5) / 64);
      cairo_set_source_rgb(cr, rgb[0], rgb[1], rgb[2]);
      cairo_rectangle(cr, barX, box.y + box.h * (1 - (k + 1) / 64.0), barW, box.h / 64 + 0.5);
      cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    char text[64];
    std::snprintf(text, sizeof text, "%.4g", high);
    showText(cr, text, barX + barW + font * 0.4, box.y, 0, 0.5);
    std::snprintf(text, sizeof text, "%.4g", low);
    showText(cr, text, barX + barW + font * 0.4, box.y + box.h, 0, 0.5);
    showText(cr, "mean " + labels.zName, width - font * 0.5, box.y - font * 1.2, 1, 0.5);
  });
}

}  // namespace zirp
