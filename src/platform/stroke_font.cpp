// Reader of the Hershey .jhf format: each glyph is a record of a five-column number, a
// three-column vertex count and that many pairs of letters, each letter a coordinate
// offset from 'R'. The first pair is the glyph's left and right extent; the pair " R"
// lifts the pen.
#include "platform/stroke_font.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/machine.hpp"

namespace zirp {

namespace {

// The glyph number in columns 0 to 4 is never read: a glyph's character follows from its position
// in the text alone.
constexpr int kHeaderChars = 8;

// Returns a view into `text` without its line ending and moves `pos` behind the newline. From
// position 0 of "ab\r\ncd" it gives "ab" and leaves `pos` at 4; on the last line `pos` becomes
// text.size(), which ends the callers' loops.
std::string_view nextLine(std::string_view text, std::size_t& pos) {
  std::size_t end = text.find('\n', pos);
  if (end == std::string_view::npos) end = text.size();
  std::string_view line = text.substr(pos, end - pos);
  pos = end < text.size() ? end + 1 : end;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// 'M' gives -5, 'R' gives 0 and '\\' gives 10.
int coordinate(char c) {
  return static_cast<int>(c) - 'R';
}

}  // namespace

const StrokeGlyph& StrokeFont::glyph(char c) const {
  // Byte 0x82 gives 98, past the last slot 95, and so becomes 31, the slot of '?'.
  int index = static_cast<unsigned char>(c) - kFirstStrokeChar;
  if (index < 0 || index >= kStrokeGlyphCount) index = '?' - kFirstStrokeChar;
  return glyphs[index];
}

bool parseJhf(std::string_view text, StrokeFont& font, std::string& error) {
  // Starting from an empty font drops any glyphs of an earlier load. After a failure the font may
  // hold the glyphs read so far, so callers must go by the return value.
  font = StrokeFont{};
  std::size_t pos = 0;
  int index = 0;
  int lineNumber = 0;
  while (pos < text.size() && index < kStrokeGlyphCount) {
    std::string_view line = nextLine(text, pos);
    ++lineNumber;
    if (line.find_first_not_of(' ') == std::string_view::npos) continue;
    if (line.size() < kHeaderChars) {
      error = "line " + std::to_string(lineNumber) + ": glyph record too short";
      return false;
    }
    std::string_view countField = line.substr(5, 3);
    // The count is right-aligned, and from_chars accepts no leading blanks. An all-blank field
    // makes find_first_not_of return npos; min turns that into the field's size, and the emptied
    // field is then refused as a bad count.
    countField.remove_prefix(std::min(countField.find_first_not_of(' '), countField.size()));
    int count = 0;
    auto [end, ec] =
        std::from_chars(countField.data(), countField.data() + countField.size(), count);
    // The count includes the extent pair, so 1 is a valid glyph without strokes, such as a space,
    // while 0 would leave no extent to read.
    if (ec != std::errc{} || end != countField.data() + countField.size() || count < 1) {
      error = "line " + std::to_string(lineNumber) + ": bad vertex count";
      return false;
    }
    std::string data(line.substr(kHeaderChars));
    // Long records are wrapped onto continuation lines in some copies of the fonts.
    while (data.size() < static_cast<std::size_t>(2 * count) && pos < text.size()) {
      data += nextLine(text, pos);
      ++lineNumber;
    }
    if (data.size() < static_cast<std::size_t>(2 * count)) {
      error = "line " + std::to_string(lineNumber) + ": glyph record ends early";
      return false;
    }
    StrokeGlyph& glyph = font.glyphs[index++];
    glyph.left = coordinate(data[0]);
    glyph.right = coordinate(data[1]);
    // A lift only sets this flag; the next vertex opens the new polyline. Repeated or trailing
    // lifts therefore leave no empty strokes.
    bool penUp = true;
    for (int i = 1; i < count; ++i) {
      char cx = data[2 * i], cy = data[2 * i + 1];
      if (cx == ' ' && cy == 'R') {
        penUp = true;
        continue;
      }
      if (penUp) glyph.strokes.emplace_back();
      penUp = false;
      glyph.strokes.back().push_back(
          {static_cast<std::int8_t>(coordinate(cx)), static_cast<std::int8_t>(coordinate(cy))});
    }
  }
  // This is 126 - 32 + 1 = 95, one less than the array holds; with exactly 95 records the last
  // slot stays an empty glyph.
  constexpr int kRequired = '~' - kFirstStrokeChar + 1;
  if (index < kRequired) {
    error = "only " + std::to_string(index) + " glyphs, printable ASCII needs " +
            std::to_string(kRequired);
    return false;
  }
  // The capitals' extent sets the text height; 'H' has no overshoot.
  const StrokeGlyph& h = font.glyphs['H' - kFirstStrokeChar];
  // The first vertex replaces these zeros, which would otherwise count as a row of the letter.
  // With y running from -12 to 9, capTop is -12 and baseline 9. An 'H' without strokes leaves both
  // at 0 and is refused below.
  font.capTop = 0;
  font.baseline = 0;
  bool first = true;
  for (const auto& stroke : h.strokes) {
    for (const StrokePoint& p : stroke) {
      font.capTop = first ? p.y : std::min<int>(font.capTop, p.y);
      font.baseline = first ? p.y : std::max<int>(font.baseline, p.y);
      first = false;
    }
  }
  if (font.baseline <= font.capTop) {
    error = "the glyph of 'H' has no height";
    return false;
  }
  return true;
}

bool loadStrokeFont(const std::string& path, StrokeFont& font, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the stroke font " + path + " (install the package hershey-fonts-data)";
    return false;
  }
  std::ostringstream content;
  content << in.rdbuf();
  std::string parseError;
  if (!parseJhf(content.str(), font, parseError)) {
    error = "damaged stroke font " + path + ": " + parseError +
            " (reinstall the package hershey-fonts-data)";
    return false;
  }
  return true;
}

// If the loader fails, the exception leaves the static uninitialised, so a later call tries the
// file again.
const StrokeFont& systemStrokeFont() {
  static const StrokeFont font = [] {
    StrokeFont loaded;
    std::string error;
    if (!loadStrokeFont(std::string(ZIRP_HERSHEY_DIR) + "/futural.jhf", loaded, error)) {
      throw ProgramExit{1, error};
    }
    return loaded;
  }();
  return font;
}

}  // namespace zirp
