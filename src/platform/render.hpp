// Turns screen data into pixels: the text screen into 640 x 400 colour numbers with
// 8 x 16 code page 437 glyphs, colour numbers into RGBA with the standard 16-colour
// palette, and pictures into palette PNG files whose indices are the colour numbers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_console.hpp"

namespace zirp {

constexpr int kTextPixelWidth = 640;
constexpr int kTextPixelHeight = 400;

// 16 rows of 8 pixels (bit 7 = leftmost) for each of the 256 code page 437 characters.
struct Cp437Font {
  std::array<std::array<std::uint8_t, 16>, 256> glyphs{};
};

// Loads the glyphs from unifont.hex; on failure returns false and sets `error` to a
// message that names the package.
bool loadCp437Font(const std::string& hexPath, Cp437Font& font, std::string& error);
// The process's font, loaded once on first use from the unifont package (throws
// ProgramExit with code 1 and the message when missing).
const Cp437Font& systemFont();

// Renders the text screen (80 x 25 cells) into kTextPixelWidth x kTextPixelHeight colour
// numbers; with `cursor` the text cursor shows as an underline at the cursor cell.
void renderTextScreen(const TextConsole& console, const Cp437Font& font, bool cursor,
                      std::uint8_t* out);

// Only text rows firstRow to endRow - 1 (0-based) of that picture, into the same places of
// `out`; the rest of `out` is left as it was.
void renderTextRows(const TextConsole& console, const Cp437Font& font, bool cursor, int firstRow,
                    int endRow, std::uint8_t* out);

// 0xAARRGGBB of colour number 0..15.
std::uint32_t paletteArgb(int colour);
void indicesToArgb(const std::uint8_t* indices, int count, std::uint32_t* out);

// What the screen shows now, as colour numbers: 640 x 480 for graphics, 640 x 400 for text.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> indices;
};
Picture currentPicture();

// Writes a palette PNG; returns false on failure (with `error` set).
bool writePalettePng(const std::string& path, const Picture& picture, std::string& error);
// Text dump: 25 lines of 80 characters in UTF-8, each ending in "\n"; byte 0 shows as a
// blank. Attribute dump: 25 lines of 80 two-digit upper-case hex numbers separated by
// single blanks, each line ending in "\n" (no trailing blank). Golden screens are kept in
// these forms, so they must never change.
std::string textDump(const TextConsole& console);
std::string attributeDump(const TextConsole& console);

}  // namespace zirp
