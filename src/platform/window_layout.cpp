/*
 * Works out pixel rectangles in integer arithmetic: first the largest 4:3 screen, alone or with a
 * panel, centred in the output, then a text note around that screen. The note takes its glyph size
 * from the screen's height, so the screen must be laid out first. It then tries the space below,
 * the bar on the left and finally the screen's own bottom edge, taking the first that fits.
 */
#include "platform/window_layout.hpp"

#include <algorithm>

#include "platform/cp437.hpp"
#include "platform/panel_render.hpp"

namespace zirp {

namespace {

constexpr int kPanelGlyphRows = 960;

// Counts characters after conversion to CP437, where each takes one byte and so one column. Only a
// space ends a word.
int longestWord(const std::string& text) {
  const std::string cp437 = toCp437(text);
  int longest = 0, run = 0;
  for (char c : cp437) {
    run = c == ' ' ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

}  // namespace

WindowLayout windowLayout(int outputWidth, int outputHeight, bool panel) {
  // Width of the pair over the screen's height, in sixths: 8 (4:3) or 12 with the panel.
  const int sixths = panel ? 12 : 8;
  int h = outputHeight;
  // Too narrow an output limits the height: 1920 x 1080 with the panel has 11520 < 12960, so h
  // becomes 960, w 1280 and the panel 640.
  if (outputWidth * 6 < h * sixths) h = outputWidth * 6 / sixths;
  const int w = h * 4 / 3, total = h * sixths / 6;
  WindowLayout layout;
  layout.screen = PixelRect{(outputWidth - total) / 2, (outputHeight - h) / 2, w, h};
  layout.panel = PixelRect{layout.screen.x + w, layout.screen.y, panel ? total - w : 0, h};
  return layout;
}

int panelMagnify(int screenHeight) {
  // Adding half the divisor rounds to the nearest factor: 1439 rows still give 1, 1440 give 2.
  return std::max(1, (screenHeight + kPanelGlyphRows / 2) / kPanelGlyphRows);
}

NoteBox noteBox(int outputWidth, int outputHeight, PixelRect screen, const std::string& text) {
  NoteBox note;
  note.magnify = panelMagnify(screen.height);
  const int glyphWidth = kGlyphWidth * note.magnify, glyphHeight = kGlyphHeight * note.magnify;
  const int line = noteColumns(text);
  const int below = outputHeight - (screen.y + screen.height);
  const auto place = [&](int columns, int x, int y) {
    note.columns = columns;
    note.rows = noteRows(text, columns);
    note.box = PixelRect{x, y, columns * glyphWidth, note.rows * glyphHeight};
  };
  if (below >= glyphHeight && line * glyphWidth <= outputWidth) {
    const int width = line * glyphWidth;
    place(line, std::clamp(screen.x + (screen.width - width) / 2, 0, outputWidth - width),
          screen.y + screen.height + (below - glyphHeight) / 2);
    return note;
  }
  // A bar at least as wide as the note's longest word and its blank columns, and high
  // enough for it wrapped.
  const int barColumns = std::min(screen.x / glyphWidth, line);
  if (barColumns >= longestWord(text) + 2 &&
      noteRows(text, barColumns) * glyphHeight <= screen.height) {
    place(barColumns, (screen.x - barColumns * glyphWidth) / 2, screen.y + glyphHeight);
    // The blank glyph row above the note is given up when the bar is too short for both.
    if (note.rows * glyphHeight + glyphHeight > screen.height) note.box.y = screen.y;
    return note;
  }
  const int columns = std::min(line, outputWidth / glyphWidth);
  if (columns < 1) return NoteBox{};
  place(columns, std::max(0, screen.x + (screen.width - columns * glyphWidth) / 2), 0);
  // The height is known only once place() has wrapped the text, so the bottom alignment comes
  // after it.
  note.box.y = std::max(0, screen.y + screen.height - note.box.height);
  return note;
}

}  // namespace zirp
