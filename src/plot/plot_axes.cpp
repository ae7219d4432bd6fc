// Axes and text for the figures.
#include "plot/plot_axes.hpp"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

namespace zirp {

namespace {

enum class PlotFormat { Png, Svg, Pdf, Unknown };

bool endsWith(const std::string& text, const char* tail) {
  const std::string t = tail;
  if (text.size() <= t.size()) return false;
  for (std::size_t k = 0; k < t.size(); ++k) {
    const char c = text[text.size() - t.size() + k];
    if (static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != t[k]) return false;
  }
  return true;
}

PlotFormat formatOf(const std::string& path) {
  if (endsWith(path, ".png")) return PlotFormat::Png;
  if (endsWith(path, ".svg")) return PlotFormat::Svg;
  if (endsWith(path, ".pdf")) return PlotFormat::Pdf;
  return PlotFormat::Unknown;
}

cairo_status_t writeToOutput(void* closure, const unsigned char* data, unsigned int length) {
  (*static_cast<const PlotWriter*>(closure))(
      std::string_view(reinterpret_cast<const char*>(data), length));
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool plotFormatKnown(const std::string& path) {
  return formatOf(path) != PlotFormat::Unknown;
}

bool plotIsPng(const std::string& path) {
  return formatOf(path) == PlotFormat::Png;
}

bool drawPlotFile(const std::string& path, int width, int height, const PlotWriter& write,
                  const std::function<void(cairo_t*)>& draw) {
  const PlotFormat format = formatOf(path);
  void* const closure = const_cast<PlotWriter*>(&write);
  cairo_surface_t* surface = nullptr;
  switch (format) {
    case PlotFormat::Png:
      surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
      break;
    case PlotFormat::Svg:
      surface = cairo_svg_surface_create_for_stream(writeToOutput, closure, width, height);
      break;
    case PlotFormat::Pdf:
      surface = cairo_pdf_surface_create_for_stream(writeToOutput, closure, width, height);
      break;
    case PlotFormat::Unknown:
      return false;
  }
  cairo_t* cr = cairo_create(surface);
  draw(cr);
  bool made = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  if (format == PlotFormat::Png) {
    made = made && cairo_surface_write_to_png_stream(surface, writeToOutput, closure) ==
                       CAIRO_STATUS_SUCCESS;
  } else {
    cairo_surface_finish(surface);
  }
  made = made && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  // A program draws a figure or two: give the font caches back, so that a leak checker
  // sees only leaks of our own.
  cairo_debug_reset_static_data();
  FcFini();
  return made;
}

namespace {

// The nice step at or above `raw`, a step that cuts the span into the parts wanted.
double niceAbove(double raw) {
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0}) {
    if (m * power >= raw) return m * power;
  }
  return 10 * power;
}

}  // namespace

double niceStep(double span, int parts) {
  if (!(span > 0)) return 1;
  return niceAbove(span / parts);
}

namespace {

// high - low, or half of it where the whole would overflow, with `halved` telling which.
double width(double low, double high, bool& halved) {
  const double whole = high - low;
  halved = !std::isfinite(whole);
  return halved ? high / 2 - low / 2 : whole;
}

// Ticks this far apart, relative to the values, still print and place apart.
constexpr double kResolvable = 1e-9;
// Below this width the step would be subnormal and lose its digits.
constexpr double kNarrowest = 1e-290;

bool resolvable(double low, double high) {
  if (!std::isfinite(low) || !std::isfinite(high) || !(high > low)) return false;
  bool halved = false;
  const double span = width(low, high, halved);
  const double half = halved ? span : span / 2;
  return half >= kNarrowest && half >= std::max(std::abs(low), std::abs(high)) * kResolvable;
}

double clampFinite(double value) {
  constexpr double most = std::numeric_limits<double>::max();
  return std::clamp(value, -most, most);
}

}  // namespace

std::vector<double> axisTicks(double low, double high, int parts, double& step) {
  std::vector<double> ticks;
  step = 1;
  if (!std::isfinite(low) || !std::isfinite(high) || high < low) return ticks;
  bool halved = false;
  const double span = width(low, high, halved);
  // A span that overflows: the same raw step from its half, without the overflow.
  step = halved ? niceAbove(span / parts * 2) : niceStep(span, parts);
  if (!(step >= kNarrowest / 1e6) || !std::isfinite(step)) return ticks;
  const double first = std::ceil(low / step - 1e-9);
  if (!(std::abs(first) < 0x1p52)) return ticks;
  // Ticks by index, so that no sum of steps drifts past the last one; a well-chosen step
  // gives about `parts`, the bound only guards against ranges that are not.
  const int most = 4 * parts + 4;
  const double last = clampFinite(high + step * 1e-9);
  for (double k = first; k * step <= last; ++k) {
    if (static_cast<int>(ticks.size()) == most) break;
    ticks.push_back(k * step);
  }
  return ticks;
}

void drawableRange(double& low, double& high, double padFraction, double flatPad) {
  if (high > low) {
    bool halved = false;
    const double span = width(low, high, halved);
    const double pad = halved ? span * (2 * padFraction) : span * padFraction;
    low = clampFinite(low - pad);
    high = clampFinite(high + pad);
  } else {
    low = clampFinite(low - flatPad);
    high = clampFinite(high + flatPad);
  }
  if (resolvable(low, high)) return;
  const double centre = low / 2 + high / 2;
  const double half = std::max(flatPad, std::abs(centre) * 1e-6);
  low = clampFinite(centre - half);
  high = clampFinite(centre + half);
}

std::string tickText(double value, double step) {
  char text[40];
  const double shown = std::abs(value) < step / 2 ? 0.0 : value;
  if (step >= 1e-9 && std::abs(value) < 1e15) {
    const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    std::snprintf(text, sizeof text, "%.*f", decimals, shown);
    return text;
  }
  if (shown == 0) return "0";
  // As many digits as tell this tick from the next.
  const int digits = std::clamp(
      static_cast<int>(std::floor(std::log10(std::abs(shown))) - std::floor(std::log10(step))), 0,
      16);
  std::snprintf(text, sizeof text, "%.*e", digits, shown);
  return text;
}

namespace {

// The length of the UTF-8 sequence at text[k], or 0 where it is not one (cairo refuses
// such text and would fail the whole figure).
std::size_t utf8Length(const std::string& text, std::size_t k) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(k);
  if (lead < 0x80) return lead == 0 ? 0 : 1;
  const std::size_t n = lead >= 0xC2 && lead <= 0xDF   ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
  if (n == 0 || k + n > text.size()) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((byte(k + i) & 0xC0) != 0x80) return 0;
  }
  const unsigned char second = byte(k + 1);
  // Overlong forms, surrogates and code points past U+10FFFF.
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
    return 0;
  return n;
}

}  // namespace

std::string printableText(const std::string& text) {
  std::string result;
  for (std::size_t k = 0; k < text.size();) {
    const std::size_t n = utf8Length(text, k);
    if (n == 0) {
      result += "\xEF\xBF\xBD";  // the replacement character
      ++k;
    } else {
      result.append(text, k, n);
      k += n;
    }
  }
  return result;
}

void showText(cairo_t* cr, const std::string& text, double x, double y, double alignX,
              double alignY) {
  const std::string shown = printableText(text);
  cairo_text_extents_t e;
  cairo_text_extents(cr, shown.c_str(), &e);
  cairo_move_to(cr, x - e.x_bearing - e.width * alignX, y - e.y_bearing - e.height * alignY);
  cairo_show_text(cr, shown.c_str());
}

namespace {

// Where `value` lies between low and high, as a fraction; by halves where the width
// overflows (which the exact halving leaves unchanged everywhere else).
double fractionOf(double value, double low, double high) {
  const double whole = high - low;
  if (std::isfinite(whole)) return (value - low) / whole;
  return (value / 2 - low / 2) / (high / 2 - low / 2);
}

}  // namespace

double placeX(const Box& box, const Axis& x, double value) {
  return box.x + fractionOf(value, x.low, x.high) * box.w;
}

double placeY(const Box& box, const Axis& y, double value) {
  const double f = fractionOf(value, y.low, y.high);
  return y.downward ? box.y + f * box.h : box.y + box.h - f * box.h;
}

void drawAxes(cairo_t* cr, const Box& b, const Axis& y, const Axis& x, double font) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, b.x, b.y, b.w, b.h);
  cairo_stroke(cr);
  cairo_set_font_size(cr, font);
  const double tick = font * 0.5;
  double yStep = 1;
  for (const double value : axisTicks(y.low, y.high, 5, yStep)) {
    const double py = placeY(b, y, value);
    cairo_move_to(cr, b.x - tick, py);
    cairo_line_to(cr, b.x, py);
    cairo_stroke(cr);
    showText(cr, tickText(value, yStep), b.x - tick * 1.6, py, 1, 0.5);
  }
  double xStep = 1;
  for (const double value : axisTicks(x.low, x.high, 8, xStep)) {
    const double px = placeX(b, x, value);
    cairo_move_to(cr, px, b.y + b.h);
    cairo_line_to(cr, px, b.y + b.h + tick);
    cairo_stroke(cr);
    if (x.labels) showText(cr, tickText(value, xStep), px, b.y + b.h + tick * 1.6, 0.5, 0);
  }
  if (x.labels && !x.name.empty())
    showText(cr, x.name, b.x + b.w / 2, b.y + b.h + font * 3, 0.5, 0.5);
  cairo_save(cr);
  cairo_translate(cr, b.x - font * 4.2, b.y + b.h / 2);
  cairo_rotate(cr, -std::numbers::pi / 2);
  showText(cr, y.name, 0, 0, 0.5, 0.5);
  cairo_restore(cr);
}

}  // namespace zirp
