// The 640 x 480 graphics canvas of colour numbers 0..15, with the drawing state of
// a classic PC graphics library: viewport with clipping, current colour, fill style,
// text justification and size. Coordinates of drawing calls are relative to the
// viewport; with clipping on, nothing is drawn outside it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zirp {

constexpr int kCanvasWidth = 640;
constexpr int kCanvasHeight = 480;

enum FillPattern : int { EmptyFill = 0, SolidFill = 1, CloseDotFill = 11 };
enum HorizontalJustify : int { LeftText = 0, CentreTextH = 1, RightText = 2 };
enum VerticalJustify : int { BottomText = 0, CentreTextV = 1, TopText = 2 };

struct Canvas {
  std::array<std::uint8_t, kCanvasWidth * kCanvasHeight> pixels{};  // row-major
  int viewLeft = 0, viewTop = 0, viewRight = kCanvasWidth - 1, viewBottom = kCanvasHeight - 1;
  bool clip = true;
  std::uint8_t colour = 15;
  std::uint8_t backgroundColour = 0;
  int fillPattern = SolidFill;
  std::uint8_t fillColour = 15;
  int justifyH = LeftText, justifyV = TopText;
  int textSize = 4;
};

Canvas& canvas();

// Graphics defaults (whole-screen viewport, colour 15, solid white fill) and a black screen.
void resetCanvas();
void setBackgroundColour(int colour);
// Clears the whole screen to the background colour and resets the viewport.
void clearGraphics();
// Viewport in screen coordinates; the new origin is (left, top).
void setViewport(int left, int top, int right, int bottom, bool clip);
// Clears the viewport to the background colour.
void clearViewport();
void setDrawColour(int colour);
void setFillStyle(int pattern, int colour);
// Lines are always solid and one pixel wide: the only line style in use has no setting.

void putPixel(int x, int y, int colour);
// Pixels from (x, y) downwards, one per entry of `colours`, as that many putPixel calls
// would set them; the current colour is not changed.
void putPixelColumn(int x, int y, const std::uint8_t* colours, int count);
int getPixel(int x, int y);  // -1 outside the screen
void drawLine(int x1, int y1, int x2, int y2);
void drawRectangle(int left, int top, int right, int bottom);
// Filled bar in the fill style, no outline.
void fillBar(int left, int top, int right, int bottom);
// Three-dimensional bar: filled face with an outline in the current colour; depth 0
// with the top drawn gives a filled bar with an outline.
void fillBar3d(int left, int top, int right, int bottom, int depth, bool top3d);
void drawCircle(int x, int y, int radius);
// Fills the region around (x, y) bounded by the border colour with the fill style.
void floodFill(int x, int y, int borderColour);

void setTextJustify(int horizontal, int vertical);
void setTextSize(int size);  // small stroke font, horizontal; sizes 4..6 in use
void drawTextAt(int x, int y, std::string_view text);
int textWidth(std::string_view text);
int textHeight(std::string_view text);

}  // namespace zirp
