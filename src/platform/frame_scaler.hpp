// Nearest-neighbour scaling of a picture of colour numbers into a window's 32-bit pixels,
// rectangle by rectangle: a front end converts and sends only what changed since the
// picture it showed last, so a frame costs what changed on the screen, not the window's
// size. Target pixel (x, y) shows source pixel ((x + 1/2) * w / W, (y + 1/2) * h / H),
// rounded down: what a GPU's nearest sampling gives, so the window can be sampled back
// to the picture exactly.
#pragma once

#include <cstdint>
#include <vector>

namespace zirp {

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct FrameScaler {
  int sourceWidth = 0, sourceHeight = 0;
  PixelRect target;  // where the picture lands in the window
  // For each target column (row) from target.x (target.y), its source column (row).
  std::vector<int> sourceColumn, sourceRow;
  // For each source column (row), and one past the last, the first target column (row)
  // showing it, relative to the target.
  std::vector<int> firstColumn, firstRow;
};

void setupFrameScaler(FrameScaler& scaler, int sourceWidth, int sourceHeight, PixelRect target);

// Rows of the source picture are compared in strips of this many: a text row, and few
// enough rectangles for a window system to take in one go.
constexpr int kChangeStripRows = 16;

// Appends to `out` the rectangles, at most one per strip of kChangeStripRows rows, that
// hold every pixel in which `now` differs from `shown` (both `width` x `height`).
void changedRects(const std::uint8_t* now, const std::uint8_t* shown, int width, int height,
                  std::vector<PixelRect>& out);

// The window pixels that show the source rectangle (empty where the window is too small
// to show any of it).
PixelRect targetRect(const FrameScaler& scaler, PixelRect source);

// Paints the window pixels of source rectangle `rect`: colour number i becomes
// palette[i & 15]; `window` has `pitchPixels` pixels a row.
void paintScaled(const FrameScaler& scaler, const std::uint8_t* source, PixelRect rect,
                 const std::uint32_t* palette, std::uint32_t* window, int pitchPixels);

}  // namespace zirp
