// The text screens in each language against their goldens (tests/golden/LANG/NAME):
// the start screen with the menu and the title, and every setup form as it opens. The
// German files beside the English show that the texts moved into files unchanged.
#include <gtest/gtest.h>

#include <string>

#include "model/settings.hpp"
#include "platform/language.hpp"
#include "shell/shell.hpp"
#include "shell/shell_fixture.hpp"
#include "textui/screen_golden.hpp"

namespace zirp {
namespace {

class LanguageScreensTest : public ScratchDirTest {
 protected:
  LanguageScreensTest() : ScratchDirTest("language_screens") {}
  void SetUp() override {
    ScratchDirTest::SetUp();
    simSettings() = SimSettings{};
  }
  void TearDown() override {
    selectLanguage("de");
    simSettings() = SimSettings{};
    ScratchDirTest::TearDown();
  }
};

TEST_F(LanguageScreensTest, StartScreenAndEveryFormAsTheyOpen) {
  const struct {
    const char* language;
    const char* name;
    const char* keys;  // up to the screen; the script ends there
  } cases[] = {
      {"de", "start", ""},
      {"de", "form_all_together", "A"},
      {"de", "form_line", "L"},
      {"de", "form_plane", "F"},
      {"de", "form_sequence", "S"},
      {"de", "form_ca1", "E"},
      {"de", "form_grid", "Z"},
      {"de", "form_osci", "O"},
      {"en", "start", ""},
      {"en", "form_all_together", "A"},
      {"en", "form_line", "L"},
      {"en", "form_plane", "P"},
      {"en", "form_sequence", "S"},
      {"en", "form_ca1", "E"},
      {"en", "form_grid", "T"},
      {"en", "form_osci", "O"},
      // A choice after Space, and the menu's bar moved by a hot letter and back.
      {"en", "form_grid_choices", "T<Down><Down><Space><Up><Up><Up><Space>"},
      {"en", "menu_after_plane", "P<Esc>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.name);
    resetMachine(&frontend);
    simSettings() = SimSettings{};
    ASSERT_TRUE(selectLanguage(c.language));
    typeKeys(c.keys);
    // The grid's bound depends on the free memory the platform reports.
    machine().freeMemoryOverride = 3'300'000;
    try {
      runShell();
      FAIL() << "the program ended";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.code, 3);
    }
    expectScreenMatchesGolden(std::string(c.language) + "/" + c.name);
  }
}

// The German start screen is the one the older golden holds.
TEST_F(LanguageScreensTest, GermanStartScreenIsTheClassicGolden) {
  typeKeys("");
  try {
    runShell();
  } catch (const ProgramExit&) {
  }
  EXPECT_EQ(readTextFile(goldenPath("de/start.txt")), readTextFile(goldenPath("start_screen.txt")));
  EXPECT_EQ(readTextFile(goldenPath("de/start.attr")),
            readTextFile(goldenPath("start_screen.attr")));
}

}  // namespace
}  // namespace zirp
