// The graphics canvas: drawing primitives of a classic PC graphics library over the
// 640 x 480 colour numbers of the machine record. Every primitive works in screen
// coordinates internally and clips each row or pixel against one rectangle (the
// viewport with clipping on, the screen with it off), so nothing is written outside
// the pixel array.
#include "platform/canvas.hpp"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/cpu_features.hpp"
#include "platform/machine.hpp"
#include "platform/stroke_font.hpp"

namespace zirp {

namespace {

// Screen rectangle, inclusive on all sides.
struct ClipRect {
  int left, top, right, bottom;
  bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

ClipRect clipRect(const Canvas& c) {
  if (!c.clip) return {0, 0, kCanvasWidth - 1, kCanvasHeight - 1};
  return {std::max(c.viewLeft, 0), std::max(c.viewTop, 0), std::min(c.viewRight, kCanvasWidth - 1),
          std::min(c.viewBottom, kCanvasHeight - 1)};
}

// 8 x 8 fill patterns, bit 7 the leftmost pixel, numbered as the classic library numbers
// them; a set bit takes the fill colour, a clear bit the background colour.
constexpr int kPatternCount = 12;
constexpr std::uint8_t kPatterns[kPatternCount][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // 0 empty
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // 1 solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // 2 horizontal lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // 3 thin slashes
    {0x07, 0x0E, 0x1C, 0x38, 0x70, 0xE0, 0xC1, 0x83},  // 4 thick slashes
    {0xE0, 0x70, 0x38, 0x1C, 0x0E, 0x07, 0x83, 0xC1},  // 5 thick backslashes
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // 6 thin backslashes
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // 7 hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // 8 cross hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // 9 interleaved
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // 10 wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // 11 close dots
};

inline void plot(Canvas& c, const ClipRect& r, int x, int y, std::uint8_t colour) {
  if (r.contains(x, y)) c.pixels[y * kCanvasWidth + x] = colour;
}

// Paints screen columns [x1, x2] of row y (already clipped) in the fill style; the
// pattern is anchored to the screen so adjacent fills line up.
void fillSpan(Canvas& c, int x1, int x2, int y) {
  std::uint8_t bits = kPatterns[c.fillPattern][y & 7];
  std::uint8_t* row = c.pixels.data() + y * kCanvasWidth;
  if (bits == 0xFF) {
    std::fill(row + x1, row + x2 + 1, c.fillColour);
  } else if (bits == 0) {
    std::fill(row + x1, row + x2 + 1, c.backgroundColour);
  } else {
    // Whole aligned groups of eight pixels are one 8-byte copy of the pattern row.
    std::uint8_t group[8];
    for (int i = 0; i < 8; ++i)
      group[i] = (bits >> (7 - i)) & 1 ? c.fillColour : c.backgroundColour;
    int x = x1;
    for (; x <= x2 && (x & 7) != 0; ++x) row[x] = group[x & 7];
    for (; x + 7 <= x2; x += 8) std::memcpy(row + x, group, 8);
    for (; x <= x2; ++x) row[x] = group[x & 7];
  }
}

// Full-width rows of a pattern, from row phase `phase` on: each row is its 8-byte word
// over and over. Built for AVX2 as well, where a store is 32 bytes as memset's are.
[[gnu::always_inline]] inline void paintPatternRowsInline(std::uint8_t* block, std::size_t rowCount,
                                                          const std::uint64_t* rowWords,
                                                          int phase) {
  using Word4 = std::uint64_t __attribute__((vector_size(32)));
  for (std::size_t k = 0; k < rowCount; ++k) {
    const std::uint64_t w = rowWords[(phase + k) & 7];
    const Word4 words = {w, w, w, w};
    std::uint8_t* row = block + k * kCanvasWidth;
    for (int x = 0; x < kCanvasWidth; x += static_cast<int>(sizeof words)) {
      std::memcpy(row + x, &words, sizeof words);
    }
  }
}

void paintPatternRowsBaseline(std::uint8_t* block, std::size_t rowCount,
                              const std::uint64_t* rowWords, int phase) {
  paintPatternRowsInline(block, rowCount, rowWords, phase);
}

[[gnu::target("avx2")]] void paintPatternRowsAvx2(std::uint8_t* block, std::size_t rowCount,
                                                  const std::uint64_t* rowWords, int phase) {
  paintPatternRowsInline(block, rowCount, rowWords, phase);
}

void paintPatternRows(std::uint8_t* block, std::size_t rowCount, const std::uint64_t* rowWords,
                      int phase) {
  if (gProcessorHasAvx2) {
    paintPatternRowsAvx2(block, rowCount, rowWords, phase);
  } else {
    paintPatternRowsBaseline(block, rowCount, rowWords, phase);
  }
}

// Bresenham line in screen coordinates, both endpoints drawn. Endpoints are ordered along
// the major axis so that a line and its reverse cover the same pixels; the loop starts
// at the first column (or row) inside the clip rectangle, with the error term computed
// in closed form, so far-away endpoints cost nothing.
void screenLine(Canvas& c, const ClipRect& r, int x1, int y1, int x2, int y2, std::uint8_t colour) {
  if ((x1 < r.left && x2 < r.left) || (x1 > r.right && x2 > r.right) ||
      (y1 < r.top && y2 < r.top) || (y1 > r.bottom && y2 > r.bottom)) {
    return;
  }
  if (y1 == y2) {
    int a = std::max(std::min(x1, x2), r.left), b = std::min(std::max(x1, x2), r.right);
    std::uint8_t* row = c.pixels.data() + y1 * kCanvasWidth;
    std::fill(row + a, row + b + 1, colour);
    return;
  }
  if (x1 == x2) {
    int a = std::max(std::min(y1, y2), r.top), b = std::min(std::max(y1, y2), r.bottom);
    for (int y = a; y <= b; ++y) c.pixels[y * kCanvasWidth + x1] = colour;
    return;
  }
  bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
  // Work in (major, minor) coordinates.
  int u1 = steep ? y1 : x1, v1 = steep ? x1 : y1, u2 = steep ? y2 : x2, v2 = steep ? x2 : y2;
  if (u1 > u2) {
    std::swap(u1, u2);
    std::swap(v1, v2);
  }
  const long long du = static_cast<long long>(u2) - u1;
  const long long dv = std::abs(static_cast<long long>(v2) - v1);
  const int step = v2 > v1 ? 1 : -1;
  const int lo = steep ? r.top : r.left, hi = steep ? r.bottom : r.right;
  const long long e0 = du / 2;
  long long k = std::max(0LL, static_cast<long long>(lo) - u1);
  // After k steps the minor coordinate has moved n times with 0 <= err < du.
  long long n = k * dv - e0 <= 0 ? 0 : (k * dv - e0 + du - 1) / du;
  long long err = e0 - k * dv + n * du;
  int v = static_cast<int>(v1 + step * n);
  const int uEnd = std::min(u2, hi);
  for (int u = static_cast<int>(u1 + k); u <= uEnd; ++u) {
    if (steep) {
      plot(c, r, v, u, colour);
    } else {
      plot(c, r, u, v, colour);
    }
    err -= dv;
    if (err < 0) {
      v += step;
      err += du;
    }
  }
}

void viewLine(Canvas& c, int x1, int y1, int x2, int y2) {
  screenLine(c, clipRect(c), c.viewLeft + x1, c.viewTop + y1, c.viewLeft + x2, c.viewTop + y2,
             c.colour);
}

// Scratch memory of the flood fill, kept between calls so a small fill does not pay for
// clearing a screen-sized mark array: a pixel is marked when its stamp equals the
// current generation.
struct FloodScratch {
  std::vector<std::uint16_t> stamps = std::vector<std::uint16_t>(kCanvasWidth * kCanvasHeight, 0);
  std::uint16_t generation = 0;
  std::vector<std::pair<int, int>> seeds;

  std::uint16_t nextGeneration() {
    if (++generation == 0) {
      std::fill(stamps.begin(), stamps.end(), 0);
      generation = 1;
    }
    return generation;
  }
};

FloodScratch& floodScratch() {
  static FloodScratch scratch;
  return scratch;
}

// Half away from zero, as the size steps of the stroke font must not depend on the sign
// of a glyph coordinate. The scale is set by the widest texts the screens place in a box:
// the automaton's time with three-digit hours ("596:31:13.648", 224 units) at size 5
// must stay within x 11..105 of its box, so a unit is size / 12 pixels (93 pixels there);
// size 4 gives capitals 7 pixels high (21 units).
// n / 12, halves away from zero.
int roundTwelfths(int n) {
  constexpr int kDenominator = 12;
  return n >= 0 ? (n + kDenominator / 2) / kDenominator : -((-n + kDenominator / 2) / kDenominator);
}

int scaleFontUnits(int units, int size) {
  return roundTwelfths(units * size);
}

// The pixels a glyph's strokes set, relative to (origin + Q, top), for a pen position
// whose scaled units are 12 Q + remainder: the same wherever the glyph lands as long as
// nothing of it is clipped and no coordinate crosses zero, since the scaled coordinates
// then round alike and the lines only depend on their end points' differences. Drawn
// once and replayed, a text costs a store per pixel instead of a line per stroke.
struct GlyphPixels {
  bool built = false;
  bool replayable = false;
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  std::vector<std::pair<std::int16_t, std::int16_t>> offsets;
};

constexpr int kMaxTextSize = 10;
constexpr int kUnitRemainders = 12;

const GlyphPixels& glyphPixels(const StrokeFont& font, const StrokeGlyph& g, int remainder,
                               int size) {
  // Per thread, like the drawing of each thread's own pictures.
  thread_local std::vector<GlyphPixels> cache(static_cast<std::size_t>(kStrokeGlyphCount) *
                                              kUnitRemainders * kMaxTextSize);
  const auto index = static_cast<std::size_t>(&g - font.glyphs.data());
  GlyphPixels& pixels =
      cache[(index * kUnitRemainders + static_cast<std::size_t>(remainder)) * kMaxTextSize +
            static_cast<std::size_t>(size - 1)];
  if (pixels.built) return pixels;
  pixels.built = true;
  pixels.replayable = true;
  for (const auto& stroke : g.strokes) {
    for (StrokePoint p : stroke) pixels.replayable &= p.x >= g.left;
  }
  if (!pixels.replayable) return pixels;
  // Drawn on a scratch canvas around its middle, then read back.
  thread_local Canvas scratch;
  constexpr int kOriginX = kCanvasWidth / 2, kOriginY = kCanvasHeight / 2, kReach = 100;
  const ClipRect all{0, 0, kCanvasWidth - 1, kCanvasHeight - 1};
  const auto toScratch = [&](StrokePoint p) {
    return std::pair{kOriginX + roundTwelfths(remainder + (p.x - g.left) * size),
                     kOriginY + scaleFontUnits(p.y - font.capTop, size)};
  };
  for (const auto& stroke : g.strokes) {
    auto [ax, ay] = toScratch(stroke.front());
    if (stroke.size() == 1) plot(scratch, all, ax, ay, 1);
    for (std::size_t i = 1; i < stroke.size(); ++i) {
      auto [bx, by] = toScratch(stroke[i]);
      screenLine(scratch, all, ax, ay, bx, by, 1);
      ax = bx;
      ay = by;
    }
  }
  bool any = false;
  for (int y = kOriginY - kReach; y <= kOriginY + kReach; ++y) {
    for (int x = kOriginX - kReach; x <= kOriginX + kReach; ++x) {
      std::uint8_t& pixel = scratch.pixels[y * kCanvasWidth + x];
      if (pixel == 0) continue;
      pixel = 0;
      const int dx = x - kOriginX, dy = y - kOriginY;
      pixels.offsets.emplace_back(static_cast<std::int16_t>(dx), static_cast<std::int16_t>(dy));
      pixels.minX = any ? std::min(pixels.minX, dx) : dx;
      pixels.maxX = any ? std::max(pixels.maxX, dx) : dx;
      pixels.minY = any ? std::min(pixels.minY, dy) : dy;
      pixels.maxY = any ? std::max(pixels.maxY, dy) : dy;
      any = true;
    }
  }
  return pixels;
}

int advanceUnits(const StrokeFont& font, std::string_view text) {
  int units = 0;
  for (char ch : text) {
    const StrokeGlyph& g = font.glyph(ch);
    units += g.right - g.left;
  }
  return units;
}

}  // namespace

Canvas& canvas() {
  return machine().canvas;
}

void resetCanvas() {
  Canvas& c = canvas();
  c.pixels.fill(0);
  c.viewLeft = 0;
  c.viewTop = 0;
  c.viewRight = kCanvasWidth - 1;
  c.viewBottom = kCanvasHeight - 1;
  c.clip = true;
  c.colour = 15;
  c.backgroundColour = 0;
  c.fillPattern = SolidFill;
  c.fillColour = 15;
  c.justifyH = LeftText;
  c.justifyV = TopText;
  c.textSize = 4;
}

void setBackgroundColour(int colour) {
  canvas().backgroundColour = colour & 15;
}

void clearGraphics() {
  Canvas& c = canvas();
  c.pixels.fill(c.backgroundColour);
  c.viewLeft = 0;
  c.viewTop = 0;
  c.viewRight = kCanvasWidth - 1;
  c.viewBottom = kCanvasHeight - 1;
  c.clip = true;
}

void setViewport(int left, int top, int right, int bottom, bool clip) {
  // Like the classic library, a viewport that is not on the screen is refused.
  if (left < 0 || top < 0 || right >= kCanvasWidth || bottom >= kCanvasHeight || left > right ||
      top > bottom) {
    return;
  }
  Canvas& c = canvas();
  c.viewLeft = left;
  c.viewTop = top;
  c.viewRight = right;
  c.viewBottom = bottom;
  c.clip = clip;
}

void clearViewport() {
  Canvas& c = canvas();
  for (int y = c.viewTop; y <= c.viewBottom; ++y) {
    std::uint8_t* row = c.pixels.data() + y * kCanvasWidth;
    std::fill(row + c.viewLeft, row + c.viewRight + 1, c.backgroundColour);
  }
}

void setDrawColour(int colour) {
  canvas().colour = colour & 15;
}

void setFillStyle(int pattern, int colour) {
  assert(pattern >= 0 && pattern < kPatternCount);
  Canvas& c = canvas();
  c.fillPattern = std::clamp(pattern, 0, kPatternCount - 1);
  c.fillColour = colour & 15;
}

void putPixel(int x, int y, int colour) {
  Canvas& c = canvas();
  plot(c, clipRect(c), c.viewLeft + x, c.viewTop + y, colour & 15);
}

void putPixelColumn(int x, int y, const std::uint8_t* colours, int count) {
  Canvas& c = canvas();
  const ClipRect r = clipRect(c);
  const int sx = c.viewLeft + x;
  if (sx < r.left || sx > r.right) return;
  const int sy = c.viewTop + y;
  const int first = std::max(0, r.top - sy);
  const int last = std::min(count - 1, r.bottom - sy);
  std::uint8_t* p = c.pixels.data() + (sy + first) * kCanvasWidth + sx;
  for (int k = first; k <= last; ++k, p += kCanvasWidth) *p = colours[k] & 15;
}

int getPixel(int x, int y) {
  const Canvas& c = canvas();
  int sx = c.viewLeft + x, sy = c.viewTop + y;
  if (sx < 0 || sx >= kCanvasWidth || sy < 0 || sy >= kCanvasHeight) return -1;
  return c.pixels[sy * kCanvasWidth + sx];
}

void drawLine(int x1, int y1, int x2, int y2) {
  viewLine(canvas(), x1, y1, x2, y2);
}

void drawRectangle(int left, int top, int right, int bottom) {
  Canvas& c = canvas();
  viewLine(c, left, top, right, top);
  viewLine(c, right, top, right, bottom);
  viewLine(c, right, bottom, left, bottom);
  viewLine(c, left, bottom, left, top);
}

void fillBar(int left, int top, int right, int bottom) {
  Canvas& c = canvas();
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  ClipRect r = clipRect(c);
  int x1 = std::max(c.viewLeft + left, r.left), x2 = std::min(c.viewLeft + right, r.right);
  int y1 = std::max(c.viewTop + top, r.top), y2 = std::min(c.viewTop + bottom, r.bottom);
  if (x1 > x2 || y1 > y2) return;
  if (x1 > 0 || x2 < kCanvasWidth - 1) {
    for (int y = y1; y <= y2; ++y) fillSpan(c, x1, x2, y);
    return;
  }
  // Full rows lie end to end: a uniform pattern is one fill of the whole block, any other
  // is one 8-byte word per row, stored as wide as the processor stores.
  std::uint8_t* block = c.pixels.data() + y1 * kCanvasWidth;
  const std::size_t rowCount = static_cast<std::size_t>(y2 - y1 + 1);
  const auto& pattern = kPatterns[c.fillPattern];
  const bool uniform = std::all_of(pattern, pattern + 8, [&](std::uint8_t bits) {
    return bits == pattern[0] && (bits == 0xFF || bits == 0);
  });
  if (uniform) {
    std::fill(block, block + rowCount * kCanvasWidth,
              pattern[0] == 0xFF ? c.fillColour : c.backgroundColour);
    return;
  }
  std::uint64_t rowWords[8];
  for (int phase = 0; phase < 8; ++phase) {
    std::uint8_t group[8];
    for (int i = 0; i < 8; ++i)
      group[i] = (pattern[phase] >> (7 - i)) & 1 ? c.fillColour : c.backgroundColour;
    std::memcpy(&rowWords[phase], group, sizeof group);
  }
  paintPatternRows(block, rowCount, rowWords, y1 & 7);
}

// The back edges run up and to the right at 45 degrees, `depth` pixels in each direction.
void fillBar3d(int left, int top, int right, int bottom, int depth, bool top3d) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  fillBar(left, top, right, bottom);
  drawRectangle(left, top, right, bottom);
  if (depth == 0) return;
  Canvas& c = canvas();
  int backTop = top - depth, backRight = right + depth;
  viewLine(c, right, top, backRight, backTop);
  viewLine(c, backRight, backTop, backRight, bottom - depth);
  viewLine(c, right, bottom, backRight, bottom - depth);
  if (top3d) {
    viewLine(c, left, top, left + depth, backTop);
    viewLine(c, left + depth, backTop, backRight, backTop);
  }
}

void drawCircle(int x, int y, int radius) {
  if (radius < 0) return;
  Canvas& c = canvas();
  ClipRect r = clipRect(c);
  int cx = c.viewLeft + x, cy = c.viewTop + y;
  // Midpoint circle: consecutive pixels touch at least diagonally, which a 4-connected
  // flood fill cannot cross.
  int dx = 0, dy = radius, d = 1 - radius;
  while (dx <= dy) {
    for (auto [px, py] : {std::pair{dx, dy}, std::pair{dy, dx}}) {
      plot(c, r, cx + px, cy + py, c.colour);
      plot(c, r, cx - px, cy + py, c.colour);
      plot(c, r, cx + px, cy - py, c.colour);
      plot(c, r, cx - px, cy - py, c.colour);
    }
    if (d < 0) {
      d += 2 * dx + 3;
    } else {
      d += 2 * (dx - dy) + 5;
      --dy;
    }
    ++dx;
  }
}

// Scanline fill of the 4-connected region of pixels other than the border colour. The
// region is that of the picture before the fill: painted pixels are marked, so pattern
// pixels that happen to equal the seed's (or any) colour are neither revisited nor
// taken for a border.
void floodFill(int x, int y, int borderColour) {
  Canvas& c = canvas();
  const ClipRect r = clipRect(c);
  const int sx = c.viewLeft + x, sy = c.viewTop + y;
  const std::uint8_t border = borderColour & 15;
  if (!r.contains(sx, sy) || c.pixels[sy * kCanvasWidth + sx] == border) return;

  FloodScratch& s = floodScratch();
  const std::uint16_t mark = s.nextGeneration();
  std::uint16_t* stamps = s.stamps.data();
  const std::uint8_t* pixels = c.pixels.data();
  auto fillable = [&](int i) { return stamps[i] != mark && pixels[i] != border; };

  s.seeds.clear();
  s.seeds.emplace_back(sx, sy);
  while (!s.seeds.empty()) {
    auto [px, py] = s.seeds.back();
    s.seeds.pop_back();
    const int row = py * kCanvasWidth;
    if (!fillable(row + px)) continue;
    int lx = px, rx = px;
    while (lx > r.left && fillable(row + lx - 1)) --lx;
    while (rx < r.right && fillable(row + rx + 1)) ++rx;
    std::fill(stamps + row + lx, stamps + row + rx + 1, mark);
    fillSpan(c, lx, rx, py);
    for (int ny : {py - 1, py + 1}) {
      if (ny < r.top || ny > r.bottom) continue;
      const int nrow = ny * kCanvasWidth;
      bool inRun = false;
      for (int nx = lx; nx <= rx; ++nx) {
        if (fillable(nrow + nx)) {
          if (!inRun) s.seeds.emplace_back(nx, ny);
          inRun = true;
        } else {
          inRun = false;
        }
      }
    }
  }
}

void setTextJustify(int horizontal, int vertical) {
  Canvas& c = canvas();
  c.justifyH = std::clamp(horizontal, static_cast<int>(LeftText), static_cast<int>(RightText));
  c.justifyV = std::clamp(vertical, static_cast<int>(BottomText), static_cast<int>(TopText));
}

void setTextSize(int size) {
  canvas().textSize = std::clamp(size, 1, 10);
}

// The reference point is the left end, centre or right end of the advance, and the
// baseline, middle or top of the capitals; descenders hang below the baseline.
void drawTextAt(int x, int y, std::string_view text) {
  const StrokeFont& font = systemStrokeFont();
  Canvas& c = canvas();
  const ClipRect r = clipRect(c);
  const int size = c.textSize;
  const int width = textWidth(text);
  const int capSpan = scaleFontUnits(font.baseline - font.capTop, size);
  int originX = c.viewLeft + x, top = c.viewTop + y;
  if (c.justifyH == CentreTextH) originX -= width / 2;
  if (c.justifyH == RightText) originX -= width;
  if (c.justifyV == CentreTextV) top -= capSpan / 2;
  if (c.justifyV == BottomText) top -= capSpan;

  int pen = 0;  // font units from the origin to the current glyph's left edge
  for (char ch : text) {
    const StrokeGlyph& g = font.glyph(ch);
    const int scaledPen = pen * size;
    if (scaledPen >= 0 && size <= kMaxTextSize) {
      const GlyphPixels& pixels = glyphPixels(font, g, scaledPen % kUnitRemainders, size);
      const int x0 = originX + scaledPen / kUnitRemainders;
      if (pixels.replayable && (pixels.offsets.empty() ||
                                (x0 + pixels.minX >= r.left && x0 + pixels.maxX <= r.right &&
                                 top + pixels.minY >= r.top && top + pixels.maxY <= r.bottom))) {
        for (const auto& [dx, dy] : pixels.offsets)
          c.pixels[static_cast<std::size_t>((top + dy) * kCanvasWidth + x0 + dx)] = c.colour;
        pen += g.right - g.left;
        continue;
      }
    }
    auto toScreen = [&](StrokePoint p) {
      return std::pair{originX + scaleFontUnits(pen + p.x - g.left, size),
                       top + scaleFontUnits(p.y - font.capTop, size)};
    };
    for (const auto& stroke : g.strokes) {
      auto [ax, ay] = toScreen(stroke.front());
      if (stroke.size() == 1) plot(c, r, ax, ay, c.colour);
      for (std::size_t i = 1; i < stroke.size(); ++i) {
        auto [bx, by] = toScreen(stroke[i]);
        screenLine(c, r, ax, ay, bx, by, c.colour);
        ax = bx;
        ay = by;
      }
    }
    pen += g.right - g.left;
  }
}

int textWidth(std::string_view text) {
  return scaleFontUnits(advanceUnits(systemStrokeFont(), text), canvas().textSize);
}

// The pixel rows a capital covers; the same for every text, as with the classic font.
int textHeight(std::string_view /*text*/) {
  const StrokeFont& font = systemStrokeFont();
  return scaleFontUnits(font.baseline - font.capTop, canvas().textSize) + 1;
}

}  // namespace zirp
