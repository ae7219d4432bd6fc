// The text console: screen memory, current window, cursor and colours, with the
// wrap-and-scroll behaviour of a PC console's text output.
#include "platform/text_console.hpp"

#include <algorithm>
#include <cstring>

#include "platform/machine.hpp"

namespace zirp {

namespace {

int windowWidth(const TextConsole& t) {
  return t.window.right - t.window.left + 1;
}
int windowHeight(const TextConsole& t) {
  return t.window.bottom - t.window.top + 1;
}

// Text colour 14 on background 1 gives 0x1E. Bit 7 is always clear.
std::uint8_t currentAttribute(const TextConsole& t) {
  return static_cast<std::uint8_t>((t.textColour & 0x0F) | ((t.backgroundColour & 0x07) << 4));
}

// Takes screen coordinates, not window ones: column 1 of row 2 is at 160, and column 80 of row 25
// at 3998, the last cell.
std::size_t cellOffset(int column, int row) {
  return static_cast<std::size_t>(2 * ((row - 1) * kTextColumns + (column - 1)));
}

void fillRow(TextConsole& t, int row, int left, int right, std::uint8_t attribute) {
  for (int c = left; c <= right; ++c) {
    t.memory[cellOffset(c, row)] = ' ';
    t.memory[cellOffset(c, row) + 1] = attribute;
  }
}

// Moves the window's rows up by one and blanks its last row.
void scrollWindowUp(TextConsole& t) {
  // Copies from the top down, so each row is read before it is overwritten. Only the window's
  // columns move; what lies beside it stays. In a window one row high nothing is copied and the
  // row is just blanked.
  const auto& w = t.window;
  const std::size_t bytes = static_cast<std::size_t>(2 * (w.right - w.left + 1));
  for (int row = w.top; row < w.bottom; ++row) {
    std::memmove(&t.memory[cellOffset(w.left, row)], &t.memory[cellOffset(w.left, row + 1)], bytes);
  }
  fillRow(t, w.bottom, w.left, w.right, currentAttribute(t));
}

// Keeps the column, as a bare byte 10 should; the wrap in writeChar sets the column itself. On the
// bottom row the text moves up and the cursor stays.
void lineFeed(TextConsole& t) {
  if (t.cursorY < windowHeight(t)) {
    ++t.cursorY;
  } else {
    scrollWindowUp(t);
  }
}

}  // namespace

TextConsole& textConsole() {
  return machine().text;
}

void textMode() {
  TextConsole& t = textConsole();
  t.window = TextWindow{};
  t.textColour = 7;
  t.backgroundColour = 0;
  for (int row = 1; row <= kTextRows; ++row) fillRow(t, row, 1, kTextColumns, 0x07);
  // The cells take 4,000 bytes; this zeroes the 96 behind them.
  std::fill(t.memory.begin() + 2 * kTextCells, t.memory.end(), std::uint8_t{0});
  t.cursorX = t.cursorY = 1;
}

bool setWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kTextColumns || bottom > kTextRows || left > right ||
      top > bottom) {
    return false;
  }
  TextConsole& t = textConsole();
  t.window = TextWindow{left, top, right, bottom};
  // The cursor is relative to the window, so an old position could lie outside a smaller new one.
  // Colours and screen contents are left as they are.
  t.cursorX = t.cursorY = 1;
  return true;
}

void gotoXY(int x, int y) {
  TextConsole& t = textConsole();
  // Ignoring the whole move, rather than clamping it, keeps the cursor inside the window, which
  // writeChar relies on when it computes its offset.
  if (x < 1 || y < 1 || x > windowWidth(t) || y > windowHeight(t)) return;
  t.cursorX = x;
  t.cursorY = y;
}

int whereX() {
  return textConsole().cursorX;
}
int whereY() {
  return textConsole().cursorY;
}

void setTextColour(int colour) {
  // Higher bits are dropped: 17 sets colour 1. Cells already written keep their attribute.
  textConsole().textColour = static_cast<std::uint8_t>(colour & 0x0F);
}

void setTextBackground(int colour) {
  textConsole().backgroundColour = static_cast<std::uint8_t>(colour & 0x07);
}

void clearWindow() {
  TextConsole& t = textConsole();
  for (int row = t.window.top; row <= t.window.bottom; ++row) {
    fillRow(t, row, t.window.left, t.window.right, currentAttribute(t));
  }
  t.cursorX = t.cursorY = 1;
}

// Only the four bytes below act as controls; every other value, including the remaining ones under
// 32, is stored as a character.
void writeChar(std::uint8_t c) {
  TextConsole& t = textConsole();
  switch (c) {
    case 7:  // bell: no mark on the screen
      return;
    case 8:
      // Moves without erasing, and stops at the left edge instead of going back to the previous
      // row.
      if (t.cursorX > 1) --t.cursorX;
      return;
    case 10:
      lineFeed(t);
      return;
    case 13:
      t.cursorX = 1;
      return;
    default:
      break;
  }
  const std::size_t offset =
      cellOffset(t.window.left + t.cursorX - 1, t.window.top + t.cursorY - 1);
  t.memory[offset] = c;
  t.memory[offset + 1] = currentAttribute(t);
  // The wrap happens at once, not at the next character, so the cursor never rests beyond the
  // right edge.
  if (++t.cursorX > windowWidth(t)) {
    t.cursorX = 1;
    lineFeed(t);
  }
}

void writeText(std::string_view cp437) {
  for (char c : cp437) writeChar(static_cast<std::uint8_t>(c));
}

std::uint8_t cellChar(int column, int row) {
  // The current window plays no part here; the column must be 1 to 80 and the row 1 to 25 to name
  // a cell.
  return textConsole().memory[cellOffset(column, row)];
}

std::uint8_t cellAttribute(int column, int row) {
  return textConsole().memory[cellOffset(column, row) + 1];
}

}  // namespace zirp
