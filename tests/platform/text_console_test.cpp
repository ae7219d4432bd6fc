// Text console semantics: refused windows, cursor bounds, wrapping, the scroll on the
// bottom-right cell, and colours.
#include "platform/text_console.hpp"

#include <gtest/gtest.h>

#include <string>

#include "machine_fixture.hpp"
#include "platform/cp437.hpp"

namespace zirp {
namespace {

using TextConsoleTest = MachineTest;

// Columns and rows are screen cells counted from 1, whatever window is set, and both ends are
// included.
std::string rowText(int row, int left, int right) {
  std::string s;
  for (int c = left; c <= right; ++c) s += static_cast<char>(cellChar(c, row));
  return s;
}

TEST_F(TextConsoleTest, TextModeClearsToLightGreyOnBlack) {
  EXPECT_EQ(cellChar(1, 1), ' ');
  EXPECT_EQ(cellAttribute(80, 25), 0x07);
  EXPECT_EQ(textConsole().window.right, 80);
}

TEST_F(TextConsoleTest, WindowsThatDoNotFitAreRefused) {
  // This window differs from the full screen, so a refused call that reset the window would show
  // up below.
  ASSERT_TRUE(setWindow(30, 3, 75, 23));
  struct Case {
    int left, top, right, bottom;
  };
  // In order: column 0, row 0, right edge past 80, bottom edge past 25, right before left, bottom
  // above top.
  for (const Case& c : {Case{0, 1, 10, 10}, Case{1, 0, 10, 10}, Case{70, 1, 81, 10},
                        Case{1, 20, 10, 26}, Case{10, 5, 9, 6}, Case{10, 5, 12, 4}}) {
    EXPECT_FALSE(setWindow(c.left, c.top, c.right, c.bottom))
        << c.left << "," << c.top << "," << c.right << "," << c.bottom;
    EXPECT_EQ(textConsole().window.left, 30);
    EXPECT_EQ(textConsole().window.bottom, 23);
  }
}

TEST_F(TextConsoleTest, CursorOutsideTheWindowIsIgnored) {
  setWindow(10, 5, 19, 8);  // 10 x 4
  // gotoXY counts from 1 inside the window. The next three calls miss its 10 x 4 cells by column
  // 11, row 5 and column 0.
  gotoXY(3, 2);
  gotoXY(11, 1);
  gotoXY(1, 5);
  gotoXY(0, 1);
  EXPECT_EQ(whereX(), 3);
  EXPECT_EQ(whereY(), 2);
  writeChar('Q');
  // Window cell (3, 2) is screen cell (10 + 3 - 1, 5 + 2 - 1) = (12, 6).
  EXPECT_EQ(cellChar(12, 6), 'Q');
}

TEST_F(TextConsoleTest, WritingWrapsAtTheRightEdgeOfTheWindow) {
  setWindow(10, 5, 14, 8);  // 5 wide
  setTextColour(14);
  setTextBackground(1);
  writeText("ABCDEFG");
  EXPECT_EQ(rowText(5, 10, 14), "ABCDE");
  EXPECT_EQ(rowText(6, 10, 11), "FG");
  EXPECT_EQ(cellChar(15, 5), ' ');  // outside the window untouched
  // Background in the high four bits, text colour in the low: 1 * 16 + 14 = 0x1E.
  EXPECT_EQ(cellAttribute(10, 6), 0x1E);
  EXPECT_EQ(whereX(), 3);
  EXPECT_EQ(whereY(), 2);
}

TEST_F(TextConsoleTest, WritingTheBottomRightCellScrollsTheWindow) {
  setWindow(10, 5, 12, 6);  // 3 x 2
  writeText("abc");
  gotoXY(1, 2);
  writeText("de");
  EXPECT_EQ(rowText(5, 10, 12), "abc");
  // The scroll comes with this character, not with the next one.
  writeChar('f');  // bottom-right cell
  EXPECT_EQ(rowText(5, 10, 12), "def");
  EXPECT_EQ(rowText(6, 10, 12), "   ");
  EXPECT_EQ(whereX(), 1);
  EXPECT_EQ(whereY(), 2);
  EXPECT_EQ(cellChar(13, 5), ' ');  // the scroll stays inside the window
}

TEST_F(TextConsoleTest, BackgroundsEightToFifteenShowAsThatMinusEight) {
  setTextColour(1);
  setTextBackground(15);
  writeChar('x');
  // 15 - 8 = 7, and 7 * 16 + 1 = 0x71.
  EXPECT_EQ(cellAttribute(1, 1), 0x71);
}

TEST_F(TextConsoleTest, ClearWindowUsesTheCurrentBackgroundAndHomesTheCursor) {
  setWindow(2, 2, 4, 3);
  setTextBackground(4);
  writeText("zz");
  clearWindow();
  EXPECT_EQ(cellChar(2, 2), ' ');
  // No text reached this cell, so its background 4 comes from the clearing.
  EXPECT_EQ(cellAttribute(4, 3), 0x47);
  EXPECT_EQ(cellAttribute(5, 3), 0x07);
  EXPECT_EQ(whereX(), 1);
}

TEST_F(TextConsoleTest, Cp437RoundTripsTheProgramsUmlauts) {
  EXPECT_EQ(toCp437("äöüÄÖÜß∙▄▀═"), std::string("\x84\x94\x81\x8E\x99\x9A\xE1\xF9\xDC\xDF\xCD"));
  EXPECT_EQ(fromCp437(toCp437("Fläche Gaußsch")), "Fläche Gaußsch");
}

}  // namespace
}  // namespace zirp
