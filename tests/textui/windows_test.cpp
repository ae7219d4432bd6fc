// Frames, centred text and shadows, checked cell by cell where the layout matters.
#include "textui/windows.hpp"

#include <gtest/gtest.h>

#include <string>

#include "machine_fixture.hpp"
#include "platform/text_console.hpp"
#include "textui/screen_golden.hpp"

namespace zirp {
namespace {

constexpr std::uint8_t kBlank = ' ';

class WindowsTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    paintDesktop();
  }
  static void paintDesktop() {
    textMode();
    setTextBackground(kDesktopColour);
    clearWindow();
  }
  static std::string rowText(int row, int from, int to) {
    std::string text;
    for (int c = from; c <= to; ++c) text.push_back(static_cast<char>(cellChar(c, row)));
    return text;
  }
};

TEST_F(WindowsTest, FrameOfA23ColumnWindowRunsFromColumn2To22) {
  ASSERT_TRUE(setWindow(3, 4, 25, 16));
  setTextBackground(7);
  clearWindow();
  drawFrame(0);
  EXPECT_EQ(rowText(4, 3, 25), " \xC9" + std::string(19, '\xCD') + "\xBB ");
  EXPECT_EQ(rowText(16, 3, 25), " \xC8" + std::string(19, '\xCD') + "\xBC ");
  for (int row = 5; row <= 15; ++row) {
    EXPECT_EQ(cellChar(4, row), 186) << row;
    EXPECT_EQ(cellChar(24, row), 186) << row;
    EXPECT_EQ(cellChar(5, row), kBlank) << row;
  }
  EXPECT_EQ(cellAttribute(4, 4), 0x70);  // frame colour on the background left in force
}

TEST_F(WindowsTest, FrameOfHeight2HasNoSides) {
  ASSERT_TRUE(setWindow(10, 10, 20, 11));
  drawFrame(15);
  EXPECT_EQ(rowText(10, 11, 19), std::string("\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB"));
  EXPECT_EQ(rowText(11, 11, 19), std::string("\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC"));
  EXPECT_EQ(cellChar(11, 12), kBlank);  // no side, and nothing scrolled
}

TEST_F(WindowsTest, FrameOnTheLastScreenRowDoesNotScroll) {
  // The bottom line ends in column W - 1, so the window's scrolling cell stays untouched.
  ASSERT_TRUE(setWindow(1, 20, 80, 25));
  setTextBackground(1);
  clearWindow();
  drawFrame(15);
  EXPECT_EQ(cellChar(2, 20), 201);
  EXPECT_EQ(cellChar(2, 25), 200);
  EXPECT_EQ(cellChar(79, 25), 188);
  EXPECT_EQ(cellChar(80, 25), kBlank);
}

TEST_F(WindowsTest, CentreTextStartsAtHalfWidthMinusHalfLength) {
  ASSERT_TRUE(setWindow(30, 3, 75, 23));  // W = 46
  centreText(std::string(39, 'x'), 4);
  EXPECT_EQ(cellChar(33, 6), kBlank);
  EXPECT_EQ(cellChar(34, 6), 'x');  // window column 5
  EXPECT_EQ(cellChar(72, 6), 'x');
  EXPECT_EQ(cellChar(73, 6), kBlank);
  ASSERT_TRUE(setWindow(1, 1, 80, 1));
  centreText(std::string(46, 'c'), 1);
  std::string expected(48, 'c');
  expected.front() = expected.back() = ' ';
  EXPECT_EQ(rowText(1, 17, 64), expected);
}

TEST_F(WindowsTest, TitleWindowShadowFallsOnColumn76AndRow24) {
  ASSERT_TRUE(setWindow(30, 3, 75, 23));
  shadowWindow(kDesktopColour, true);
  EXPECT_EQ(cellChar(76, 3), 220);
  for (int row = 4; row <= 23; ++row) EXPECT_EQ(cellChar(76, row), 219) << row;
  EXPECT_EQ(rowText(24, 30, 31), "  ");
  EXPECT_EQ(rowText(24, 32, 76), std::string(45, '\xDF'));
  for (int row = 3; row <= 24; ++row) EXPECT_EQ(cellChar(77, row), kBlank) << row;
  EXPECT_EQ(cellAttribute(76, 10), 0x40);  // black on the desktop
  EXPECT_EQ(cellAttribute(40, 24), 0x40);
  // The window itself is left alone and is current again.
  EXPECT_EQ(cellChar(50, 10), kBlank);
  const TextWindow w = textConsole().window;
  EXPECT_EQ(w.left, 30);
  EXPECT_EQ(w.top, 3);
  EXPECT_EQ(w.right, 75);
  EXPECT_EQ(w.bottom, 23);
}

TEST_F(WindowsTest, ShadowOffClearsWindowShadowAndOneMoreColumn) {
  setTextBackground(2);  // something that is not the desktop, everywhere
  clearWindow();
  ASSERT_TRUE(setWindow(30, 3, 75, 23));
  shadowWindow(kDesktopColour, true);
  shadowWindow(kDesktopColour, false);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool inside = column >= 30 && column <= 77 && row >= 3 && row <= 24;
      EXPECT_EQ(cellBackground(column, row), inside ? 4 : 2) << column << "," << row;
      EXPECT_EQ(cellChar(column, row), kBlank) << column << "," << row;
    }
  }
}

// Where the widened window (two more columns, one more row) does not fit, there is no
// shadow at all, and switching it off clears only the window.
struct ShadowFitCase {
  int left, top, right, bottom;
  bool shadowFits;
};

class ShadowFitTest : public WindowsTest, public ::testing::WithParamInterface<ShadowFitCase> {};

TEST_P(ShadowFitTest, ShadowOnlyWhereTheWidenedWindowFits) {
  const ShadowFitCase c = GetParam();
  const bool columnRight = c.right + 1 <= 80;
  const bool rowBelow = c.bottom + 1 <= 25;
  openFormWindow(c.left, c.top, c.right, c.bottom, 1, 15, kDesktopColour);
  EXPECT_EQ(cellBackground(c.left, c.top), 1);
  EXPECT_EQ(cellChar(c.left + 1, c.top), 201);
  EXPECT_EQ(cellAttribute(c.left + 1, c.top), 0x1F);  // white frame on blue
  if (c.shadowFits) {
    EXPECT_EQ(cellChar(c.right + 1, c.top), 220);
    EXPECT_EQ(cellChar(c.right + 1, c.top + 1), 219);
    EXPECT_EQ(cellChar(c.left + 2, c.bottom + 1), 223);
  } else {
    if (columnRight) {
      EXPECT_EQ(cellChar(c.right + 1, c.top + 1), kBlank);
    }
    if (rowBelow) {
      EXPECT_EQ(cellChar(c.left + 2, c.bottom + 1), kBlank);
    }
  }

  // Off: with no room for the shadow only the window becomes desktop again.
  ASSERT_TRUE(setWindow(1, 1, 80, 25));
  setTextBackground(2);
  clearWindow();
  ASSERT_TRUE(setWindow(c.left, c.top, c.right, c.bottom));
  shadowWindow(kDesktopColour, false);
  EXPECT_EQ(cellBackground(c.left, c.top), 4);
  EXPECT_EQ(cellBackground(c.right, c.bottom), 4);
  const int outside = c.shadowFits ? 4 : 2;
  if (columnRight) {
    EXPECT_EQ(cellBackground(c.right + 1, c.top), outside);
  }
  if (rowBelow) {
    EXPECT_EQ(cellBackground(c.left, c.bottom + 1), outside);
  }
}

INSTANTIATE_TEST_SUITE_P(
    FormWindows, ShadowFitTest,
    ::testing::Values(ShadowFitCase{30, 5, 78, 9, true},       // right + 2 = 80: fits
                      ShadowFitCase{30, 5, 79, 9, false},      // right edge 79
                      ShadowFitCase{30, 5, 80, 9, false},      // right edge 80
                      ShadowFitCase{30, 20, 60, 24, true},     // bottom + 1 = 25: fits
                      ShadowFitCase{30, 21, 60, 25, false}));  // last row

}  // namespace
}  // namespace zirp
