// The parts every figure of ours shares: the file formats, boxes, aligned text, and axes
// with ticks at round values.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <string_view>

namespace zirp {

// Receives the bytes of a figure's file as cairo makes them.
using PlotWriter = std::function<void(std::string_view bytes)>;

// Whether the name ends in .png, .svg or .pdf (in any case).
bool plotFormatKnown(const std::string& path);
// Makes a surface of `width` x `height` (pixels, or points for SVG and PDF) in the format
// that `path` names, lets `draw` paint it and hands the file's bytes to `write`. False when
// the format is unknown or cairo failed (out of memory).
bool drawPlotFile(const std::string& path, int width, int height, const PlotWriter& write,
                  const std::function<void(cairo_t*)>& draw);

struct Box {
  double x, y, w, h;
};

struct Axis {
  double low, high;
  bool downward;  // the y axis only: low at the top
  bool labels;    // the x axis only: tick labels and `name` below the box
  std::string name;
};

// A step of 1, 2 or 5 times a power of ten that cuts `span` into about `parts`.
double niceStep(double span, int parts);
// `value` with as many decimals as `step` needs.
std::string tickText(double value, double step);
// Text whose box is placed at x, y by the fractions alignX, alignY of its size.
void showText(cairo_t* cr, const std::string& text, double x, double y, double alignX,
              double alignY);
// The frame of `box`, ticks with labels on the left (the name turned along it), and ticks
// on the bottom, labelled when `x.labels`.
void drawAxes(cairo_t* cr, const Box& box, const Axis& y, const Axis& x, double font);
// Where `value` of the axis lies in the box.
double placeX(const Box& box, const Axis& x, double value);
double placeY(const Box& box, const Axis& y, double value);

}  // namespace zirp
