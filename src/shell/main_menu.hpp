// The main menu's content: nine commands with their hot keys and help texts, and which
// of them may switch to the graphics screen.
#pragma once

#include <cstdint>

#include "textui/menu.hpp"

namespace zirp {

// initMenu plus the title, the nine items, the position (3, 4), item 1 selected and Esc
// disabled; the caller then opens it with openMenu.
void setupMainMenu(BarMenu& menu);
// The command (A, L, F, S, E, Z, O, D or X) of the entry a selection chose; the same as
// the letter selectFromMenu returned where the language keeps the letters.
char menuCommand(const BarMenu& menu);
// A, E, F, L, S and Z: commands whose screen must be saved and restored around them.
bool isGraphicsCommand(std::uint8_t command);

}  // namespace zirp
