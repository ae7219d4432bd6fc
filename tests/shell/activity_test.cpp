// What the program tells the front ends about itself while it runs: the screen kind and
// command the menu, the forms and the views set, and the live synchrony a view feeds.
// Each case runs the whole program headless until its key script ends.
#include "platform/activity.hpp"

#include <gtest/gtest.h>

#include <string>

#include "model/settings.hpp"
#include "panel/live_synchrony.hpp"
#include "panel/panel.hpp"
#include "shell/shell.hpp"
#include "shell/shell_fixture.hpp"

namespace zirp {
namespace {

class ActivityTest : public ScratchDirTest {
 protected:
  ActivityTest() : ScratchDirTest("activity") {}
  void SetUp() override {
    ScratchDirTest::SetUp();
    simSettings() = SimSettings{};
    liveSynchrony() = LiveSynchrony{};
    liveSynchrony().enabled = true;
  }
  void TearDown() override {
    liveSynchrony() = LiveSynchrony{};
    simSettings() = SimSettings{};
    ScratchDirTest::TearDown();
  }
  void runUntilKeysEnd(const std::string& keys) {
    typeKeys(keys);
    try {
      runShell();
      FAIL() << "the program ended";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.code, 3);
    }
  }
};

TEST_F(ActivityTest, WhereTheKeysLeaveTheProgram) {
  const struct {
    const char* keys;
    Activity activity;
    char command;
    bool readout;
  } cases[] = {
      {"", Activity::Menu, 0, false},
      {"A<Esc>", Activity::Menu, 0, false},  // a cancelled dialog is back in the menu
      {"O<Down>", Activity::Dialog, 'O', false},
      {"A<Enter><wait 20000>", Activity::View, 'A', true},
      {"F<Enter><wait 20000>", Activity::View, 'F', true},
      {"E<Enter><wait 200>", Activity::View, 'E', true},
      // The first page (6,809 columns, a key test each) fills and waits for its key.
      {"S<Enter><wait 8000>", Activity::PageFull, 'S', true},
      {"Z<Enter><wait 1000>", Activity::View, 'Z', true},
      // Back in the menu; the run's last readout stays until the next run starts.
      {"A<Enter><wait 20000><Esc>", Activity::Menu, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    resetMachine(&frontend);
    liveSynchrony().samples.clear();
    runUntilKeysEnd(c.keys);
    EXPECT_EQ(activity().activity, c.activity);
    EXPECT_EQ(activity().command, c.command);
    EXPECT_EQ(!liveSynchrony().samples.empty(), c.readout);
  }
}

TEST_F(ActivityTest, FormTellsTheFieldItsRangeAndARefusal) {
  // The chirp duration, 1 to 1000: 1001 is refused and the field is edited again.
  runUntilKeysEnd("O1001<Enter>");
  EXPECT_EQ(activity().activity, Activity::Dialog);
  EXPECT_EQ(activity().fieldKind, 0);
  EXPECT_EQ(activity().intMin, 1);
  EXPECT_EQ(activity().intMax, 1000);
  EXPECT_TRUE(activity().refused);
  const PanelContent content = currentPanelContent(true);
  EXPECT_EQ(content.screenTitle, "Osci-Setup");
  EXPECT_EQ(content.hint, "Abgelehnt (Piepton): erlaubt sind 1 bis 1000");
  EXPECT_EQ(content.sections[1].lines[0].text, "Dauer des Chirps [1..1000 ms]");

  resetMachine(&frontend);
  runUntilKeysEnd("O1001<Enter>500<Down>");  // a valid value clears the refusal
  EXPECT_FALSE(activity().refused);
  EXPECT_EQ(activity().fieldKind, 1);  // the jump phase
}

// The readout of a chorus that starts in step: R1 and R2 near 1 at once.
TEST_F(ActivityTest, ReadoutOfASynchronousStart) {
  simSettings().synchronousStart = true;
  runUntilKeysEnd("A<Enter><wait 6000>");
  const PanelReadout r = currentPanelContent(false).readout;
  ASSERT_TRUE(r.known);
  EXPECT_GT(r.r1, 0.9);
  EXPECT_GT(r.r2, 0.7);
  EXPECT_GT(r.spanSeconds, 1.0);
}

// Without a front end that shows it, a run keeps nothing.
TEST_F(ActivityTest, NothingKeptUnlessShown) {
  liveSynchrony().enabled = false;
  runUntilKeysEnd("A<Enter><wait 6000>");
  EXPECT_TRUE(liveSynchrony().samples.empty());
}

}  // namespace
}  // namespace zirp
