// Palette PNG files without libpng, for the page.
#pragma once

#include <string>

#include "platform/render.hpp"

namespace zirp {

// The PNG file of `picture` (4-bit palette, stored deflate blocks), or empty when a colour
// number is not one of the 16.
std::string encodePalettePng(const Picture& picture);

}  // namespace zirp
