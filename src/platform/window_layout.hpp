// Where a window front end puts things in its output: the 4:3 screen, the side panel
// beside it, and a note (the paused state) where it hides none of the screen if it can.
#pragma once

#include <string>

#include "platform/frame_scaler.hpp"

namespace zirp {

struct WindowLayout {
  PixelRect screen, panel;
};

// The largest 4:3 screen that fits in an output of the given size with the panel (half its
// width) beside it, the pair centred; without the panel, panel.width is 0.
WindowLayout windowLayout(int outputWidth, int outputHeight, bool panel);

struct NoteBox {
  PixelRect box;  // in output pixels; width 0 when nothing fits
  int columns = 0, rows = 0, magnify = 1;
};

// Where `text` goes as a note (see renderNote) in an output of the given size around
// `screen`, its glyphs magnified as the panel's beside it: on one line in the black bar below a
// letterboxed screen; else wrapped in the bar left of a pillarboxed one; else, with no
// bar wide enough, over the screen's bottom edge.
NoteBox noteBox(int outputWidth, int outputHeight, PixelRect screen, const std::string& text);

// The glyph magnification beside a screen this high: the panel's glyphs are the text
// screen's at their own size up to a screen of 960 rows, then magnified.
int panelMagnify(int screenHeight);

}  // namespace zirp
