// The commands S and E through the real program: the dialog confirmed, a page drawn and
// pictured, the full page's wait answered, Esc, and the text screen as it was.
#include <gtest/gtest.h>

#include <string>

#include "png_reader.hpp"
#include "run_program.hpp"

namespace zirp::e2e {
namespace {

// Drives the time-course commands S and E through scripted keys and judges them by the pictures
// taken on the way. SequenceCommand follows one run from a partly drawn page to a full one, past
// the key that starts a new page, and back to the text screen. SequencePace compares an unpaced
// run with a real-time run of the same seed, column by column. Both read pixels as palette indices
// at fixed places, so a change in the page layout means changing these numbers too.
struct CommandCase {
  const char* name;
  const char* letter;
  const char* dialogKeys;
  bool single;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << c.name;
}

class SequenceCommand : public ::testing::TestWithParam<CommandCase> {};

// Unpaced, each column is one key poll, so one virtual millisecond: the defaults' page of
// 11 bands of 619 columns is full after 6809 ms.
TEST_P(SequenceCommand, DrawsPagesWaitsOnAFullOneAndRestoresTheTextScreen) {
  const CommandCase& c = GetParam();
  const std::string dir = scratchDir(std::string("sequence_") + c.name);
  const std::string run = dir + "/run";
  // The \"before\" pictures are taken after the command was opened and left once with Esc. The
  // wait of 20000 goes far beyond the 6809 ms a page needs, so the full page must hold still until
  // x; the wait of 10 then lets only a few columns of the next page appear.
  const RunResult result = runProgram(
      {"--headless", "--seed", "4", "--keys",
       std::string(c.letter) + "<Esc><text before.txt><shot before.png>" + c.letter + c.dialogKeys +
           "<wait 1000><shot part.png><wait 20000><shot full.png>x<wait 10><shot new.png>"
           "<Esc><text after.txt><shot after.png>X"},
      RunOptions{run, false, {}, {}});
  ASSERT_EQ(result.exitCode, 0) << result.err;

  const auto part = testing::readPng(run + "/part.png");
  const auto full = testing::readPng(run + "/full.png");
  const auto fresh = testing::readPng(run + "/new.png");
  ASSERT_TRUE(part.ok && full.ok && fresh.ok);
  ASSERT_EQ(part.width, 640);
  ASSERT_EQ(part.height, 480);
  auto at = [](const testing::PngContents& p, int x, int y) {
    return static_cast<int>(p.indices[y * 640 + x]);
  };
  // A drawn trace pixel has one of these two colours, whether chirping or silent; 0 is bare
  // background.
  auto traced = [](int colour) { return colour == 1 || colour == 14; };

  EXPECT_EQ(at(part, 0, 0), 11);
  EXPECT_EQ(at(part, 10, 10), 7);  // the ruler's first second
  EXPECT_EQ(at(part, 20, 10), 4);
  EXPECT_TRUE(traced(at(part, 11, 25)));
  // Bands repeat every 42 rows from y 25, and their traces cover rows 0 to 31. The last column is
  // x 11 + 618 = 629.
  EXPECT_TRUE(traced(at(part, 629, 25 + 31)));
  // After about 1000 columns the first band's 619 are full and the second holds about 381.
  EXPECT_EQ(at(part, 629, 25 + 42 * 2), 0) << "about 1000 columns: band 3 not reached";

  int yellow = 0;
  for (int band = 0; band < 11; ++band) {
    EXPECT_TRUE(traced(at(full, 629, 25 + 42 * band))) << band;
    // One pixel row in each band is sampled, 6809 pixels in all, of which more than 340 must be
    // lit.
    for (int x = 11; x <= 629; ++x) yellow += at(full, x, 25 + 42 * band + 31) == 14;
  }
  EXPECT_GT(yellow, 11 * 619 / 20) << "chirps show";
  if (!c.single) {
    EXPECT_EQ(at(full, 300, 25 + 32), 14) << "the summed base line";
  }

  EXPECT_TRUE(traced(at(fresh, 11, 25)));
  // About ten columns are drawn by now, so the left edge is traced and the right edge still empty.
  EXPECT_EQ(at(fresh, 629, 25), 0) << "a new page after the key";
  EXPECT_EQ(at(fresh, 11, 25 + 42), 0);
  EXPECT_EQ(at(fresh, 10, 10), 7);

  EXPECT_EQ(readFile(run + "/after.txt"), readFile(run + "/before.txt"));
  const auto before = testing::readPng(run + "/before.png");
  const auto after = testing::readPng(run + "/after.png");
  ASSERT_TRUE(before.ok && after.ok);
  EXPECT_TRUE(before.indices == after.indices);
}

INSTANTIATE_TEST_SUITE_P(EachCommand, SequenceCommand,
                         ::testing::Values(CommandCase{"SequenzAlle", "S", "<Enter>", true},
                                           // Up from field 1 reaches "Darstellung".
                                           CommandCase{"EinDimCa", "E", "<Up><Space><Enter>",
                                                       false}),
                         [](const ::testing::TestParamInfo<CommandCase>& command) {
                           return std::string(command.param.name);
                         });

TEST(SequencePace, TheSameSeedGivesTheSamePicturesAtAnyPace) {
  const std::string freeDir = scratchDir("sequence_pace_free");
  const std::string realDir = scratchDir("sequence_pace_real");
  const std::string keys = "S<Enter><wait 3000><shot a.png><Esc>X";
  const RunResult free = runProgram({"--headless", "--seed", "9", "--keys", keys},
                                    RunOptions{freeDir + "/run", false, {}, {}});
  ASSERT_EQ(free.exitCode, 0) << free.err;
  // Paced in real time, 3000 virtual ms are 30 columns of 100 ms.
  const RunResult real = runProgram({"--headless", "--seed", "9", "--pace", "real", "--keys",
                                     "S<Enter><wait 2950><shot a.png><Esc>X"},
                                    RunOptions{realDir + "/run", false, {}, {}});
  ASSERT_EQ(real.exitCode, 0) << real.err;
  const auto unpaced = testing::readPng(freeDir + "/run/a.png");
  const auto paced = testing::readPng(realDir + "/run/a.png");
  ASSERT_TRUE(unpaced.ok && paced.ok);
  int pacedColumns = 0;
  for (int x = 11; x <= 629; ++x) {
    const int colour = paced.indices[25 * 640 + x];
    // The first bare pixel in the top row marks where the paced run had got to. The unpaced run
    // has filled this band by then, so each paced column has a counterpart.
    if (colour == 0) break;
    ++pacedColumns;
    for (int y = 25; y < 57; ++y) {
      ASSERT_EQ(paced.indices[y * 640 + x], unpaced.indices[y * 640 + x]) << x << "," << y;
    }
  }
  // 2950 / 100 gives 29 or 30 columns; the bounds leave room for real-time jitter, and the lower
  // one keeps an empty picture from passing.
  EXPECT_GE(pacedColumns, 29);
  EXPECT_LE(pacedColumns, 31);
}

}  // namespace
}  // namespace zirp::e2e
