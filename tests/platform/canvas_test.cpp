// The graphics canvas: bars, clipping, lines, circles, flood fill, fill patterns and the
// stroke font, checked pixel by pixel against what the screens of the program draw.
#include "platform/canvas.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "machine_fixture.hpp"
#include "platform/machine.hpp"
#include "platform/stroke_font.hpp"

namespace zirp {
namespace {

// Reads the buffer row by row in screen coordinates, past the viewport and its clipping, so it can
// verify them. It checks no bounds: callers must stay within the canvas.
int screenPixel(int x, int y) {
  return canvas().pixels[y * kCanvasWidth + x];
}

// Bounding box and count of the pixels that are not `background`.
struct InkBox {
  // Starts inside out, so that the first pixel found sets all four edges through min and max. If
  // nothing is found, count stays 0 and right stays left of left.
  int left = kCanvasWidth, top = kCanvasHeight, right = -1, bottom = -1, count = 0;
};

// Pass the colour the canvas was cleared to when it is not 0; otherwise the cleared pixels
// themselves count as ink.
InkBox inkBox(int background = 0) {
  InkBox box;
  for (int y = 0; y < kCanvasHeight; ++y) {
    for (int x = 0; x < kCanvasWidth; ++x) {
      if (screenPixel(x, y) == background) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
      ++box.count;
    }
  }
  return box;
}

class CanvasTest : public MachineTest {
 protected:
  void SetUp() override {
    // The base fixture comes first, then the canvas, which is shared by all tests and would
    // otherwise keep the viewport, colours and pixels of the previous one.
    MachineTest::SetUp();
    resetCanvas();
  }
};

TEST_F(CanvasTest, FilledBarWithOutlineIsPixelExact) {
  setDrawColour(11);
  setFillStyle(SolidFill, 1);
  // Both corners belong to the bar, so it covers 101 by 21 pixels. With depth 0 no edges may
  // appear behind it, which the margin scanned around it confirms.
  fillBar3d(10, 390, 110, 410, 0, true);
  for (int y = 380; y <= 420; ++y) {
    for (int x = 0; x <= 130; ++x) {
      bool inside = x >= 10 && x <= 110 && y >= 390 && y <= 410;
      bool border = inside && (x == 10 || x == 110 || y == 390 || y == 410);
      int expected = border ? 11 : inside ? 1 : 0;
      ASSERT_EQ(screenPixel(x, y), expected) << "at " << x << "," << y;
    }
  }
}

// A bar across the whole width is painted as one block; it must leave the pixels that
// two half bars (painted row by row) leave, for every pattern, height and phase of the
// pattern, and with a viewport that moves and clips it.
TEST_F(CanvasTest, FullWidthBarPaintsWhatRowByRowPaintingDoes) {
  // Offset 37 shifts the bar against a pattern anchored to the screen. Offset 300 without clipping
  // pushes tall bars past the bottom, where only the screen's edge stops them; a bar from row 200
  // then starts at 500 and paints nothing.
  const std::pair<int, bool> viewports[] = {{0, true}, {37, true}, {300, false}};
  for (int pattern = 0; pattern <= CloseDotFill; ++pattern) {
    for (const auto& [top, height] :
         {std::pair{0, 1}, std::pair{3, 7}, std::pair{5, 8}, std::pair{7, 9}, std::pair{1, 100},
          std::pair{0, 480}, std::pair{200, 400}}) {
      for (const auto& [viewTop, clip] : viewports) {
        // Structured bindings could not be captured before C++20; the init captures turn them into
        // ordinary variables.
        auto paint = [&, viewTop = viewTop, clip = clip](bool whole) {
          resetCanvas();
          // Differs from the 0 of a reset canvas, so a gap that was painted can be told from a
          // pixel that was never touched.
          setBackgroundColour(3);
          setViewport(0, viewTop, kCanvasWidth - 1, kCanvasHeight - 1, clip);
          setFillStyle(pattern, 12);
          if (whole) {
            fillBar(0, top, kCanvasWidth - 1, top + height - 1);
          } else {
            // The halves meet at 319 and 320 with neither a gap nor an overlap, and neither spans
            // the full width, so they avoid the block path.
            fillBar(0, top, 319, top + height - 1);
            fillBar(320, top, kCanvasWidth - 1, top + height - 1);
          }
          return canvas().pixels;
        };
        const auto rowByRow = paint(false);
        ASSERT_TRUE(paint(true) == rowByRow)
            << "pattern " << pattern << ", rows " << top << "+" << height << ", view " << viewTop;
      }
    }
  }
}

TEST_F(CanvasTest, BarWithDepthDrawsBackEdgesAndOptionalTop) {
  for (bool top3d : {false, true}) {
    resetCanvas();
    setDrawColour(11);
    setFillStyle(SolidFill, 1);
    // Depth 10 moves the back edges 10 right and 10 up: the front corner (140,100) goes to
    // (150,90), and (140,160) to (150,150). The points at 145 are the middles of those diagonals.
    fillBar3d(100, 100, 140, 160, 10, top3d);
    EXPECT_EQ(screenPixel(150, 90), 11) << "back corner";
    EXPECT_EQ(screenPixel(150, 150), 11) << "back bottom";
    EXPECT_EQ(screenPixel(145, 95), 11) << "diagonal from the front top right";
    EXPECT_EQ(screenPixel(145, 155), 11) << "diagonal from the front bottom right";
    EXPECT_EQ(screenPixel(150, 120), 11) << "back side";
    EXPECT_EQ(screenPixel(125, 90), top3d ? 11 : 0) << "back top edge";
    EXPECT_EQ(screenPixel(105, 95), top3d ? 11 : 0) << "diagonal from the front top left";
    EXPECT_EQ(screenPixel(145, 120), 0) << "the side face is not filled";
    EXPECT_EQ(screenPixel(120, 130), 1) << "the front face is filled";
  }
}

TEST_F(CanvasTest, ClearingUsesTheBackgroundColour) {
  // The corners are inclusive: (100,100) and (199,149) must be cleared, while the pixels one step
  // outside must keep their 0.
  setViewport(100, 100, 199, 149, true);
  setBackgroundColour(3);
  clearViewport();
  EXPECT_EQ(screenPixel(100, 100), 3);
  EXPECT_EQ(screenPixel(199, 149), 3);
  EXPECT_EQ(screenPixel(99, 100), 0);
  EXPECT_EQ(screenPixel(200, 149), 0);
  EXPECT_EQ(screenPixel(199, 150), 0);

  setBackgroundColour(5);
  clearGraphics();
  InkBox box = inkBox(5);
  EXPECT_EQ(box.count, 0);
  // With the old viewport still set, this pixel would land at (100,100) instead of the screen's
  // corner.
  putPixel(0, 0, 9);
  EXPECT_EQ(screenPixel(0, 0), 9) << "clearing resets the viewport to the whole screen";
}

TEST_F(CanvasTest, ResetRestoresTheDefaults) {
  // Each value set here differs from its default, so a setting that the reset forgets shows up
  // below. The pixel lands at (6,6) and must vanish too.
  setViewport(5, 5, 50, 50, false);
  setDrawColour(3);
  setBackgroundColour(2);
  setFillStyle(CloseDotFill, 4);
  setTextJustify(RightText, BottomText);
  setTextSize(6);
  putPixel(1, 1, 7);
  resetCanvas();
  const Canvas& c = canvas();
  EXPECT_EQ(inkBox().count, 0);
  EXPECT_EQ(std::vector<int>({c.viewLeft, c.viewTop, c.viewRight, c.viewBottom}),
            std::vector<int>({0, 0, 639, 479}));
  EXPECT_TRUE(c.clip);
  EXPECT_EQ(c.colour, 15);
  EXPECT_EQ(c.backgroundColour, 0);
  EXPECT_EQ(c.fillPattern, SolidFill);
  EXPECT_EQ(c.fillColour, 15);
  EXPECT_EQ(c.justifyH, LeftText);
  EXPECT_EQ(c.justifyV, TopText);
  EXPECT_EQ(c.textSize, 4);
}

TEST_F(CanvasTest, ViewportRejectsRectanglesOffTheScreen) {
  // A valid viewport to fall back on. The rectangles below leave the screen on the left, by one
  // column at 640, by one row at 480, or have left beyond right. Each must be ignored as a whole,
  // not trimmed: left stays 10 and bottom 20.
  setViewport(10, 10, 20, 20, true);
  for (auto [l, t, r, b] : std::vector<std::tuple<int, int, int, int>>{
           {-1, 0, 10, 10}, {0, 0, 640, 10}, {0, 0, 10, 480}, {30, 0, 20, 10}}) {
    setViewport(l, t, r, b, true);
    EXPECT_EQ(canvas().viewLeft, 10);
    EXPECT_EQ(canvas().viewBottom, 20);
  }
}

// Each drawing call aims at and beyond the viewport (100,100)-(199,149).
struct ClipCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything. They take their
  // coordinates relative to the viewport, which is 100 wide and 50 high.
  void (*draw)();
};

const ClipCase kClipCases[] = {
    {"pixels",
     [] {
       // Runs over both ends: x from -5 to 105 and y from -2 to 52, since -5 / 2 truncates to -2.
       for (int x = -5; x <= 105; ++x) putPixel(x, x / 2, 14);
     }},
    {"line", [] { drawLine(-50, -20, 300, 200); }},
    {"pixel column",
     [] {
       const std::vector<std::uint8_t> colours(300, 14);
       // Starts 100 rows above the viewport, so entries 100 to 149 are the visible ones; clipping
       // the top must also skip the entries in front of them.
       putPixelColumn(20, -100, colours.data(), 300);
       // Columns -1 and 100 are the first ones outside on either side and must draw nothing.
       putPixelColumn(-1, 0, colours.data(), 10);
       putPixelColumn(100, 0, colours.data(), 10);
     }},
    {"rectangle", [] { drawRectangle(-10, 10, 120, 70); }},
    {"bar", [] { fillBar(-10, -10, 500, 30); }},
    {"bar with outline", [] { fillBar3d(90, 40, 130, 80, 8, true); }},
    {"circle", [] { drawCircle(0, 25, 30); }},
    {"flood fill", [] { floodFill(50, 25, 12); }},
    {"text",
     [] {
       setTextSize(6);
       drawTextAt(-10, -4, "00:01:05");
     }},
};

TEST_F(CanvasTest, DrawingIsClippedToTheViewportAndRelativeToIt) {
  for (const ClipCase& test : kClipCases) {
    SCOPED_TRACE(test.name);
    resetCanvas();
    setViewport(100, 100, 199, 149, true);
    setDrawColour(10);
    setFillStyle(SolidFill, 9);
    test.draw();
    InkBox box = inkBox();
    // Needed because an empty box would pass the four limits below: its left and top are 640 and
    // 480, its right and bottom -1.
    ASSERT_GT(box.count, 0) << "something must land inside";
    EXPECT_GE(box.left, 100);
    EXPECT_GE(box.top, 100);
    EXPECT_LE(box.right, 199);
    EXPECT_LE(box.bottom, 149);
  }
}

TEST_F(CanvasTest, PixelColumnSetsWhatPutPixelWouldAndKeepsTheColour) {
  // The last entry has bits above the low four; 0x1E must be stored as 14.
  const std::uint8_t colours[] = {1, 14, 14, 1, 0x1E};
  setViewport(10, 20, 639, 479, true);
  setDrawColour(3);
  // With the viewport at (10,20) the column is screen x 15, rows 27 to 31. Rows 26 and 32 are
  // checked to be untouched.
  putPixelColumn(5, 7, colours, 5);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(screenPixel(15, 27 + k), colours[k] & 15) << k;
  EXPECT_EQ(screenPixel(15, 26), 0);
  EXPECT_EQ(screenPixel(15, 32), 0);
  EXPECT_EQ(canvas().colour, 3);
}

TEST_F(CanvasTest, WithoutClippingCoordinatesStayRelativeButDrawingLeavesTheViewport) {
  setViewport(100, 100, 199, 149, false);
  putPixel(0, 0, 14);
  putPixel(-1, -2, 13);
  // Screen x would be -1. Writing there must do nothing, and reading it back gives -1, which is no
  // colour.
  putPixel(-101, 0, 12);  // off the screen
  EXPECT_EQ(screenPixel(100, 100), 14);
  EXPECT_EQ(screenPixel(99, 98), 13);
  EXPECT_EQ(getPixel(-1, -2), 13);
  EXPECT_EQ(getPixel(-101, 0), -1);
  setDrawColour(10);
  drawLine(-100, 0, 600, 0);
  EXPECT_EQ(screenPixel(0, 100), 10);
  EXPECT_EQ(screenPixel(639, 100), 10);
  // The line runs from screen x 0 to 700 and is cut at 639, leaving 640 pixels. It overdraws the
  // pixel at (100,100), so only the one at (99,98) adds to them.
  EXPECT_EQ(inkBox().count, 640 + 1);
}

struct LineCase {
  int x1, y1, x2, y2;
};

TEST_F(CanvasTest, LinesIncludeBothEndpointsAndAreOnePixelPerStep) {
  // A single point, a horizontal and a vertical line, a shallow one in both directions, steep ones
  // to either side, and the screen's diagonal.
  const LineCase cases[] = {{10, 10, 10, 10},    {10, 10, 30, 10}, {30, 40, 30, 10},
                            {0, 0, 7, 3},        {7, 3, 0, 0},     {5, 50, 8, 10},
                            {100, 100, 80, 121}, {639, 0, 0, 479}};
  for (const LineCase& l : cases) {
    SCOPED_TRACE(testing::Message() << l.x1 << "," << l.y1 << " " << l.x2 << "," << l.y2);
    resetCanvas();
    setDrawColour(7);
    drawLine(l.x1, l.y1, l.x2, l.y2);
    EXPECT_EQ(screenPixel(l.x1, l.y1), 7);
    EXPECT_EQ(screenPixel(l.x2, l.y2), 7);
    std::set<std::pair<int, int>> forward;
    for (int y = 0; y < kCanvasHeight; ++y) {
      for (int x = 0; x < kCanvasWidth; ++x) {
        if (screenPixel(x, y) != 0) forward.insert({x, y});
      }
    }
    // The longer axis advances by one for each pixel: (0,0) to (7,3) takes 7 steps and sets 8
    // pixels.
    int steps = std::max(std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1));
    EXPECT_EQ(static_cast<int>(forward.size()), steps + 1);
    // Every pixel lies within half a pixel of the ideal line (along the minor axis).
    for (auto [x, y] : forward) {
      double dx = l.x2 - l.x1, dy = l.y2 - l.y1;
      // The distance is measured along the shorter axis. A single point has dx and dy both 0 and
      // takes the first branch, where the test for dx avoids dividing by zero; in the second
      // branch dy cannot be 0.
      double off = std::abs(dx) >= std::abs(dy) ? (dx == 0 ? 0 : y - (l.y1 + dy * (x - l.x1) / dx))
                                                : x - (l.x1 + dx * (y - l.y1) / dy);
      EXPECT_LE(std::abs(off), 0.5 + 1e-9) << x << "," << y;
    }
    resetCanvas();
    // The reset put the drawing colour back to 15. Finding each forward pixel again and the same
    // count proves that both directions set the same pixels, also where the ideal line passes
    // halfway between two.
    drawLine(l.x2, l.y2, l.x1, l.y1);
    for (auto [x, y] : forward) EXPECT_EQ(screenPixel(x, y), 15) << "reverse differs";
    EXPECT_EQ(inkBox().count, static_cast<int>(forward.size()));
  }
}

TEST_F(CanvasTest, LinesFromFarOffTheScreenMatchTheirVisiblePart) {
  setDrawColour(7);
  // The diagonal enters at (0,0) and leaves at (479,479), so exactly one pixel per row remains.
  drawLine(-1000, -1000, 2000, 2000);
  EXPECT_EQ(inkBox().count, kCanvasHeight);
  for (int i = 0; i < kCanvasHeight; ++i) ASSERT_EQ(screenPixel(i, i), 7) << i;
  // A shallow line entering at the left edge keeps the slope it had from its start.
  resetCanvas();
  // At x = 0 the ideal row is 300 * 199 / 599 = 99.67. Rounding the entry point to a whole pixel
  // and drawing anew from there would bend the rest of the line.
  drawLine(-300, 0, 299, 199);
  for (int x = 0; x <= 299; ++x) {
    double ideal = (x + 300) * 199.0 / 599.0;
    // Stays -1 if the column has no pixel. The ideal row is never below 99, so such a hole fails
    // the comparison.
    int y = -1;
    for (int row = 0; row < 200; ++row) {
      if (screenPixel(x, row) != 0) y = row;
    }
    ASSERT_LE(std::abs(y - ideal), 0.5 + 1e-9) << x;
  }
}

TEST_F(CanvasTest, RingOfRadiusFiveHoldsAFloodFillFromItsCentre) {
  const int cx = 320, cy = 240;
  setDrawColour(12);
  drawCircle(cx, cy, 5);
  std::vector<std::pair<int, int>> ring;
  // Looks one pixel beyond the radius on each side, so a ring drawn too large is noticed.
  for (int y = cy - 6; y <= cy + 6; ++y) {
    for (int x = cx - 6; x <= cx + 6; ++x) {
      if (screenPixel(x, y) == 12) ring.push_back({x - cx, y - cy});
    }
  }
  ASSERT_FALSE(ring.empty());
  for (auto [dx, dy] : ring) EXPECT_NEAR(std::hypot(dx, dy), 5.0, 0.5) << dx << "," << dy;

  // Silent, then chirping, then silent again: each fill covers the inside and no more.
  for (int colour : {8, 14, 8}) {
    SCOPED_TRACE(colour);
    setFillStyle(SolidFill, colour);
    floodFill(cx, cy, 12);
    int filled = 0;
    for (int y = 0; y < kCanvasHeight; ++y) {
      for (int x = 0; x < kCanvasWidth; ++x) {
        int p = screenPixel(x, y);
        double r = std::hypot(x - cx, y - cy);
        if (p == colour) {
          ++filled;
          EXPECT_LT(r, 5.0) << x << "," << y;
        } else if (p == 0) {
          // A pixel left at 0 must lie outside. Together with the last branch, which allows only
          // the ring's colour, this shows that nothing of the previous fill survives.
          EXPECT_GT(r, 4.5) << "unfilled inside at " << x << "," << y;
        } else {
          EXPECT_EQ(p, 12);
        }
      }
    }
    // A disc of radius 4.5 has an area of about 64, so 50 rules out a fill that covers only part
    // of it.
    EXPECT_GT(filled, 50);
  }
}

TEST_F(CanvasTest, FloodFillDoesNothingFromTheBorderOrOutsideTheViewport) {
  setDrawColour(12);
  drawRectangle(10, 10, 50, 50);
  setFillStyle(SolidFill, 14);
  // The seed lies on the rectangle's left edge. The outline is 41 pixels square, hence 4 * 40 =
  // 160 pixels with each corner counted once.
  floodFill(10, 30, 12);
  EXPECT_EQ(inkBox().count, 160);
  setViewport(100, 100, 200, 200, true);
  // This seed is screen point (30,30), where a fill without the viewport check would flood the
  // rectangle.
  floodFill(-70, -70, 12);  // inside the rectangle, outside the viewport
  setViewport(0, 0, 639, 479, true);
  EXPECT_EQ(inkBox().count, 160);
}

TEST_F(CanvasTest, FloodFillStaysInsideTheViewport) {
  setViewport(100, 100, 199, 149, true);
  setFillStyle(SolidFill, 6);
  floodFill(10, 10, 12);  // nothing of colour 12 anywhere: the viewport bounds the fill
  InkBox box = inkBox();
  EXPECT_EQ(box.count, 100 * 50);
  EXPECT_EQ(std::vector<int>({box.left, box.top, box.right, box.bottom}),
            std::vector<int>({100, 100, 199, 149}));
}

// Pattern fills whose pixels equal the seed's colour, the border colour or both: a fill
// that takes painted pixels for unvisited ones, or for borders, loops or stops short.
struct PatternFloodCase {
  const char* name;
  int pattern, fillColour, background, border;
  // When set, `border` names a colour that is absent from the canvas before the fill, so only the
  // edges can stop it.
  bool wholeScreen = false;  // no border drawn: the screen's edges bound the region
};

TEST_F(CanvasTest, PatternFloodFillCoversTheRegionExactlyOnce) {
  const PatternFloodCase cases[] = {
      {"dots, seed colour in the gaps", CloseDotFill, 14, 0, 12},
      {"dots in the seed's colour", CloseDotFill, 0, 3, 12},
      {"dots in the border colour", CloseDotFill, 12, 0, 12},
      {"gaps in the border colour", CloseDotFill, 14, 12, 12},
      {"empty pattern", EmptyFill, 14, 0, 12},
      {"hatch over the whole screen", 7, 5, 0, 12, true},
  };
  // The reference is the border and a bar in the same style over the region's inside:
  // the pattern is anchored to the screen, so both must agree pixel for pixel.
  auto draw = [](const PatternFloodCase& test, bool flood) {
    resetCanvas();
    setDrawColour(test.border);
    // The outline takes up columns 20 and 300 and rows 30 and 200, which is why the reference bar
    // runs from 21 to 299 and from 31 to 199.
    if (!test.wholeScreen) drawRectangle(20, 30, 300, 200);
    // The gaps of a pattern are painted in this colour, so it decides whether they look like the
    // seed, like the border or like neither.
    setBackgroundColour(test.background);
    setFillStyle(test.pattern, test.fillColour);
    if (flood) {
      floodFill(100, 100, test.border);
    } else if (test.wholeScreen) {
      fillBar(0, 0, 639, 479);
    } else {
      fillBar(21, 31, 299, 199);
    }
    return std::vector<std::uint8_t>(canvas().pixels.begin(), canvas().pixels.end());
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<std::uint8_t> filled = draw(test, true);
    std::vector<std::uint8_t> expected = draw(test, false);
    for (std::size_t i = 0; i < filled.size(); ++i) {
      ASSERT_EQ(filled[i], expected[i]) << i % kCanvasWidth << "," << i / kCanvasWidth;
    }
  }
}

TEST_F(CanvasTest, CloseDotsAreSparseAndAnchoredToTheScreen) {
  setFillStyle(CloseDotFill, 14);
  fillBar(0, 0, 63, 63);
  InkBox box = inkBox();
  // One pixel in eight is set: 4096 / 8 = 512.
  EXPECT_EQ(box.count, 64 * 64 / 8);
  // Stops at 62 so that the neighbours to the right and below still lie inside the bar.
  for (int y = 0; y < 63; ++y) {
    for (int x = 0; x < 63; ++x) {
      if (screenPixel(x, y) == 0) continue;
      EXPECT_EQ(screenPixel(x + 1, y), 0) << x << "," << y;
      EXPECT_EQ(screenPixel(x, y + 1), 0) << x << "," << y;
      EXPECT_EQ(screenPixel(x + 1, y + 1), 0) << x << "," << y;
    }
  }
  // A bar drawn through an offset viewport gives the same dots where the two overlap.
  std::vector<std::uint8_t> reference(canvas().pixels.begin(), canvas().pixels.end());
  resetCanvas();
  setViewport(3, 5, 639, 479, true);
  setFillStyle(CloseDotFill, 14);
  // Through the offset this bar covers columns 3 to 63 and rows 5 to 63, ending exactly where the
  // reference does. If the pattern moved with the viewport, the dots would be displaced by 3 and
  // 5.
  fillBar(0, 0, 60, 58);
  for (int y = 5; y <= 63; ++y) {
    for (int x = 3; x <= 63; ++x) {
      ASSERT_EQ(screenPixel(x, y), reference[y * kCanvasWidth + x]) << x << "," << y;
    }
  }
}

TEST_F(CanvasTest, EveryPatternFillsWithFillAndBackgroundColoursOnly) {
  // Not 0, so a pixel that the bar leaves unpainted on the fresh canvas fails the check for the
  // two colours.
  setBackgroundColour(2);
  for (int pattern = 0; pattern <= 11; ++pattern) {
    SCOPED_TRACE(pattern);
    setFillStyle(pattern, 13);
    fillBar(0, 0, 15, 15);
    int set = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        int p = screenPixel(x, y);
        ASSERT_TRUE(p == 13 || p == 2) << x << "," << y;
        // The comparison adds 1 for a pixel in the fill colour and 0 for a gap, out of 256.
        set += p == 13;
      }
    }
    if (pattern == EmptyFill) {
      EXPECT_EQ(set, 0);
    } else if (pattern == SolidFill) {
      EXPECT_EQ(set, 256);
    } else {
      EXPECT_GT(set, 0);
      EXPECT_LT(set, 256);
    }
  }
}

// The labels of the program's screens: the elapsed time, right-justified in its box at
// size 6, and the histogram's tick labels, centred at size 4.
struct LabelCase {
  const char* text;
  int size, justifyH, justifyV, x, y;
  // Limits for the ink's height in rows, inclusive. They allow twice the text size, one more or
  // one less: size 6 gives 11 to 13.
  int minHeight, maxHeight;
};

TEST_F(CanvasTest, StrokeLabelsLieInTheirJustifiedBox) {
  const LabelCase cases[] = {
      {"00:01:05", 6, RightText, CentreTextV, 100, 398, 11, 13},
      {"2000", 4, CentreTextH, CentreTextV, 557, 120, 7, 9},
      {"1990", 4, LeftText, TopText, 20, 50, 7, 9},
      {"2010", 5, RightText, BottomText, 600, 300, 9, 11},
      {"0.5", 4, CentreTextH, BottomText, 300, 200, 7, 9},
  };
  for (const LabelCase& label : cases) {
    SCOPED_TRACE(label.text);
    resetCanvas();
    setDrawColour(14);
    setTextJustify(label.justifyH, label.justifyV);
    setTextSize(label.size);
    // Both measures depend on the text size in force, so they are taken after setTextSize.
    int width = textWidth(label.text), height = textHeight(label.text);
    drawTextAt(label.x, label.y, label.text);
    InkBox ink = inkBox();
    ASSERT_GT(ink.count, 0);
    EXPECT_GE(ink.bottom - ink.top + 1, label.minHeight);
    EXPECT_LE(ink.bottom - ink.top + 1, label.maxHeight);
    EXPECT_EQ(ink.bottom - ink.top + 1, height) << "digits are as tall as capitals";
    // Right-justified text ends at x, so its whole width is subtracted; centred text subtracts
    // half, rounded down.
    int left = label.x - (label.justifyH == RightText     ? width
                          : label.justifyH == CentreTextH ? width / 2
                                                          : 0);
    // With BottomText y is the last row itself, hence height - 1: a height of 10 at y 300 starts
    // at row 291. A centred height of 12 at 398 starts at 393 and ends at 404.
    int top = label.y - (label.justifyV == BottomText    ? height - 1
                         : label.justifyV == CentreTextV ? (height - 1) / 2
                                                         : 0);
    EXPECT_GE(ink.left, left);
    EXPECT_LE(ink.right, left + width);
    // The advance includes the space beside the digits, so the ink may be narrower than the
    // measured width, but not by a quarter or more.
    EXPECT_GT(ink.right - ink.left + 1, width * 3 / 4) << "ink spans most of the advance";
    EXPECT_EQ(ink.top, top);
    EXPECT_EQ(ink.bottom, top + height - 1);
  }
}

TEST_F(CanvasTest, ElapsedTimeFitsItsBox) {
  setViewport(0, 0, 619, 479, true);
  setDrawColour(11);
  setFillStyle(SolidFill, 1);
  fillBar3d(10, 390, 110, 410, 0, true);
  // Colour 14 belongs to the text alone; the outline is 11 and the inside 1, so the scan below
  // finds only the text's pixels.
  setDrawColour(14);
  setTextJustify(RightText, CentreTextV);
  setTextSize(6);
  drawTextAt(100, 398, "00:01:05");
  int yellow = 0;
  for (int y = 0; y < kCanvasHeight; ++y) {
    for (int x = 0; x < kCanvasWidth; ++x) {
      if (screenPixel(x, y) != 14) continue;
      ++yellow;
      // The strict limits exclude the outline at 10, 110, 390 and 410, so the text may not
      // overdraw it either.
      EXPECT_TRUE(x > 10 && x < 110 && y > 390 && y < 410) << x << "," << y;
    }
  }
  // Without any text the loop would check nothing and pass.
  EXPECT_GT(yellow, 100);
}

// Glyphs wholly inside the clip rectangle are replayed from pixels drawn once, glyphs it
// cuts are drawn stroke by stroke: a text cut by a viewport must be exactly the same text
// drawn whole, cut to it, at every size and pen position.
TEST_F(CanvasTest, ClippedTextIsTheWholeTextCutToTheViewport) {
  std::string text;
  for (int ch = 32; ch < 127; ++ch) text += static_cast<char>(ch);
  struct Cut {
    int x1, y1, x2, y2;
  };
  // The first rectangle cuts nothing. The others cut at the sides, below row 41, or through the
  // top three rows of text that starts at row 30.
  const Cut cuts[] = {{0, 0, 639, 479}, {47, 30, 301, 41}, {13, 0, 600, 479}, {200, 33, 420, 60}};
  for (int size = 1; size <= 10; ++size) {
    // The 95 characters are drawn in pieces of 24, the last one having 23.
    for (int piece = 0; piece < static_cast<int>(text.size()); piece += 24) {
      const std::string part = text.substr(piece, 24);
      for (int x : {10, 15, 21}) {
        setTextSize(size);
        setTextJustify(LeftText, TopText);
        // Also resets the viewport to the whole screen, so the reference text is placed in screen
        // coordinates.
        clearGraphics();
        drawTextAt(x, 30, part);
        const auto whole = canvas().pixels;
        for (const Cut& cut : cuts) {
          SCOPED_TRACE(testing::Message() << "size " << size << ", from '" << part[0] << "', x "
                                          << x << ", cut at " << cut.x1 << "," << cut.y1);
          // Has to come before setViewport, because clearing would undo the viewport set for the
          // cut.
          clearGraphics();
          setViewport(cut.x1, cut.y1, cut.x2, cut.y2, true);
          // Taking off the viewport's corner keeps the text at the same screen position: for the
          // cut at (47,30) a pen at x 10 becomes -37.
          drawTextAt(x - cut.x1, 30 - cut.y1, part);
          for (int py = 0; py < 128; ++py) {  // the text lies in the rows above
            for (int px = 0; px < kCanvasWidth; ++px) {
              const bool inside = px >= cut.x1 && px <= cut.x2 && py >= cut.y1 && py <= cut.y2;
              const int expected = inside ? whole[py * kCanvasWidth + px] : 0;
              ASSERT_EQ(screenPixel(px, py), expected) << px << "," << py;
            }
          }
          setViewport(0, 0, kCanvasWidth - 1, kCanvasHeight - 1, true);
        }
      }
    }
  }
}

TEST_F(CanvasTest, DifferentCharactersDrawDifferentInk) {
  std::set<std::string> shapes;
  // The characters that times and tick labels are made of; two that looked alike would make a
  // label misleading.
  for (char ch : std::string("0123456789:.")) {
    resetCanvas();
    setTextSize(4);
    drawTextAt(10, 10, std::string(1, ch));
    // The 20 by 20 pixels around the pen position, strung together as a key, so that equal
    // drawings collide in the set.
    std::string cell;
    for (int y = 5; y < 25; ++y) {
      for (int x = 5; x < 25; ++x) cell += static_cast<char>(screenPixel(x, y));
    }
    EXPECT_TRUE(shapes.insert(cell).second) << "glyph of '" << ch << "' repeats another";
  }
}

TEST(StrokeFontTest, ParsesRecordsWithPenUpsAndContinuationLines) {
  // Glyphs for ' ' and '!', then '"' wrapped over two lines, then filler up to '~'.
  std::string text =
      "12345  1JZ\n"
      "12345  6MWRFRT RRYRZ\n"
      "12345  4JZNFN\r\n"
      "MVF\n";
  // The capital H is the one filler with a real stroke, from F to [ vertically. The cap height and
  // the baseline checked at the end, -12 and 9, are those two letters' distances from R.
  for (int c = '#'; c <= '~'; ++c) text += c == 'H' ? "   40  3G]KFK[\n" : "    0  1JZ\n";
  StrokeFont font;
  std::string error;
  ASSERT_TRUE(parseJhf(text, font, error)) << error;
  const StrokeGlyph& bang = font.glyph('!');
  // The first pair holds the margins, and each letter stands for its distance from R: M is -5 and
  // W is 5.
  EXPECT_EQ(bang.left, -5);
  EXPECT_EQ(bang.right, 5);
  // The pair of a blank and an R lifts the pen, so the record's six pairs become the margins and
  // two strokes of two points each.
  ASSERT_EQ(bang.strokes.size(), 2u);
  EXPECT_EQ(bang.strokes[0].size(), 2u);
  ASSERT_EQ(bang.strokes[1].size(), 2u);
  EXPECT_EQ(int{bang.strokes[1][1].y}, 8);
  const StrokeGlyph& quote = font.glyph('"');
  // The line break falls inside the pair N and M, after a carriage return. Neither line-end
  // character may be taken for a coordinate, and the pair must be joined again: the margins and
  // three points, the last at x 4.
  ASSERT_EQ(quote.strokes.size(), 1u);
  EXPECT_EQ(quote.strokes[0].size(), 3u);
  EXPECT_EQ(int{quote.strokes[0][2].x}, 4);
  EXPECT_EQ(font.capTop, -12);
  EXPECT_EQ(font.baseline, 9);
  // Comparing addresses shows that a character outside the font yields the question mark's own
  // glyph.
  EXPECT_EQ(&font.glyph('\x01'), &font.glyph('?'));
}

TEST(StrokeFontTest, RefusesDamagedOrMissingFonts) {
  StrokeFont font;
  std::string error;
  // Announces nine pairs but holds three.
  EXPECT_FALSE(parseJhf("12345  9MWRFRT\n", font, error));
  EXPECT_NE(error.find("ends early"), std::string::npos) << error;
  EXPECT_FALSE(parseJhf("12345  1JZ\n", font, error)) << "too few glyphs";
  // The x stands in the columns of the pair count, which must be a number.
  EXPECT_FALSE(parseJhf("12345 x1JZ\n", font, error));
  EXPECT_FALSE(loadStrokeFont("/nonexistent/futural.jhf", font, error));
  // A font file that cannot be found is reported with the name of the package.
  EXPECT_NE(error.find("hershey-fonts-data"), std::string::npos) << error;
}

TEST(StrokeFontTest, SystemFontHasEveryPrintableCharacter) {
  const StrokeFont& font = systemStrokeFont();
  // Begins after the space, which has an advance but no strokes and would fail the second check.
  for (int c = 33; c <= 126; ++c) {
    const StrokeGlyph& g = font.glyph(static_cast<char>(c));
    EXPECT_GT(g.right - g.left, 0) << static_cast<char>(c);
    EXPECT_FALSE(g.strokes.empty()) << static_cast<char>(c);
  }
}

}  // namespace
}  // namespace zirp
