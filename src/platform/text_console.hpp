// The 80 x 25 colour text console: 4,096 bytes of screen memory (2,000 cells of
// character and attribute, then 96 bytes without visible effect), a current
// window, a cursor relative to it and a current colour pair. Every text screen
// of the program is drawn through these procedures and nothing else.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zirp {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kTextCells = kTextColumns * kTextRows;
constexpr int kTextMemoryBytes = 4096;

struct TextWindow {
  int left = 1, top = 1, right = kTextColumns, bottom = kTextRows;  // 1-based, inclusive
};

struct TextConsole {
  // Cell (column c, row r), 1-based: character at 2*((r-1)*80+(c-1)), attribute after it.
  std::array<std::uint8_t, kTextMemoryBytes> memory{};
  TextWindow window{};
  int cursorX = 1, cursorY = 1;  // relative to the window
  std::uint8_t textColour = 7;
  std::uint8_t backgroundColour = 0;  // 0..7 as stored in attributes
};

// The process's console (part of the machine, see machine.hpp).
TextConsole& textConsole();

// 80 x 25 colour mode: whole screen as window, light grey on black, cleared, cursor home.
void textMode();
// Makes the rectangle the current window and homes the cursor; a rectangle that does not
// fit on 80 x 25 (or is empty) is refused and the old window stays. Returns whether it took.
bool setWindow(int left, int top, int right, int bottom);
// Cursor to (x, y) of the current window; a position outside it is ignored.
void gotoXY(int x, int y);
int whereX();
int whereY();
void setTextColour(int colour);      // 0..15
void setTextBackground(int colour);  // 0..15; 8..15 show as colour - 8
// Clears the current window to blanks in the current colours and homes the cursor.
void clearWindow();
// Writes one code page 437 character at the cursor and advances it: past the window's
// right edge to the next row; writing the bottom-right cell scrolls the window up a row.
// Bytes 7, 8, 10 and 13 act as bell, backspace, line feed and carriage return.
void writeChar(std::uint8_t c);
void writeText(std::string_view cp437);

// Direct access to screen memory.
std::uint8_t cellChar(int column, int row);       // screen coordinates, 1-based
std::uint8_t cellAttribute(int column, int row);  // bits 0-3 text, 4-6 background

}  // namespace zirp
