/*
 * Finds which parts of a picture changed and redraws just the window pixels that show them.
 * setupFrameScaler builds lookup tables in both directions between picture and window; targetRect
 * and paintScaled index them without bounds checks, so it has to run first, and again whenever
 * either size changes. changedRects needs no scaler: it compares two pictures, and each rectangle
 * it yields, in picture coordinates, can go to paintScaled for drawing and to targetRect for the
 * window area touched.
 */
#include "platform/frame_scaler.hpp"

#include <algorithm>
#include <cstring>

namespace zirp {

namespace {

// Target index i of `targetSize` shows source index ((2i + 1) * sourceSize) / (2 targetSize).
void buildMaps(int sourceSize, int targetSize, std::vector<int>& source, std::vector<int>& first) {
  source.resize(static_cast<std::size_t>(std::max(targetSize, 0)));
  for (int i = 0; i < targetSize; ++i) {
    // The 64-bit product keeps large sizes from overflowing. Stretching 2 source pixels over 5
    // gives 0, 0, 1, 1, 1.
    source[i] =
        static_cast<int>((std::int64_t{2} * i + 1) * sourceSize / (std::int64_t{2} * targetSize));
  }
  first.resize(static_cast<std::size_t>(sourceSize) + 1);
  int i = 0;
  // `source` never decreases, so i only moves forward. For 2 over 5, `first` becomes 0, 2, 5:
  // source pixel s covers targets first[s] up to, not including, first[s + 1]. Shrinking 4 to 2
  // gives 0, 0, 1, 1, 2, where equal neighbours mark a source pixel that is not shown.
  for (int s = 0; s <= sourceSize; ++s) {
    while (i < targetSize && source[i] < s) ++i;
    first[s] = i;
  }
}

std::uint64_t load64(const std::uint8_t* p) {
  std::uint64_t v;
  // Copying lets p have any alignment.
  std::memcpy(&v, p, sizeof v);
  return v;
}

// First and last index at which two rows differ; false when they are equal.
bool rowDifference(const std::uint8_t* a, const std::uint8_t* b, int width, int& first, int& last) {
  // Equal rows must leave here: the byte loops below have no bound of their own and stop only
  // because a difference exists.
  if (std::memcmp(a, b, static_cast<std::size_t>(width)) == 0) return false;
  int i = 0;
  while (i + 8 <= width && load64(a + i) == load64(b + i)) i += 8;
  while (a[i] == b[i]) ++i;
  first = i;
  int j = width;
  while (j - 8 >= first && load64(a + j - 8) == load64(b + j - 8)) j -= 8;
  while (a[j - 1] == b[j - 1]) --j;
  last = j - 1;
  return true;
}

template <int Factor>
void paintRow(const std::uint8_t* in, int first, int count, const std::uint32_t* palette,
              std::uint32_t* out) {
  for (int x = 0; x < count; ++x) {
    const std::uint32_t colour = palette[in[first + x] & 15];
    for (int k = 0; k < Factor; ++k) out[Factor * x + k] = colour;
  }
}

}  // namespace

void setupFrameScaler(FrameScaler& scaler, int sourceWidth, int sourceHeight, PixelRect target) {
  scaler.sourceWidth = sourceWidth;
  scaler.sourceHeight = sourceHeight;
  scaler.target = target;
  buildMaps(sourceWidth, target.width, scaler.sourceColumn, scaler.firstColumn);
  buildMaps(sourceHeight, target.height, scaler.sourceRow, scaler.firstRow);
}

void changedRects(const std::uint8_t* now, const std::uint8_t* shown, int width, int height,
                  std::vector<PixelRect>& out) {
  for (int top = 0; top < height; top += kChangeStripRows) {
    const int bottom = std::min(top + kChangeStripRows, height);
    // If rows 3 and 7 differ, in columns 10 to 12 and 40 to 41, the strip yields {10, 3, 32, 5},
    // unchanged pixels between them included.
    int left = width, right = -1, firstRow = -1, lastRow = -1;
    for (int y = top; y < bottom; ++y) {
      const std::size_t offset = static_cast<std::size_t>(y) * width;
      int first = 0, last = 0;
      if (!rowDifference(now + offset, shown + offset, width, first, last)) continue;
      left = std::min(left, first);
      right = std::max(right, last);
      if (firstRow < 0) firstRow = y;
      lastRow = y;
    }
    if (firstRow >= 0) out.push_back({left, firstRow, right - left + 1, lastRow - firstRow + 1});
  }
}

PixelRect targetRect(const FrameScaler& scaler, PixelRect source) {
  const int x0 = scaler.firstColumn[source.x];
  // The end is the start of the next source column, so adjacent source rectangles meet in the
  // window without gap or overlap.
  const int x1 = scaler.firstColumn[source.x + source.width];
  const int y0 = scaler.firstRow[source.y];
  const int y1 = scaler.firstRow[source.y + source.height];
  return {scaler.target.x + x0, scaler.target.y + y0, x1 - x0, y1 - y0};
}

void paintScaled(const FrameScaler& scaler, const std::uint8_t* source, PixelRect rect,
                 const std::uint32_t* palette, std::uint32_t* window, int pitchPixels) {
  const int x0 = scaler.firstColumn[rect.x];
  const int x1 = scaler.firstColumn[rect.x + rect.width];
  const int y0 = scaler.firstRow[rect.y];
  const int y1 = scaler.firstRow[rect.y + rect.height];
  if (x1 <= x0) return;
  const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t);
  const int* column = scaler.sourceColumn.data();
  // Whole-number widths, the usual window sizes, repeat each pixel without the table.
  const int factor =
      scaler.target.width % scaler.sourceWidth == 0 ? scaler.target.width / scaler.sourceWidth : 0;
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* out =
        window + static_cast<std::ptrdiff_t>(scaler.target.y + y) * pitchPixels + scaler.target.x;
    const int sourceY = scaler.sourceRow[y];
    // A row showing the same source row as the one above is a copy of it.
    if (y > y0 && scaler.sourceRow[y - 1] == sourceY) {
      // Row y0 is always painted in full, because the row above it lies outside this call and may
      // hold older pixels.
      std::memcpy(out + x0, out - pitchPixels + x0, bytes);
      continue;
    }
    const std::uint8_t* in = source + static_cast<std::ptrdiff_t>(sourceY) * scaler.sourceWidth;
    // With a whole factor, firstColumn[rect.x] is factor * rect.x, so paintRow's output lines up
    // with x0. Factors above 3 take the table path too.
    switch (factor) {
      case 1:
        paintRow<1>(in, rect.x, rect.width, palette, out + x0);
        break;
      case 2:
        paintRow<2>(in, rect.x, rect.width, palette, out + x0);
        break;
      case 3:
        paintRow<3>(in, rect.x, rect.width, palette, out + x0);
        break;
      default:
        for (int x = x0; x < x1; ++x) out[x] = palette[in[column[x]] & 15];
    }
  }
}

}  // namespace zirp
