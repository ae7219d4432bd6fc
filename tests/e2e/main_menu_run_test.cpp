// The real program, headless, moved through the main menu with arrow keys and ended
// with "eXit": the screen just before the end is the start screen with the bar on
// "eXit", the same golden the in-process shell test compares.
#include <gtest/gtest.h>

#include "run_program.hpp"
#include "textui/screen_golden.hpp"

namespace zirp::e2e {
namespace {

TEST(MainMenuRun, MovesThroughTheMenuAndEndsWithExit) {
  const std::string dir = scratchDir("main_menu_run");
  // 1 -> 4 -> 3 -> 9: both directions, and the bar passes every item.
  const RunResult result =
      runExecutable(ZIRP_BINARY,
                    {"--headless", "--seed", "1", "--keys",
                     "<Down><Down><Down><Up><Down><Down><Down><Down><Down><Down>"
                     "<text before_end.txt><attr before_end.attr>X"},
                    RunOptions{dir, false, {}, {}}, dir + "/run");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(readFile(dir + "/before_end.txt"), readTextFile(goldenPath("menu_bar_on_exit.txt")));
  EXPECT_EQ(readFile(dir + "/before_end.attr"), readTextFile(goldenPath("menu_bar_on_exit.attr")));
}

TEST(MainMenuRun, StartScreenOfTheProgramIsTheGoldenOne) {
  const std::string dir = scratchDir("main_menu_start");
  const RunResult result =
      runExecutable(ZIRP_BINARY, {"--headless", "--keys", "<text start.txt><attr start.attr>x"},
                    RunOptions{dir, false, {}, {}}, dir + "/run");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(readFile(dir + "/start.txt"), readTextFile(goldenPath("start_screen.txt")));
  EXPECT_EQ(readFile(dir + "/start.attr"), readTextFile(goldenPath("start_screen.attr")));
}

}  // namespace
}  // namespace zirp::e2e
