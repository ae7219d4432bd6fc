// Axes and text for the figures.
#include "plot/plot_axes.hpp"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdio>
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

double niceStep(double span, int parts) {
  if (!(span > 0)) return 1;
  const double raw = span / parts;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0}) {
    if (m * power >= raw) return m * power;
  }
  return 10 * power;
}

std::string tickText(double value, double step) {
  char text[32];
  const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  std::snprintf(text, sizeof text, "%.*f", decimals, std::abs(value) < step / 2 ? 0.0 : value);
  return text;
}

void showText(cairo_t* cr, const std::string& text, double x, double y, double alignX,
              double alignY) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  cairo_move_to(cr, x - e.x_bearing - e.width * alignX, y - e.y_bearing - e.height * alignY);
  cairo_show_text(cr, text.c_str());
}

double placeX(const Box& box, const Axis& x, double value) {
  return box.x + (value - x.low) / (x.high - x.low) * box.w;
}

double placeY(const Box& box, const Axis& y, double value) {
  const double f = (value - y.low) / (y.high - y.low);
  return y.downward ? box.y + f * box.h : box.y + box.h - f * box.h;
}

void drawAxes(cairo_t* cr, const Box& b, const Axis& y, const Axis& x, double font) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, b.x, b.y, b.w, b.h);
  cairo_stroke(cr);
  cairo_set_font_size(cr, font);
  const double tick = font * 0.5;
  // Ticks by index, so that no sum of steps drifts past the last one.
  const double yStep = niceStep(y.high - y.low, 5);
  for (long k = static_cast<long>(std::ceil(y.low / yStep - 1e-9));
       k * yStep <= y.high + yStep * 1e-9; ++k) {
    const double py = placeY(b, y, k * yStep);
    cairo_move_to(cr, b.x - tick, py);
    cairo_line_to(cr, b.x, py);
    cairo_stroke(cr);
    showText(cr, tickText(k * yStep, yStep), b.x - tick * 1.6, py, 1, 0.5);
  }
  const double xStep = niceStep(x.high - x.low, 8);
  for (long k = static_cast<long>(std::ceil(x.low / xStep - 1e-9));
       k * xStep <= x.high + xStep * 1e-9; ++k) {
    const double px = placeX(b, x, k * xStep);
    cairo_move_to(cr, px, b.y + b.h);
    cairo_line_to(cr, px, b.y + b.h + tick);
    cairo_stroke(cr);
    if (x.labels) showText(cr, tickText(k * xStep, xStep), px, b.y + b.h + tick * 1.6, 0.5, 0);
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
