// Rendering: the font from unifont.hex, text cells to colour numbers with the cursor,
// the dumps golden screens are kept in, and palette PNGs read back pixel by pixel.
#include "platform/render.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "machine_fixture.hpp"
#include "platform/cp437.hpp"
#include "png_reader.hpp"
#include "scratch_dir.hpp"

namespace zirp {
namespace {

namespace fs = std::filesystem;

// The tests build a text console cell by cell and compare what comes out of it: dumps as text,
// colour numbers for each pixel, ARGB values and PNG files. Rendering takes the console and a font
// and writes one colour number from 0 to 15 per pixel; the palette turns these into colours only
// afterwards. Most tests use a console of their own, while the last one goes through the machine's
// shared console and canvas. Font and PNG tests write into scratch folders.
fs::path scratchDir(const std::string& name) {
  return testing::scratchDir("render", name);
}

// Column and row count from 1, and a cell takes two bytes, the character and then its attribute.
// The last cell, column 80 of row 25, starts at 2 * (24 * 80 + 79) = 3998. Nothing checks the
// range, so a caller must stay on the screen.
void putCell(TextConsole& console, int column, int row, std::uint8_t c, std::uint8_t attribute) {
  const int at = 2 * ((row - 1) * kTextColumns + (column - 1));
  console.memory[at] = c;
  console.memory[at + 1] = attribute;
}

// Filling the whole screen gives a test known contents everywhere, so it only has to set the cells
// it is about.
TextConsole blankConsole(std::uint8_t attribute) {
  TextConsole console;
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kTextColumns; ++column)
      putCell(console, column, row, ' ', attribute);
  }
  return console;
}

// Pixels lie row by row without gaps, counted from 0, unlike the cells.
std::uint8_t pixelAt(const std::vector<std::uint8_t>& pixels, int x, int y) {
  return pixels[static_cast<std::size_t>(y) * kTextPixelWidth + x];
}

TEST(Dumps, KnownScreen) {
  TextConsole console = blankConsole(0x07);
  const std::string title = "Zirp";
  for (int i = 0; i < 4; ++i) putCell(console, 1 + i, 1, title[i], 0x4E);
  putCell(console, 1, 2, 0, 0x00);      // byte 0 shows blank
  putCell(console, 80, 25, 132, 0x1F);  // ä in the last cell
  putCell(console, 79, 25, 249, 0xA0);  // ∙

  std::string expectedText;
  std::string expectedAttr;
  for (int row = 1; row <= kTextRows; ++row) {
    std::string line(80, ' ');
    if (row == 1) line.replace(0, 4, title);
    // The dump is UTF-8, so the two cells at columns 79 and 80 become five bytes. The string index
    // 78 is right only because everything before it on this line is a single byte.
    if (row == 25) line.replace(78, 2, "∙ä");
    expectedText += line + "\n";
    for (int column = 1; column <= kTextColumns; ++column) {
      std::string value = "07";
      if (row == 1 && column <= 4) value = "4E";
      if (row == 2 && column == 1) value = "00";
      if (row == 25 && column == 79) value = "A0";
      if (row == 25 && column == 80) value = "1F";
      expectedAttr += (column > 1 ? " " : "") + value;
    }
    expectedAttr += "\n";
  }
  EXPECT_EQ(textDump(console), expectedText);
  EXPECT_EQ(attributeDump(console), expectedAttr);
  // A row is 80 values of two digits, 79 blanks between them and a newline, 240 bytes in all.
  EXPECT_EQ(attributeDump(console).size(), 25u * 240u);
}

TEST(Font, UnifontGlyphs) {
  const Cp437Font& font = systemFont();
  // One byte holds the 8 pixels of a glyph row, so the set bits of the 16 bytes are the lit
  // pixels.
  auto lit = [](const std::array<std::uint8_t, 16>& glyph) {
    int count = 0;
    for (const std::uint8_t row : glyph) count += __builtin_popcount(row);
    return count;
  };
  EXPECT_GT(lit(font.glyphs['A']), 10);
  EXPECT_NE(font.glyphs['A'], font.glyphs['B']);
  EXPECT_EQ(lit(font.glyphs[0]), 0);
  EXPECT_EQ(lit(font.glyphs[' ']), 0);
  EXPECT_EQ(lit(font.glyphs[219]), 8 * 16);  // █ full block
  EXPECT_EQ(lit(font.glyphs[223]), 8 * 8);   // ▀ upper half
  for (int row = 0; row < 8; ++row) EXPECT_EQ(font.glyphs[223][row], 0xFF) << row;
  for (int c = 1; c < 256; ++c) {
    // The space and byte 255, the no-break space, are rightly blank, as is byte 0, where the loop
    // does not go. Any other empty glyph would mean a character missing from the font.
    if (c == ' ' || c == 255) continue;
    EXPECT_GT(lit(font.glyphs[c]), 0) << "byte " << c;
  }
}

TEST(Font, MissingFileNamesThePackage) {
  Cp437Font font;
  std::string error;
  EXPECT_FALSE(loadCp437Font("/nonexistent/unifont.hex", font, error));
  EXPECT_NE(error.find("\"unifont\""), std::string::npos) << error;
}

// A font file holding exactly the code points code page 437 needs, all blank but 'A'.
fs::path writeFontFile(const fs::path& dir, const std::string& glyphOfA) {
  const fs::path path = dir / "font.hex";
  std::ofstream out(path);
  // Byte 0 gets no line in the file, and the wide glyph test still loads it, so the loader can do
  // without one.
  for (int c = 1; c < 256; ++c) {
    char code[16];
    std::snprintf(code, sizeof code, "%04X",
                  static_cast<unsigned>(cp437ToUnicode(static_cast<unsigned char>(c))));
    // A line is the code point in hex, a colon and the glyph: 32 digits are 16 rows of 8 pixels,
    // here all unlit.
    out << code << ':' << (c == 'A' ? glyphOfA : std::string(32, '0')) << "\n";
  }
  // The stream closes when the function returns, so the file is complete before a caller loads it.
  return path;
}

TEST(Font, WideGlyphIsHalvedKeepingStrokes) {
  const fs::path dir = scratchDir("wide");
  // Every row: the two leftmost and the rightmost pixel of 16 lit.
  std::string wide;
  // Four digits a row make the glyph 16 pixels wide. C001 has pixels 0, 1 and 15 lit; taken in
  // pairs, the first and the last pair hold a lit pixel, which gives 10000001 or 0x81. A single
  // lit pixel is enough to light its pair, so thin strokes survive.
  for (int row = 0; row < 16; ++row) wide += "C001";
  Cp437Font font;
  std::string error;
  ASSERT_TRUE(loadCp437Font(writeFontFile(dir, wide).string(), font, error)) << error;
  for (int row = 0; row < 16; ++row) EXPECT_EQ(font.glyphs['A'][row], 0x81) << row;
  // The glyph after the wide one keeps its own blank rows.
  EXPECT_EQ(font.glyphs['B'][0], 0);
}

TEST(Font, MalformedGlyphIsAnError) {
  const fs::path dir = scratchDir("malformed");
  Cp437Font font;
  std::string error;
  // Five digits fit neither the narrow form of 32 nor the wide one of 64, and the error must name
  // the code point of 'A'.
  EXPECT_FALSE(loadCp437Font(writeFontFile(dir, "12345").string(), font, error));
  EXPECT_NE(error.find("U+0041"), std::string::npos) << error;
}

TEST(RenderText, CellColoursAndCursor) {
  const Cp437Font& font = systemFont();
  // The low four bits of an attribute are the text colour and the next three the background, so
  // 0x1E is colour 14 on colour 1.
  TextConsole console = blankConsole(0x1E);
  putCell(console, 1, 1, 219, 0x1E);  // full block: all foreground
  // 0x9C would give background 9 if its top bit counted. Without that bit it is 1, as expected
  // below.
  putCell(console, 2, 1, ' ', 0x9C);  // blink bit does not reach the background
  // The cursor is counted from 1 within the window, so window column 2 is 10 + 2 - 1 = 11 on the
  // screen and row 3 is 5 + 3 - 1 = 7.
  console.window = TextWindow{10, 5, 40, 20};
  console.cursorX = 2;
  console.cursorY = 3;  // screen column 11, row 7
  // The cell under the cursor is a space, so any pixel in its text colour, 13, must come from the
  // cursor.
  putCell(console, 11, 7, ' ', 0x2D);

  std::vector<std::uint8_t> plain(kTextPixelWidth * kTextPixelHeight);
  std::vector<std::uint8_t> withCursor(plain.size());
  renderTextScreen(console, font, false, plain.data());
  renderTextScreen(console, font, true, withCursor.data());

  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(pixelAt(plain, x, y), 14);
      EXPECT_EQ(pixelAt(plain, 8 + x, y), 1);
    }
  }
  // Pixels count from 0: the 11th column starts at x = 80 and the 7th row at y = 96.
  const int left = 10 * 8, top = 6 * 16;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(pixelAt(plain, left + x, top + y), 2);
      // The cursor fills the two lowest pixel rows of its cell, 14 and 15, in the text colour.
      EXPECT_EQ(pixelAt(withCursor, left + x, top + y), y >= 14 ? 13 : 2) << x << "," << y;
    }
  }
  // Only the cursor cell differs.
  int differing = 0;
  for (std::size_t i = 0; i < plain.size(); ++i) differing += plain[i] != withCursor[i];
  // Two rows of 8 pixels change, which proves that the cursor touches nothing outside its cell.
  EXPECT_EQ(differing, 16);
}

TEST(RenderText, GlyphPixelsFollowTheFont) {
  const Cp437Font& font = systemFont();
  TextConsole console = blankConsole(0x07);
  putCell(console, 80, 25, 'A', 0x4F);
  std::vector<std::uint8_t> pixels(kTextPixelWidth * kTextPixelHeight);
  renderTextScreen(console, font, false, pixels.data());
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The highest bit of a glyph row is its leftmost pixel. The last cell is used because a
      // wrong row or column offset would show most there.
      const bool on = font.glyphs['A'][y] & (0x80 >> x);
      EXPECT_EQ(pixelAt(pixels, 79 * 8 + x, 24 * 16 + y), on ? 15 : 4);
    }
  }
}

// The direct ARGB rendering is what the front end showed before: the colour numbers
// turned into ARGB, for every character and attribute and the cursor anywhere (or off
// the screen, or not drawn).
TEST(RenderText, RowsRenderedAloneMatchTheWholeScreen) {
  const Cp437Font& font = systemFont();
  TextConsole console = blankConsole(0x07);
  // 7 and 37 are odd, so 256 cells in a row run through each character and each attribute once,
  // and the screen has far more cells than that. A character always meets the same attribute, so
  // not every pair occurs.
  for (int cell = 0; cell < kTextCells; ++cell) {
    console.memory[2 * cell] = static_cast<std::uint8_t>(cell * 7 % 256);
    console.memory[2 * cell + 1] = static_cast<std::uint8_t>(cell * 37 % 256);
  }
  // The cursor in the first and last cell, inside, and outside the screen.
  const std::pair<int, int> cursors[] = {{1, 1}, {80, 25}, {40, 12}, {81, 1}, {1, 0}};
  for (const auto& [x, y] : cursors) {
    for (bool cursor : {true, false}) {
      // With the window covering the whole screen, the cursor's position is its screen position.
      console.window = TextWindow{1, 1, 80, 25};
      console.cursorX = x;
      console.cursorY = y;
      std::vector<std::uint8_t> whole(kTextPixelWidth * kTextPixelHeight);
      renderTextScreen(console, font, cursor, whole.data());
      // Row by row over a stale picture: each row must replace exactly its own pixels.
      std::vector<std::uint8_t> rows(whole.size(), 0xEE);
      // Rows count from 0 here and the end is not included, so row and row + 1 name a single text
      // row.
      for (int row = 0; row < kTextRows; ++row)
        renderTextRows(console, font, cursor, row, row + 1, rows.data());
      ASSERT_TRUE(rows == whole) << "cursor at " << x << "," << y << (cursor ? "" : " off");
    }
  }
}

TEST(Palette, StandardColours) {
  EXPECT_EQ(paletteArgb(0), 0xFF000000u);
  // Colour 6 is brown: its green is 55, half of the AA that dark yellow would have.
  EXPECT_EQ(paletteArgb(6), 0xFFAA5500u);
  EXPECT_EQ(paletteArgb(8), 0xFF555555u);
  EXPECT_EQ(paletteArgb(14), 0xFFFFFF55u);
  const std::uint8_t indices[3] = {1, 12, 15};
  std::uint32_t argb[3];
  indicesToArgb(indices, 3, argb);
  EXPECT_EQ(argb[0], 0xFF0000AAu);
  EXPECT_EQ(argb[1], 0xFFFF5555u);
  EXPECT_EQ(argb[2], 0xFFFFFFFFu);
}

TEST(Png, ReadsBackIndicesAndPalette) {
  const fs::path dir = scratchDir("png");
  // An odd width checks the packing of two pixels to a byte at the row's end.
  for (const auto& [width, height] : {std::pair{640, 480}, std::pair{7, 3}}) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    // Neighbouring pixels in a row differ by 7 modulo 16, so two pixels swapped within a byte
    // would be noticed.
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x)
        picture.indices.push_back(static_cast<std::uint8_t>((x * 7 + y * 3) % 16));
    }
    const fs::path path = dir / ("p" + std::to_string(width) + ".png");
    std::string error;
    ASSERT_TRUE(writePalettePng(path.string(), picture, error)) << error;
    // No temporary file may stay beside the picture once it is written.
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
    const auto read = testing::readPng(path.string());
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(read.width, width);
    EXPECT_EQ(read.height, height);
    ASSERT_EQ(read.paletteRgb.size(), 16u);
    // The PNG's palette is read as plain RGB, so full opacity is added before the comparison.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(read.paletteRgb[i] | 0xFF000000u, paletteArgb(i));
    EXPECT_EQ(read.indices, picture.indices);
  }
}

TEST(Png, RefusesBadPictureAndPath) {
  const fs::path dir = scratchDir("pngbad");
  // Colour numbers end at 15, so 16 is the first that must be refused, and the error has to name
  // it.
  Picture picture{2, 1, {3, 16}};
  std::string error;
  EXPECT_FALSE(writePalettePng((dir / "a.png").string(), picture, error));
  EXPECT_NE(error.find("16"), std::string::npos) << error;
  // With the colours now valid, only the missing folder can make the write fail.
  picture.indices = {3, 4};
  EXPECT_FALSE(writePalettePng((dir / "missing" / "a.png").string(), picture, error));
  EXPECT_NE(error.find("a.png"), std::string::npos) << error;
  // The first call was refused for its colour, and it must not leave a file behind.
  EXPECT_FALSE(fs::exists(dir / "a.png"));
}

class CurrentPicture : public MachineTest {};

TEST_F(CurrentPicture, TextWithCursorOrCanvas) {
  writeText("Hallo");
  const Picture text = currentPicture();
  ASSERT_EQ(text.width, 640);
  ASSERT_EQ(text.height, 400);
  std::vector<std::uint8_t> expected(kTextPixelWidth * kTextPixelHeight);
  // In text mode the current picture includes the cursor, so the expected one is rendered with it.
  renderTextScreen(textConsole(), systemFont(), true, expected.data());
  EXPECT_EQ(text.indices, expected);

  openGraphics();
  // This is the last pixel of the canvas, the one back() reads below. The rows from 400 on exist
  // only in graphics mode, so a picture of text height would miss it.
  machine().canvas.pixels[639 + 479 * 640] = 12;
  const Picture graphics = currentPicture();
  ASSERT_EQ(graphics.width, 640);
  ASSERT_EQ(graphics.height, 480);
  EXPECT_EQ(graphics.indices.back(), 12);
  // std::equal takes its length from the picture, whose size the assertions above fix.
  EXPECT_TRUE(std::equal(graphics.indices.begin(), graphics.indices.end(),
                         machine().canvas.pixels.begin()));
}

}  // namespace
}  // namespace zirp
