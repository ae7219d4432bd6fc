// The commands A, L and F through the real program: the dialog confirmed, a few
// seconds of virtual time, a picture of the run, Esc, and the text screen as it was.
#include <gtest/gtest.h>

#include <string>

#include "png_reader.hpp"
#include "run_program.hpp"

namespace zirp::e2e {
namespace {

struct CommandCase {
  const char* name;
  const char* letter;
  const char* dialogKeys;
  int frameLeft, frameTop, frameRight, frameBottom;  // the population area
  // Centre of one individual known from its layout, or -1 for the scattered layout.
  int individualX, individualY;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << c.name;
}

class RealtimeCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(RealtimeCommand, RunsShowsTheChorusAndRestoresTheTextScreen) {
  const CommandCase& c = GetParam();
  const std::string dir = scratchDir(std::string("realtime_") + c.name);
  const std::string run = dir + "/run";
  const RunResult result = runProgram(
      {"--headless", "--seed", "3", "--keys",
       // A cancelled first choice leaves the menu bar on the command, as a run does.
       std::string(c.letter) + "<Esc><text before.txt><shot before.png>" + c.letter + c.dialogKeys +
           "<wait 3050><shot run.png><Esc><text after.txt><shot after.png>X"},
      RunOptions{run, false, {}, {}});
  ASSERT_EQ(result.exitCode, 0) << result.err;

  const auto picture = testing::readPng(run + "/run.png");
  ASSERT_TRUE(picture.ok);
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 480);
  auto at = [&](int x, int y) { return static_cast<int>(picture.indices[y * 640 + x]); };

  const int midY = (c.frameTop + c.frameBottom) / 2;
  EXPECT_EQ(at(c.frameLeft - 3, midY), 11);
  EXPECT_EQ(at(c.frameLeft - 2, midY), 0);
  EXPECT_EQ(at(c.frameLeft - 1, midY), 11);
  EXPECT_EQ(at(c.frameRight + 3, midY), 11);
  EXPECT_EQ(at(10, 10), 11);    // scatter box
  EXPECT_EQ(at(610, 10), 11);   // histogram box
  EXPECT_EQ(at(515, 110), 14);  // the bars' common baseline
  EXPECT_EQ(at(10, 390), 11);   // elapsed-time box, blue inside
  EXPECT_EQ(at(12, 392), 1);

  int rings = 0, discs = 0;
  for (int y = c.frameTop; y <= c.frameBottom; ++y) {
    for (int x = c.frameLeft; x <= c.frameRight; ++x) {
      rings += at(x, y) == 12;
      discs += at(x, y) == 8 || at(x, y) == 14;
    }
  }
  EXPECT_GT(rings, 16 * 20);
  EXPECT_GT(discs, 16 * 40);
  if (c.individualX >= 0) {
    const int centre = at(c.individualX, c.individualY);
    EXPECT_TRUE(centre == 8 || centre == 14) << centre;
    EXPECT_EQ(at(c.individualX + 5, c.individualY), 12);
  }

  EXPECT_EQ(readFile(run + "/after.txt"), readFile(run + "/before.txt"));
  const auto before = testing::readPng(run + "/before.png");
  const auto after = testing::readPng(run + "/after.png");
  ASSERT_TRUE(before.ok && after.ok);
  EXPECT_TRUE(before.indices == after.indices);
}

INSTANTIATE_TEST_SUITE_P(
    EachCommand, RealtimeCommand,
    ::testing::Values(
        // Line: 16 individuals 35 pixels apart; the first at (10 + 35, 200 + 25).
        CommandCase{"Line", "L", "<Enter>", 10, 200, 610, 250, 45, 225},
        CommandCase{"AllTogether", "A", "<Enter>", 170, 50, 450, 290, -1, -1},
        // Plane, eight neighbours: 16 on a 4 x 4 grid 44 pixels apart.
        CommandCase{"Plane", "F", "<Up><Space><Enter>", 200, 50, 420, 270, 244, 94}),
    [](const ::testing::TestParamInfo<CommandCase>& command) {
      return std::string(command.param.name);
    });

}  // namespace
}  // namespace zirp::e2e
