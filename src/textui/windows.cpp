// The drawing steps every text window of the program is made of: the double frame,
// centred text, the desktop shadow and the framed form window, plus the switch to the
// graphics screen. They only write through the console procedures.
#include "textui/windows.hpp"

#include <string>

#include "platform/machine.hpp"
#include "platform/text_console.hpp"

namespace zirp {

namespace {

constexpr std::uint8_t kTopLeft = 201, kHorizontal = 205, kTopRight = 187, kVertical = 186,
                       kBottomLeft = 200, kBottomRight = 188;
constexpr std::uint8_t kShadowBelow = 223, kShadowTop = 220, kShadowSide = 219;

int windowWidth() {
  const TextWindow& w = textConsole().window;
  return w.right - w.left + 1;
}

int windowHeight() {
  const TextWindow& w = textConsole().window;
  return w.bottom - w.top + 1;
}

std::string frameLine(std::uint8_t leftCorner, std::uint8_t rightCorner, int width) {
  std::string line(1, static_cast<char>(leftCorner));
  if (width - 4 >= 1) line.append(width - 4, static_cast<char>(kHorizontal));
  line.push_back(static_cast<char>(rightCorner));
  return line;
}

}  // namespace

void drawFrame(int colour) {
  setTextColour(colour);
  const int width = windowWidth();
  const int height = windowHeight();
  // Column W stays untouched, so the bottom line never reaches the cell that would
  // scroll the window.
  gotoXY(2, 1);
  writeText(frameLine(kTopLeft, kTopRight, width));
  gotoXY(2, height);
  writeText(frameLine(kBottomLeft, kBottomRight, width));
  for (int row = 2; row <= height - 1; ++row) {
    gotoXY(2, row);
    writeChar(kVertical);
    gotoXY(width - 1, row);
    writeChar(kVertical);
  }
}

void centreText(std::string_view text, int row) {
  const int length = static_cast<int>(text.size());
  gotoXY(windowWidth() / 2 + 1 - length / 2, row);
  writeText(text);
}

void shadowWindow(int desktopColour, bool on) {
  const TextWindow own = textConsole().window;
  const int width = own.right - own.left + 1;
  const bool fits = setWindow(own.left, own.top, own.right + 2, own.bottom + 1);
  setTextBackground(desktopColour);
  if (!on) {
    // When the widened window is refused the window itself is still current.
    clearWindow();
  } else if (fits) {
    // Widened coordinates: the window is columns 1..W, rows 1..H; the last column
    // (W + 2) and so the widened window's bottom-right cell are never written.
    const int height = own.bottom - own.top + 1;
    setTextColour(0);
    gotoXY(3, height + 1);
    writeText(std::string(width - 1, static_cast<char>(kShadowBelow)));
    gotoXY(width + 1, 1);
    writeChar(kShadowTop);
    for (int row = 2; row <= height; ++row) {
      gotoXY(width + 1, row);
      writeChar(kShadowSide);
    }
  }
  setWindow(own.left, own.top, own.right, own.bottom);
}

void openFormWindow(int left, int top, int right, int bottom, int background, int frameColour,
                    int desktopColour) {
  setWindow(left, top, right, bottom);
  shadowWindow(desktopColour, true);
  setTextBackground(background);
  clearWindow();
  drawFrame(frameColour);
}

void startGraphics() {
  openGraphics();
}

}  // namespace zirp
