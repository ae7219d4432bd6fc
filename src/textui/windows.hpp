// Framed and shadowed text windows, centred text, and the switch to the graphics screen.
#pragma once

#include <string_view>

namespace zirp {

constexpr int kDesktopColour = 4;

// Double-line frame in columns 2..W-1 of the current window, in `colour` on the
// current background.
void drawFrame(int colour);
// `text` (code page 437) centred on `row` of the current window, in the current colours.
void centreText(std::string_view text, int row);
// On: the shadow of the current window on the desktop; off: clears the window and the
// cells its shadow would cover. No shadow when the widened window does not fit.
void shadowWindow(int desktopColour, bool on);
// Makes the rectangle (screen coordinates) current and draws it shadowed, cleared, framed.
void openFormWindow(int left, int top, int right, int bottom, int background, int frameColour,
                    int desktopColour);
// Opens the graphics screen.
void startGraphics();

}  // namespace zirp
