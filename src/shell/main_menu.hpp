// The main menu's content: nine commands with their hot keys and help texts, and which
// of them may switch to the graphics screen.
#pragma once

#include <cstdint>

#include "textui/menu.hpp"

namespace zirp {

// initMenu plus the title, the nine items, the position (3, 4), item 1 selected and Esc
// disabled; the caller then opens it with openMenu.
void setupMainMenu(BarMenu& menu);
// A, E, F, L, S and Z: commands whose screen must be saved and restored around them.
bool isGraphicsCommand(std::uint8_t command);

}  // namespace zirp
