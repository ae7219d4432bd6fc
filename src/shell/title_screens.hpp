// The screens that frame everything else: the red desktop with its caption and
// comment lines, and the title window beside the main menu.
#pragma once

#include <string>
#include <string_view>

namespace zirp {

// Text mode, the desktop, the "Kommentar:" label on row 25 and the caption on row 1.
void showCommentScreen();
// On: the title window (columns 30..75, rows 3..23) with shadow, banner and credits;
// off: that area and its shadow back to the desktop colour.
void showTitleScreen(bool on);

// "∙" before and after every letter of `title` (code page 437 bytes).
std::string titleBanner(std::string_view title);

}  // namespace zirp
