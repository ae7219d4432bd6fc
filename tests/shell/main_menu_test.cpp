// The start screen and the main loop, run in-process on the headless machine: golden
// screens, the main menu's key quirks, and what one pass of the loop leaves behind.
#include "shell/main_menu.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "model/settings.hpp"
#include "platform/render.hpp"
#include "platform/text_console.hpp"
#include "shell/shell.hpp"
#include "shell/shell_fixture.hpp"
#include "shell/title_screens.hpp"
#include "textui/menu.hpp"
#include "textui/screen_golden.hpp"
#include "textui/windows.hpp"

namespace zirp {
namespace {

namespace fs = std::filesystem;

// Each case runs in its own empty current directory, because the loop writes its save
// file there.
class ShellTest : public ScratchDirTest {
 protected:
  ShellTest() : ScratchDirTest("main_menu") {}
  void SetUp() override {
    ScratchDirTest::SetUp();
    simSettings() = SimSettings{};
  }
  void TearDown() override {
    simSettings() = SimSettings{};
    ScratchDirTest::TearDown();
  }

  // Runs the shell on the typed keys; returns the exit code when the keys ran out, or -1
  // when the shell returned after "eXit".
  int runShellOn(const std::string& keys) {
    typeKeys(keys);
    try {
      runShell();
      return -1;
    } catch (const ProgramExit& exit) {
      return exit.code;
    }
  }

  static TextConsole consoleFromFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    TextConsole console;
    EXPECT_EQ(bytes.size(), console.memory.size()) << name;
    std::copy_n(bytes.begin(), std::min(bytes.size(), console.memory.size()),
                console.memory.begin());
    return console;
  }
};

// The start screen: desktop red; row 1 light grey with the 46-character caption in columns
// 18 to 63; row 25 cyan with "Kommentar:" in columns 1 to 10 and the help line from
// column 12; the main menu window spans columns 3 to 25 and rows 4 to 16 with its shadow
// on column 26 and row 17; its title is on row 5 and its items on rows 7 to 15, starting
// in screen column 6; the title window spans columns 30 to 75 and rows 3 to 23 and casts
// its shadow on column 76 and row 24.
TEST_F(ShellTest, StartScreen) {
  EXPECT_EQ(runShellOn(""), 3);  // the menu waits for its first key
  expectScreenMatchesGolden("start_screen");

  EXPECT_EQ(cellChar(4, 4), 201);        // menu frame, window column 2
  EXPECT_EQ(cellChar(24, 16), 188);      // menu frame, window column W - 1
  EXPECT_EQ(cellChar(26, 4), 220);       // menu shadow
  EXPECT_EQ(cellChar(7, 7), 'A');        // item 1's hot key, name from column 6
  EXPECT_EQ(cellAttribute(7, 7), 0x0C);  // the bar, active
  EXPECT_EQ(cellChar(8, 15), 'X');
  EXPECT_EQ(cellChar(76, 3), 220);  // title window shadow
  EXPECT_EQ(cellChar(76, 24), 223);
  EXPECT_EQ(cellChar(77, 24), ' ');
  EXPECT_EQ(cellChar(17, 1), ' ');
  EXPECT_NE(cellChar(18, 1), ' ');
  EXPECT_NE(cellChar(63, 1), ' ');
  EXPECT_EQ(cellChar(64, 1), ' ');
}

// Up from item 1 wraps the bar to the last item, "eXit" on row 15; the help line reads
// "Programm beenden". This is also the screen the end-to-end run shows before its end.
TEST_F(ShellTest, UpFromItemOneMovesTheBarToTheLastItem) {
  EXPECT_EQ(runShellOn("<Up>"), 3);
  expectScreenMatchesGolden("menu_bar_on_exit");
  EXPECT_EQ(cellAttribute(8, 15), 0x0C);  // hot key of the bar, active
  EXPECT_EQ(cellAttribute(7, 7), 0x74);   // item 1 no longer highlighted
}

// After a choice the menu stays in its inactive colours and the title window is gone:
// that is the screen the save file holds for a graphics command. The chosen item shows
// white on black with a light grey hot key, the others white on light grey with dark
// grey hot keys, the title in dark grey; the help line shows the chosen item's help.
TEST_F(ShellTest, SavedScreenHoldsTheInactiveMenuWithoutTitleWindow) {
  // "Linear", its dialog cancelled, then the bar back on item 1.
  EXPECT_EQ(runShellOn("<Down><Enter><Esc><Up>"), 3);
  const TextConsole saved = consoleFromFile("SCHIRM.TMP");
  expectMatchesGoldenFile("main_menu_after_choice.txt", textDump(saved));
  expectMatchesGoldenFile("main_menu_after_choice.attr", attributeDump(saved));
  const auto attribute = [&](int column, int row) {
    return saved.memory[2 * ((row - 1) * kTextColumns + column - 1) + 1];
  };
  EXPECT_EQ(attribute(7, 8), 0x07);  // bar hot key, inactive
  EXPECT_EQ(attribute(8, 8), 0x0F);
  EXPECT_EQ(attribute(7, 7), 0x78);  // other hot key, inactive
  EXPECT_EQ(attribute(8, 7), 0x7F);
  EXPECT_EQ(attribute(50, 10), 0x40);  // title window cleared to the desktop
  EXPECT_EQ(attribute(77, 24), 0x40);

  // The restore, the new title window and the active menu give the start screen back;
  // only blank cells the title's clearing touched keep another text colour.
  expectScreenShowsGolden("start_screen");
}

struct MenuKeyCase {
  const char* keys;
  std::uint8_t command;
};

TEST_F(ShellTest, MainMenuKeys) {
  const MenuKeyCase cases[] = {
      {"a", 'A'},
      {"A", 'A'},
      {"z", 'Z'},
      {"<Enter>", 'A'},
      {"<Down><Enter>", 'L'},
      {"<Up><Enter>", 'X'},
      {"<Up><Down><Enter>", 'A'},   // Down on the last item wraps to item 1
      {"<Esc><Esc>1<Enter>", 'A'},  // Esc and its digit are disabled here
      {"3", 'A'},                   // the digits are the menu's command characters
      {"44<Enter>", 'F'},
      {"2<Enter>", 'X'},
      {"<End>", 'O'},                                            // scan code 79 is the letter O
      {"<Del>", 'S'},                                            // 83 is S
      {"<F10>", 'D'},                                            // 68 is D
      {"<F7>", 'A'},                                             // 65 is A
      {"<F1><Home><PgDn><Ins><Left><Right><F11>q?<Tab>x", 'X'},  // no letter of an item
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    resetMachine(&frontend);
    BarMenu menu;
    setupMainMenu(menu);
    openMenu(menu);
    typeKeys(c.keys);
    EXPECT_EQ(selectFromMenu(menu), c.command);
    EXPECT_EQ(menu.hotKeys[menu.selected - 1], static_cast<char>(c.command));
    EXPECT_EQ(beepCount(), 0);
  }
}

TEST_F(ShellTest, MainMenuLayout) {
  BarMenu menu;
  setupMainMenu(menu);
  openMenu(menu);
  EXPECT_EQ(menu.itemCount, 9);
  EXPECT_EQ(menu.right, 25);
  EXPECT_EQ(menu.bottom, 16);
  EXPECT_EQ(menu.hotKeys, "ALFSEZODX");
  for (const std::uint8_t c : {'A', 'E', 'F', 'L', 'S', 'Z'}) EXPECT_TRUE(isGraphicsCommand(c));
  for (const std::uint8_t c : {'O', 'D', 'X'}) EXPECT_FALSE(isGraphicsCommand(c));
}

// "StanDard Setup" changes no text on the screen, only the settings.
TEST_F(ShellTest, StandardSetupResetsSettingsAndRedrawsTheSameScreen) {
  simSettings().chirpDuration = 999;
  simSettings().jumpPhase = 0.5;
  EXPECT_EQ(runShellOn("D<Up><Up><Up><Up><Up><Up><Up>"), 3);
  EXPECT_EQ(simSettings().chirpDuration, SimSettings{}.chirpDuration);
  EXPECT_EQ(simSettings().jumpPhase, SimSettings{}.jumpPhase);
  expectScreenShowsGolden("start_screen");
  EXPECT_FALSE(fs::exists("SCHIRM.TMP"));  // not a graphics command
}

// After "Osci-Setup", confirmed or cancelled, nothing of the dialog stays beside the
// title window: columns 77 to 80 of its rows are the red desktop again, and with the bar
// moved back to item 1 the screen is the start screen.
TEST_F(ShellTest, OscillatorSetupLeavesNothingBesideTheTitleWindow) {
  const struct {
    const char* name;
    const char* keys;
    int chirpDuration;
  } cases[] = {
      {"after_osci_setup_confirmed", "O300<Down><Enter>", 300},
      {"after_osci_setup_cancelled", "O300<Down><Esc>", 250},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    simSettings() = SimSettings{};
    resetMachine(&frontend);
    EXPECT_EQ(runShellOn(c.keys), 3);
    EXPECT_EQ(simSettings().chirpDuration, c.chirpDuration);
    expectScreenMatchesGolden(c.name);
    for (int row = 5; row <= 19; ++row) {
      for (int column = 77; column <= 80; ++column) {
        EXPECT_EQ(cellChar(column, row), ' ') << column << "," << row;
        EXPECT_EQ(cellBackground(column, row), kDesktopColour) << column << "," << row;
      }
    }

    simSettings() = SimSettings{};
    resetMachine(&frontend);
    EXPECT_EQ(runShellOn(std::string(c.keys) + "<Up><Up><Up><Up><Up><Up>"), 3);
    expectScreenShowsGolden("start_screen");
  }
}

TEST_F(ShellTest, ExitClearsTheScreenAndReturns) {
  EXPECT_EQ(runShellOn("<Down>x"), -1);
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kTextColumns; ++column) {
      ASSERT_EQ(cellChar(column, row), ' ') << column << "," << row;
      ASSERT_EQ(cellAttribute(column, row), 0x07) << column << "," << row;
    }
  }
  EXPECT_FALSE(machine().graphicsOpen);
}

}  // namespace
}  // namespace zirp
