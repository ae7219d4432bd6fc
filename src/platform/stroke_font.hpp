// The small stroke font of the graphics canvas: glyphs of the Hershey fonts read from
// the .jhf files of the hershey-fonts-data package. A glyph is a list of polylines in
// font units; scaling and placing them is the canvas's business.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zirp {

// One vertex in font units, relative to the glyph's centre; y grows downwards.
struct StrokePoint {
  std::int8_t x = 0, y = 0;
};

struct StrokeGlyph {
  int left = 0, right = 0;  // horizontal extent; the advance is right - left
  std::vector<std::vector<StrokePoint>> strokes;
};

constexpr int kFirstStrokeChar = 32;
constexpr int kStrokeGlyphCount = 96;  // printable ASCII 32..126 and one more

struct StrokeFont {
  std::array<StrokeGlyph, kStrokeGlyphCount> glyphs{};
  // Rows of the capitals' top and of the baseline, in font units.
  int capTop = 0, baseline = 0;

  // The glyph for a character; characters outside the font show as '?'.
  const StrokeGlyph& glyph(char c) const;
};

// Parses a .jhf text whose glyphs are printable ASCII from the space on, in order.
// A glyph's record may continue on following lines. On failure returns false and sets
// `error`.
bool parseJhf(std::string_view text, StrokeFont& font, std::string& error);
// Reads and parses a .jhf file; a missing file gives an error naming the package.
bool loadStrokeFont(const std::string& path, StrokeFont& font, std::string& error);
// The canvas's font (futural.jhf from ZIRP_HERSHEY_DIR), loaded once on first use;
// throws ProgramExit with code 1 and the loader's message when it cannot be read.
const StrokeFont& systemStrokeFont();

}  // namespace zirp
