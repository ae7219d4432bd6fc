// The program's outermost loop: start-up screens, the main menu, the dispatch of the
// command letters, and shut-down. Graphics commands are bracketed by a save and restore
// of the text screen, because the graphics screen destroys it.
#include <cstdint>

#include "dialogs/oscillator_setup.hpp"
#include "grid/grid_view.hpp"
#include "model/settings.hpp"
#include "platform/machine.hpp"
#include "platform/text_console.hpp"
#include "realtime/realtime.hpp"
#include "shell/main_menu.hpp"
#include "shell/save_file.hpp"
#include "shell/shell.hpp"
#include "shell/title_screens.hpp"
#include "textui/menu.hpp"
#include "timecourse/sequence_view.hpp"

namespace zirp {

namespace {

constexpr char kSaveFileName[] = "SCHIRM.TMP";

// The oscillator dialog (columns 30 to 78 and rows 5 to 18, its shadow up to column 80 and
// on row 19) reaches past the title window that is drawn over it afterwards (columns 30 to
// 75 and its shadow on column 76): these are the cells the title window leaves behind.
constexpr int kBesideTitleLeft = 77, kBesideTitleRight = 80;
constexpr int kOscillatorDialogTop = 5, kOscillatorDialogShadowBottom = 19;

// Runs the oscillator dialog and puts the cells beside the title window back as they were
// before it opened, so that no frame or shadow of the dialog stays on the desktop.
void runOscillatorSetup() {
  const auto before = textConsole().memory;
  oscillatorSetup();  // confirmed or not, the shell goes on the same way
  auto& memory = textConsole().memory;
  for (int row = kOscillatorDialogTop; row <= kOscillatorDialogShadowBottom; ++row) {
    for (int column = kBesideTitleLeft; column <= kBesideTitleRight; ++column) {
      const int cell = 2 * ((row - 1) * kTextColumns + column - 1);
      memory[cell] = before[cell];
      memory[cell + 1] = before[cell + 1];
    }
  }
}

void runCommand(std::uint8_t command) {
  switch (command) {
    case 'A':
      menuAllTogether();
      break;
    case 'L':
      menuLine();
      break;
    case 'F':
      menuPlane();
      break;
    case 'S':
      runSequenceView(0);
      break;
    case 'E':
      runSequenceView(1);
      break;
    case 'Z':
      menuGrid();
      break;
    case 'O':
      runOscillatorSetup();
      break;
    case 'D':
      resetOscillatorDefaults();
      break;
    default:  // 'X' and nothing else reaches here
      break;
  }
}

}  // namespace

void runShell() {
  showCommentScreen();
  showTitleScreen(true);
  BarMenu mainMenu;
  setupMainMenu(mainMenu);
  openMenu(mainMenu);

  std::uint8_t menuChoice;
  do {
    setActivity(Activity::Menu, 0);
    selectFromMenu(mainMenu);
    menuChoice = static_cast<std::uint8_t>(menuCommand(mainMenu));
    setActivity(Activity::Menu, static_cast<char>(menuChoice));
    showTitleScreen(false);
    const bool graphics = isGraphicsCommand(menuChoice);
    if (graphics) saveTextScreen(kSaveFileName);
    runCommand(menuChoice);
    if (graphics) {
      closeGraphics();
      restoreTextScreen(kSaveFileName);
    }
    showTitleScreen(true);
    redrawMenu(mainMenu);
  } while (menuChoice != 'X');

  textMode();
  setTextBackground(0);
  setTextColour(7);
  clearWindow();
}

}  // namespace zirp
