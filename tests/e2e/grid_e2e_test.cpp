// The command Z through the real program: the form confirmed, steps in virtual time, a
// picture of the run, Esc, and the text screen as it was; also with so little free
// memory that the form's bound is below the default size.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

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

namespace zirp::e2e {
namespace {

RunResult runCa2(const std::string& name, const std::vector<std::string>& extra) {
  std::vector<std::string> args{"--mode", "ca2", "--seed", "9"};
  args.insert(args.end(), extra.begin(), extra.end());
  return runExecutable(ZIRP_BATCH_BINARY, args, RunOptions{}, scratchDir("grid_batch_" + name));
}

TEST(GridBatch, SameSeedSameRowsInTheOrderOfTheVisit) {
  const std::vector<std::string> settings{"--steps",     "400",   "--set",
                                          "gridRows=20", "--set", "gridColumns=30"};
  const RunResult first = runCa2("first", settings);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.err, "");
  const RunResult second = runCa2("second", settings);
  EXPECT_EQ(second.out, first.out);
  ASSERT_EQ(first.out.rfind("time_ms,row,column,onset_ms\n", 0), 0u);
  std::istringstream rows(first.out.substr(first.out.find('\n') + 1));
  std::string line;
  long lastTime = -1, lastPlace = -1, count = 0;
  while (std::getline(rows, line)) {
    long time = 0, row = 0, column = 0, onset = 0;
    char c1 = 0, c2 = 0, c3 = 0;
    std::istringstream fields(line);
    ASSERT_TRUE(fields >> time >> c1 >> row >> c2 >> column >> c3 >> onset) << line;
    ASSERT_TRUE(row >= 1 && row <= 20 && column >= 1 && column <= 30) << line;
    ASSERT_EQ(time % 10, 0) << line;
    ASSERT_TRUE(onset <= time && onset > time - 20) << line;
    const long place = (row - 1) * 30 + column;
    ASSERT_TRUE(time > lastTime || (time == lastTime && place > lastPlace)) << line;
    lastTime = time;
    lastPlace = place;
    ++count;
  }
  EXPECT_GT(count, 600);  // 4 s of about 2 s periods: every cell chirps at least once
}

TEST(GridBatch, RefusesBadAndInapplicableSettingsAndOptions) {
  const std::vector<std::vector<std::string>> refused{
      {"--set", "gridRows=0"},      {"--set", "gridColumns=301"},
      {"--set", "gridTimeStep=51"}, {"--set", "cellSize=21"},
      {"--set", "gridTorus=2"},     {"--set", "individualCount=10"},
      {"--set", "singleTraces=1"},  {"--steps", "-5"},
      {"--steps", "1e3"},           {"--chirps", "10"},
  };
  int k = 0;
  for (const auto& extra : refused) {
    SCOPED_TRACE(extra[0] + " " + extra[1]);
    const RunResult r = runCa2("refused" + std::to_string(k++), extra);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
  }
  const RunResult other =
      runExecutable(ZIRP_BATCH_BINARY, {"--mode", "line", "--seed", "1", "--set", "gridRows=5"},
                    RunOptions{}, scratchDir("grid_batch_line_rows"));
  EXPECT_EQ(other.exitCode, 2);
  const RunResult steps =
      runExecutable(ZIRP_BATCH_BINARY, {"--mode", "line", "--seed", "1", "--steps", "5"},
                    RunOptions{}, scratchDir("grid_batch_line_steps"));
  EXPECT_EQ(steps.exitCode, 2);
}

// One cell stepped 50 ms at a time for 2^31 ms and more: the step times and onsets go on
// past the engine's 32-bit wrap instead of jumping back by 2^32.
TEST(GridBatch, TimesContinuePastTheClockWrap) {
  const RunResult result = runCa2("wrap", {"--steps", "43000000", "--set", "gridRows=1", "--set",
                                           "gridColumns=1", "--set", "gridTimeStep=50"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::istringstream in(result.out);
  std::string line;
  std::getline(in, line);
  long long lastTime = -1, rows = 0;
  while (std::getline(in, line)) {
    long long time = 0, onset = 0;
    int row = 0, column = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%lld,%d,%d,%lld", &time, &row, &column, &onset), 4)
        << line;
    ASSERT_GT(time, lastTime) << "row " << rows + 1 << ": " << line;
    // Near the wrap the engine's signed comparisons may start a chirp early, with its
    // onset a few periods ahead; but not 2^32 away.
    ASSERT_LT(std::llabs(onset - time), 1 << 20) << line;
    lastTime = time;
    ++rows;
  }
  EXPECT_GT(rows, 500000);
  EXPECT_GT(lastTime, 2147483647LL);
}

}  // namespace
}  // namespace zirp::e2e

namespace zirp::e2e {
namespace {

// Under a ceiling on the address space somewhere between "no room for the grid" and "room
// for everything", the grid or the view's own tables cannot be allocated: either way the
// run beeps, names the size on one line and goes back to the menu; it never ends with an
// internal error. Limits at which the program cannot even be loaded say nothing.
TEST(GridMemory, ARunThatCannotAllocateGoesBackToTheMenu) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than any ceiling here";
#endif
  const std::string dir = scratchDir("grid_address_space");
  const std::string refused = "zirpenchor: not enough memory for a grid of 300 x 300 cells\n";
  int refusals = 0;
  for (int kb = 20000; kb <= 48000; kb += 1000) {
    const RunResult result = runExecutable("/bin/sh",
                                           {"-c",
                                            "ulimit -v " + std::to_string(kb) +
                                                " && exec \"$0\" --headless --seed 1 --keys "
                                                "'Z300<Down>300<Enter><wait 100><Esc>X'",
                                            ZIRP_BINARY},
                                           RunOptions{dir + "/run", false, {}, {}}, dir);
    if (result.err.find("error while loading shared libraries") != std::string::npos ||
        result.err.find("failed to map segment") != std::string::npos || result.exitCode == 127) {
      continue;
    }
    SCOPED_TRACE(kb);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.err.empty() || result.err == refused) << result.err;
    refusals += result.err == refused;
  }
  EXPECT_GT(refusals, 0) << "no ceiling was low enough to refuse the grid";
}

}  // namespace
}  // namespace zirp::e2e
