// Scaling the picture into the window by changed rectangles: after any change, painting
// only the rectangles found must leave the window exactly as painting the whole new
// picture would, at every window size and for changes on every edge.
#include "platform/frame_scaler.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace zirp {
namespace {

constexpr std::uint32_t kPalette[16] = {0,  11, 22,  33,  44,  55,  66,  77,
                                        88, 99, 110, 121, 132, 143, 154, 165};
constexpr std::uint32_t kOutside = 0xDEADBEEF;

struct Window {
  int width, height;
  std::vector<std::uint32_t> pixels;
};

Window paintWhole(const FrameScaler& scaler, const std::vector<std::uint8_t>& picture, int width,
                  int height) {
  Window window{width, height, std::vector<std::uint32_t>(width * height, kOutside)};
  paintScaled(scaler, picture.data(), {0, 0, scaler.sourceWidth, scaler.sourceHeight}, kPalette,
              window.pixels.data(), width);
  return window;
}

struct Case {
  const char* name;
  int sourceWidth, sourceHeight;
  PixelRect target;
  int windowWidth, windowHeight;
};

TEST(FrameScaler, ChangedRectanglesRepaintToTheWholeNewPicture) {
  const Case cases[] = {
      {"canvas 1:1", 640, 480, {0, 0, 640, 480}, 640, 480},
      {"canvas x2", 640, 480, {0, 0, 1280, 960}, 1280, 960},
      {"canvas x3 letterboxed", 640, 480, {20, 6, 1920, 1440}, 1960, 1452},
      {"canvas 1.25", 640, 480, {0, 0, 800, 600}, 800, 600},
      {"canvas shrunk", 640, 480, {3, 0, 333, 250}, 340, 250},
      {"text stretched to 4:3", 640, 400, {0, 0, 640, 480}, 640, 480},
      {"text x2", 640, 400, {0, 0, 1280, 960}, 1280, 960},
      {"odd source", 7, 19, {1, 1, 23, 40}, 25, 42},
  };
  std::mt19937 random(17);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameScaler scaler;
    setupFrameScaler(scaler, c.sourceWidth, c.sourceHeight, c.target);
    const int pixels = c.sourceWidth * c.sourceHeight;
    std::vector<std::uint8_t> shown(pixels);
    for (auto& p : shown) p = static_cast<std::uint8_t>(random() % 16);
    Window window = paintWhole(scaler, shown, c.windowWidth, c.windowHeight);
    // Each window pixel shows its mapped source pixel; outside the target nothing is drawn.
    for (int y = 0; y < c.windowHeight; ++y) {
      for (int x = 0; x < c.windowWidth; ++x) {
        const int tx = x - c.target.x, ty = y - c.target.y;
        const bool inside = tx >= 0 && ty >= 0 && tx < c.target.width && ty < c.target.height;
        const std::uint32_t expected =
            inside ? kPalette[shown[scaler.sourceRow[ty] * c.sourceWidth + scaler.sourceColumn[tx]]]
                   : kOutside;
        ASSERT_EQ(window.pixels[y * c.windowWidth + x], expected) << x << "," << y;
      }
    }
    for (int round = 0; round < 20; ++round) {
      std::vector<std::uint8_t> now = shown;
      // A few single pixels, always including the four corners in some round, and
      // sometimes a whole row.
      const int corners[4] = {0, c.sourceWidth - 1, pixels - c.sourceWidth, pixels - 1};
      now[corners[round % 4]] ^= 1;
      for (int k = 0; k < 5; ++k) now[random() % pixels] = static_cast<std::uint8_t>(random() % 16);
      if (round % 5 == 0) {
        const int row = static_cast<int>(random() % c.sourceHeight);
        for (int x = 0; x < c.sourceWidth; ++x) now[row * c.sourceWidth + x] ^= 3;
      }
      std::vector<PixelRect> rects;
      changedRects(now.data(), shown.data(), c.sourceWidth, c.sourceHeight, rects);
      ASSERT_FALSE(rects.empty());
      for (const PixelRect& rect : rects) {
        paintScaled(scaler, now.data(), rect, kPalette, window.pixels.data(), c.windowWidth);
        const PixelRect t = targetRect(scaler, rect);
        ASSERT_GE(t.x, c.target.x);
        ASSERT_GE(t.y, c.target.y);
        ASSERT_LE(t.x + t.width, c.target.x + c.target.width);
        ASSERT_LE(t.y + t.height, c.target.y + c.target.height);
      }
      ASSERT_TRUE(window.pixels == paintWhole(scaler, now, c.windowWidth, c.windowHeight).pixels)
          << "round " << round;
      shown = now;
    }
    std::vector<PixelRect> none;
    changedRects(shown.data(), shown.data(), c.sourceWidth, c.sourceHeight, none);
    EXPECT_TRUE(none.empty());
  }
}

// Enlarged, every source pixel shows as a block that maps back to it: the window sampled
// at the block centres is the picture again.
TEST(FrameScaler, EnlargedEverySourcePixelIsShown) {
  for (const auto& [sourceHeight, width, height] :
       {std::tuple{480, 1280, 960}, std::tuple{400, 640, 480}, std::tuple{480, 1000, 750}}) {
    FrameScaler scaler;
    setupFrameScaler(scaler, 640, sourceHeight, {0, 0, width, height});
    for (int x = 0; x < 640; ++x) {
      ASSERT_LT(scaler.firstColumn[x], scaler.firstColumn[x + 1]) << x;
      ASSERT_EQ(scaler.sourceColumn[(2 * x + 1) * width / 1280], x);
    }
    for (int y = 0; y < sourceHeight; ++y) {
      ASSERT_LT(scaler.firstRow[y], scaler.firstRow[y + 1]) << y;
      ASSERT_EQ(scaler.sourceRow[(2 * y + 1) * height / (2 * sourceHeight)], y);
    }
  }
}

}  // namespace
}  // namespace zirp
