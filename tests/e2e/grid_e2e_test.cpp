// The command Z through the real program: the form confirmed, steps in virtual time, a
// picture of the run, Esc, and the text screen as it was; also with so little free
// memory that the form's bound is below the default size.
#include <gtest/gtest.h>

#include <string>

#include "png_reader.hpp"
#include "run_program.hpp"

namespace zirp::e2e {
namespace {

struct GridCase {
  const char* name;
  const char* freeMemory;  // nullptr: the machine's own figure
  const char* dialogKeys;
  int columns, rows, cellSize;
};

class GridCommand : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridCommand, RunsShowsTheGridAndRestoresTheTextScreen) {
  const GridCase& c = GetParam();
  const std::string dir = scratchDir(std::string("grid_") + c.name);
  const std::string run = dir + "/run";
  std::vector<std::string> args{"--headless", "--seed", "4", "--keys",
                                std::string("Z<Esc><text before.txt>Z") + c.dialogKeys +
                                    "<wait 300><shot run.png><Esc><text after.txt>X"};
  if (c.freeMemory != nullptr) {
    args.push_back("--free-memory");
    args.push_back(c.freeMemory);
  }
  const RunResult result = runProgram(args, RunOptions{run, false, {}, {}});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");

  const auto picture = testing::readPng(run + "/run.png");
  ASSERT_TRUE(picture.ok);
  ASSERT_EQ(picture.width, 640);
  auto at = [&](int x, int y) { return static_cast<int>(picture.indices[y * 640 + x]); };
  const int top = (479 - c.rows * c.cellSize) / 2;
  const int right = 160 + c.columns * c.cellSize;
  const int midY = top + c.rows * c.cellSize / 2;
  EXPECT_EQ(at(157, midY), 11);
  EXPECT_EQ(at(158, midY), 0);
  EXPECT_EQ(at(159, midY), 11);
  EXPECT_EQ(at(right + 3, midY), 11);
  EXPECT_EQ(at(right + 4, midY), 0);
  EXPECT_EQ(at(10, 390), 11);  // time box, blue inside
  EXPECT_EQ(at(108, 392), 1);
  EXPECT_EQ(at(10, 111), 14);  // phase legend
  int black = 0;
  for (int y = top; y < top + c.rows * c.cellSize; ++y) {
    for (int x = 160; x < right; ++x) black += at(x, y) == 0;
  }
  EXPECT_EQ(black, 0);  // every cell painted in its phase colour

  EXPECT_EQ(readFile(run + "/after.txt"), readFile(run + "/before.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, GridCommand,
    ::testing::Values(GridCase{"Default", nullptr, "<Enter>", 50, 50, 6},
                      // 100,000 bytes: round(sqrt(30,000 div 35)) = 29; 50 is refused.
                      GridCase{"SmallMemory", "100000", "<Enter>20<Down>12<Enter>", 20, 12, 6}),
    [](const ::testing::TestParamInfo<GridCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace zirp::e2e
