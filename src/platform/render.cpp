// Screen data to pixels and files: the code page 437 font from the unifont package, the
// text screen as colour numbers, the VGA palette and the text and attribute dumps that golden
// screens are compared in. Front ends and the key script both present through here, so a picture on
// disk is exactly what a window shows.
#include "platform/render.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unordered_map>

#include "platform/cp437.hpp"
#include "platform/machine.hpp"
#include "platform/output_file.hpp"

namespace zirp {

namespace {

// Entries are 0x00RRGGBB without alpha; paletteArgb and indicesToArgb add it. Both mask the colour
// number to four bits, so sixteen entries cover every index.
constexpr std::uint32_t kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
// The cursor fills glyph rows 14 and 15, the last two of the 16.
constexpr int kCursorFirstRow = 14;

// Callers must test for -1 before shifting the result in, because as an unsigned value it would
// set every bit.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One unifont.hex glyph as 16 rows of 8 pixels. 16-pixel-wide glyphs are halved by
// or-ing neighbouring columns, which keeps every stroke visible.
bool decodeGlyph(std::string_view hex, std::array<std::uint8_t, 16>& rows) {
  // 32 digits make 16 rows of 2 digits (8 pixels), 64 make 16 rows of 4 (16 pixels).
  if (hex.size() != 32 && hex.size() != 64) return false;
  const int digitsPerRow = static_cast<int>(hex.size()) / 16;
  for (int row = 0; row < 16; ++row) {
    unsigned bits = 0;
    for (int d = 0; d < digitsPerRow; ++d) {
      const int value = hexDigit(hex[row * digitsPerRow + d]);
      if (value < 0) return false;
      bits = (bits << 4) | static_cast<unsigned>(value);
    }
    if (digitsPerRow == 4) {
      unsigned halved = 0;
      for (int column = 0; column < 8; ++column) {
        // The mask covers two neighbouring bits, from 0xC000 for column 0 down to 0x0003 for
        // column 7. A row of 0x4001 thus becomes 0x81.
        if (bits & (0xC000u >> (2 * column))) halved |= 0x80u >> column;
      }
      bits = halved;
    }
    rows[row] = static_cast<std::uint8_t>(bits);
  }
  return true;
}

std::string hexCode(char32_t codePoint) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
  return text;
}

}  // namespace

// Inverts the byte-to-Unicode table first, so one pass over the file is enough. On failure `font`
// has already been reset and may hold only some of the glyphs.
bool loadCp437Font(const std::string& hexPath, Cp437Font& font, std::string& error) {
  std::ifstream in(hexPath);
  if (!in) {
    error = "cannot read the font " + hexPath + ": " + std::strerror(errno) +
            " (install the package \"unifont\")";
    return false;
  }
  // A list per code point, so that bytes sharing one code point all get its glyph.
  std::unordered_map<char32_t, std::vector<int>> bytesOf;
  std::array<bool, 256> found{};
  found[0] = true;  // byte 0 shows blank whatever the font has
  for (int c = 1; c < 256; ++c) bytesOf[cp437ToUnicode(static_cast<unsigned char>(c))].push_back(c);
  font = Cp437Font{};

  std::string line;
  while (std::getline(in, line)) {
    const std::size_t colon = line.find(':');
    // At most six hex digits, so the shifts below stay within 24 bits.
    if (colon == std::string::npos || colon == 0 || colon > 6) continue;
    char32_t codePoint = 0;
    bool valid = true;
    for (std::size_t i = 0; i < colon; ++i) {
      const int value = hexDigit(line[i]);
      if (value < 0) valid = false;
      codePoint = (codePoint << 4) | static_cast<char32_t>(value < 0 ? 0 : value);
    }
    if (!valid) continue;
    std::string_view hex(line);
    // The view points into `line` and ends with the next getline. Trailing carriage returns and
    // blanks must go, since decodeGlyph accepts only the exact lengths.
    hex.remove_prefix(colon + 1);
    while (!hex.empty() && (hex.back() == '\r' || hex.back() == ' ')) hex.remove_suffix(1);
    const auto entry = bytesOf.find(codePoint);
    if (entry == bytesOf.end()) continue;
    for (const int c : entry->second) {
      // The first glyph for a byte wins; a repeated line is not even decoded.
      if (found[c]) continue;
      if (!decodeGlyph(hex, font.glyphs[c])) {
        error = "the font " + hexPath + " has a malformed glyph for " + hexCode(codePoint) +
                " (reinstall the package \"unifont\")";
        return false;
      }
      found[c] = true;
    }
  }
  for (int c = 0; c < 256; ++c) {
    if (!found[c]) {
      error = "the font " + hexPath + " has no glyph for " +
              hexCode(cp437ToUnicode(static_cast<unsigned char>(c))) +
              " (install the package \"unifont\")";
      return false;
    }
  }
  return true;
}

// `loaded` is set only after success, so a call after a throw tries again. SdlFrontend::open calls
// this before starting the presenter thread, which then finds the font ready.
const Cp437Font& systemFont() {
  static Cp437Font font;
  static bool loaded = false;
  if (!loaded) {
    std::string error;
    if (!loadCp437Font(ZIRP_UNIFONT_HEX, font, error)) throw ProgramExit{1, error};
    loaded = true;
  }
  return font;
}

void renderTextScreen(const TextConsole& console, const Cp437Font& font, bool cursor,
                      std::uint8_t* out) {
  renderTextRows(console, font, cursor, 0, kTextRows, out);
}

// `out` is the start of the whole picture, not of firstRow. The row range is not clipped, so
// callers keep it within 0 to kTextRows.
void renderTextRows(const TextConsole& console, const Cp437Font& font, bool cursor, int firstRow,
                    int endRow, std::uint8_t* out) {
  for (int row = firstRow; row < endRow; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      // Each cell is a character byte followed by its attribute: row 1, column 2 has them at 164
      // and 165.
      const int cell = 2 * (row * kTextColumns + column);
      const auto& glyph = font.glyphs[console.memory[cell]];
      const std::uint8_t attribute = console.memory[cell + 1];
      const std::uint8_t foreground = attribute & 0x0F;
      // Bit 7 is dropped, so 0x1E and 0x9E both give foreground 14 on background 1.
      const std::uint8_t background = (attribute >> 4) & 0x07;
      std::uint8_t* cellOut = out + row * kCellHeight * kTextPixelWidth + column * kCellWidth;
      for (int y = 0; y < kCellHeight; ++y) {
        const unsigned bits = glyph[y];
        std::uint8_t* pixel = cellOut + y * kTextPixelWidth;
        for (int x = 0; x < kCellWidth; ++x) {
          pixel[x] = (bits & (0x80u >> x)) ? foreground : background;
        }
      }
    }
  }
  if (!cursor) return;
  // Window edge and cursor position both count from 1, hence the 2: left 1 with cursorX 1 is
  // column 0.
  const int column = console.window.left + console.cursorX - 2;
  const int row = console.window.top + console.cursorY - 2;
  // A cursor outside the requested rows is not drawn. When it moves, both its old and new rows
  // need rendering, as framePicture does.
  if (column < 0 || column >= kTextColumns || row < firstRow || row >= endRow) return;
  const std::uint8_t foreground = console.memory[2 * (row * kTextColumns + column) + 1] & 0x0F;
  for (int y = kCursorFirstRow; y < kCellHeight; ++y) {
    std::uint8_t* pixel = out + (row * kCellHeight + y) * kTextPixelWidth + column * kCellWidth;
    for (int x = 0; x < kCellWidth; ++x) pixel[x] = foreground;
  }
}

std::uint32_t paletteArgb(int colour) {
  return 0xFF000000u | kPalette[colour & 0x0F];
}

void indicesToArgb(const std::uint8_t* indices, int count, std::uint32_t* out) {
  for (int i = 0; i < count; ++i) out[i] = 0xFF000000u | kPalette[indices[i] & 0x0F];
}

// The result is a copy that later drawing does not alter. In text mode the cursor is included, and
// systemFont may throw ProgramExit.
Picture currentPicture() {
  Picture picture;
  const Machine& m = machine();
  if (m.graphicsOpen) {
    picture.width = kCanvasWidth;
    picture.height = kCanvasHeight;
    picture.indices.assign(m.canvas.pixels.begin(), m.canvas.pixels.end());
  } else {
    picture.width = kTextPixelWidth;
    picture.height = kTextPixelHeight;
    picture.indices.resize(static_cast<std::size_t>(kTextPixelWidth) * kTextPixelHeight);
    renderTextScreen(m.text, systemFont(), true, picture.indices.data());
  }
  return picture;
}

std::string textDump(const TextConsole& console) {
  std::string out;
  // A code page 437 character takes at most three bytes in UTF-8, plus one newline per row.
  out.reserve(kTextCells * 3 + kTextRows);
  std::string line(kTextColumns, ' ');
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      line[column] = static_cast<char>(console.memory[2 * (row * kTextColumns + column)]);
    }
    out += fromCp437(line);
    out += '\n';
  }
  return out;
}

std::string attributeDump(const TextConsole& console) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // Exact size: 80 cells give 160 digits, 79 blanks and a newline, 240 characters or three per
  // cell.
  out.reserve(kTextCells * 3);
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      // The whole byte is dumped, including the bit 7 that renderTextRows ignores, so 0x9E and
      // 0x1E differ here though they look alike on screen.
      const std::uint8_t a = console.memory[2 * (row * kTextColumns + column) + 1];
      if (column > 0) out += ' ';
      out += kDigits[a >> 4];
      out += kDigits[a & 0x0F];
    }
    out += '\n';
  }
  return out;
}

}  // namespace zirp
