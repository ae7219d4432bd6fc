// The parts every figure of ours shares: the file formats, boxes, aligned text, and axes
// with ticks at round values.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zirp {

// Receives the bytes of a figure's file as cairo makes them.
using PlotWriter = std::function<void(std::string_view bytes)>;

// Whether the name ends in .png, .svg or .pdf (in any case).
bool plotFormatKnown(const std::string& path);
// Whether the name ends in .png: a figure of pixels rather than of paths.
bool plotIsPng(const std::string& path);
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
// The ticks of [low, high] at multiples of niceStep, with the step in `step`. Empty when the
// range is too narrow for its magnitude (or not finite): no tick could be told apart.
std::vector<double> axisTicks(double low, double high, int parts, double& step);
// [low, high] widened by `padFraction` of its width on both sides (by `flatPad` when it is
// a single value), kept finite, and widened about its centre until its ticks can be told
// apart, so that any finite data gives an axis that can be drawn.
void drawableRange(double& low, double& high, double padFraction, double flatPad);
// `value` with as many decimals as `step` needs; in exponent form where fixed decimals
// would not fit or would not tell the ticks apart.
std::string tickText(double value, double step);
// `text` with every byte that is not part of valid UTF-8 (and every NUL) replaced by
// U+FFFD, so that a column name or title in another encoding still draws.
std::string printableText(const std::string& text);
// Text (made printable) whose box is placed at x, y by the fractions alignX, alignY of its size.
void showText(cairo_t* cr, const std::string& text, double x, double y, double alignX,
              double alignY);
// The frame of `box`, ticks with labels on the left (the name turned along it), and ticks
// on the bottom, labelled when `x.labels`.
void drawAxes(cairo_t* cr, const Box& box, const Axis& y, const Axis& x, double font);
// Where `value` of the axis lies in the box.
double placeX(const Box& box, const Axis& x, double value);
double placeY(const Box& box, const Axis& y, double value);

}  // namespace zirp
