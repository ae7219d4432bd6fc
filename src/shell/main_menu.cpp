// The content of the main menu, from the language file. Names are padded to 17
// characters so that the bar has one width; "eXit" is one shorter, so its bar ends a
// column early.
#include "shell/main_menu.hpp"

#include <array>
#include <string_view>

#include "platform/cp437.hpp"
#include "platform/language.hpp"

namespace zirp {

namespace {

// The commands in the order of the menu's entries; each entry's name, hot letter and help
// line come from the language ("menu.A.name" …). In German every hot letter is its
// command's letter; another language may choose other letters.
constexpr std::string_view kCommands = "ALFSEZODX";

}  // namespace

void setupMainMenu(BarMenu& menu) {
  initMenu(menu);
  menu.entries[0].name = toCp437(uiText("menu.title"));
  for (std::size_t i = 0; i < kCommands.size(); ++i) {
    const std::string prefix = std::string("menu.") + kCommands[i];
    MenuEntry& entry = menu.entries[i + 1];
    entry.name = toCp437(uiText(prefix + ".name"));
    entry.hotKeyPos = static_cast<std::uint8_t>(uiNumber(prefix + ".hot"));
    entry.helpText = toCp437(uiText(prefix + ".help"));
  }
  menu.selected = 1;
  menu.left = 3;
  menu.top = 4;
  menu.keys.escAllowed = false;
}

char menuCommand(const BarMenu& menu) {
  return kCommands[static_cast<std::size_t>(menu.selected) - 1];
}

bool isGraphicsCommand(std::uint8_t command) {
  return std::string_view("AEFLSZ").find(static_cast<char>(command)) != std::string_view::npos;
}

}  // namespace zirp
