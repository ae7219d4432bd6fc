// The content table of the main menu. Names are padded to 17 characters so that the
// bar has one width; "eXit" is one shorter, so its bar ends a column early.
#include "shell/main_menu.hpp"

#include <array>
#include <string_view>

#include "platform/cp437.hpp"

namespace zirp {

namespace {

struct MainMenuItem {
  const char* name;  // UTF-8
  std::uint8_t hotKeyPos;
  const char* helpText;  // UTF-8
};

constexpr char kMainMenuTitle[] = "    MAINMENU     ";

constexpr std::array<MainMenuItem, 9> kMainMenuItems{{
    {" Alle Zusammen   ", 2, "Realtime-Simulation! Jeder ist mit jedem gekoppelt"},
    {" Linear          ", 2, "Realtime! Jeder ist nur mit seinen beiden Nachbarn gekoppelt"},
    {" Fläche          ", 2, "Realtime! Population in der Ebene"},
    {" Sequenz - alle  ", 2, "Zeigt Aktivität in der Zeit "},
    {" Ein-dim CA      ", 2, "1-dimensionaler zellulärer Automat"},
    {" Zwei-dim CA     ", 2, "2-dimensionaler zellulärer Automat "},
    {" Osci-Setup      ", 2, "Einstellungen für die Oszillatoren ändern"},
    {" StanDard Setup  ", 6, "Tieresetup auf Standard rückstellen"},
    {" eXit           ", 3, "Programm beenden"},
}};

}  // namespace

void setupMainMenu(BarMenu& menu) {
  initMenu(menu);
  menu.entries[0].name = toCp437(kMainMenuTitle);
  for (std::size_t i = 0; i < kMainMenuItems.size(); ++i) {
    MenuEntry& entry = menu.entries[i + 1];
    entry.name = toCp437(kMainMenuItems[i].name);
    entry.hotKeyPos = kMainMenuItems[i].hotKeyPos;
    entry.helpText = toCp437(kMainMenuItems[i].helpText);
  }
  menu.selected = 1;
  menu.left = 3;
  menu.top = 4;
  menu.keys.escAllowed = false;
}

bool isGraphicsCommand(std::uint8_t command) {
  return std::string_view("AEFLSZ").find(static_cast<char>(command)) != std::string_view::npos;
}

}  // namespace zirp
