// The window front end: an SDL2 window that shows the text screen or the canvas, turns
// keyboard events into key bytes and plays the speaker's tone. Only this folder includes
// SDL; callers see the plain Frontend seam and these options.
#pragma once

#include <memory>
#include <string>

#include "platform/frontend.hpp"

namespace zirp {

struct SdlOptions {
  int scale = 0;  // initial window size 640*scale x 480*scale; 0 = automatic (2 if it fits)
  bool fullscreen = false;
  bool verbose = false;  // report on standard error what audio the window tried
  bool panel = false;    // open with the side panel beside the screen (F1 toggles it)
};

// Opens the window; audio is opened when the first sound is needed. Returns nullptr and sets
// `error` to a one-line message mentioning --headless when no display can be opened.
// Also returns nullptr, with the font loader's message naming the package, when the
// glyphs cannot be read. The caller owns the front end and must destroy it before the
// process ends.
std::unique_ptr<Frontend> createSdlFrontend(const SdlOptions& options, std::string& error);

}  // namespace zirp
