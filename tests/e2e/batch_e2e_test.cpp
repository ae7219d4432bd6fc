// zirpenchor-batch as a user runs it: reproducible CSV, refused settings, the plane's
// square population, and the same chirps as the real-time view shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "batch_rows.hpp"
#include "png_reader.hpp"
#include "run_program.hpp"

namespace zirp::e2e {
namespace {

TEST(Batch, SameSeedGivesTheSameRowsAndAnotherSeedOthers) {
  const std::string dir = scratchDir("batch_seed");
  const std::vector<std::string> args{"--mode", "all", "--seed", "11", "--chirps", "500"};
  const RunResult first = runBatch(args, dir);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const RunResult second = runBatch(args, dir);
  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(first.err, "");
  const std::vector<Row> rows = parseCsv(first.out);
  EXPECT_GE(rows.size(), 500u);
  EXPECT_LE(rows.size(), 516u);  // at most every individual chirps at the start

  const RunResult other = runBatch({"--mode", "all", "--seed", "12", "--chirps", "500"}, dir);
  ASSERT_EQ(other.exitCode, 0) << other.err;
  EXPECT_NE(other.out, first.out);
}

// Of the 20 individuals asked for, the plane keeps 16, the largest square (4 x 4) that fits. With
// a synchronous start all of them chirp at time 0 in the order of their numbers, and these 16 rows
// come on top of the 40 requested.
TEST(Batch, SynchronousPlaneStartsWithItsSquarePopulation) {
  const std::string dir = scratchDir("batch_plane");
  const RunResult result = runBatch({"--mode", "plane8", "--seed", "1", "--chirps", "40", "--set",
                                     "individualCount=20", "--set", "synchronousStart=true"},
                                    dir);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<Row> rows = parseCsv(result.out);
  // Must stop the test on a mismatch, because the loop below indexes the first 16 rows unchecked.
  ASSERT_EQ(rows.size(), 16u + 40u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(rows[i].timeMs, 0);
    EXPECT_EQ(rows[i].individual, i + 1);
  }
  for (const Row& row : rows) EXPECT_LE(row.individual, 16);
}

TEST(Batch, SettingsAtTheEdgesOfTheirRangesAreAccepted) {
  const std::string dir = scratchDir("batch_edges");
  // Several of these values are the very ends of the ranges named in the messages of the refused
  // cases below, such as 200 individuals, a period of 5000 and a chirp of 1000 ms. Together the
  // two tests pin both sides of those limits.
  const RunResult result = runBatch({"--mode",   "line",
                                     "--seed",   "2",
                                     "--chirps", "10",
                                     "--set",    "individualCount=200",
                                     "--set",    "meanPeriod=5000",
                                     "--set",    "periodSpread=0",
                                     "--set",    "phaseSpread=0.5",
                                     "--set",    "jumpPhase=1",
                                     "--set",    "belowJump1=-100",
                                     "--set",    "aboveJump4=100",
                                     "--set",    "chirpDuration=1000",
                                     "--set",    "gaussianPeriods=0"},
                                    dir);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_GE(parseCsv(result.out).size(), 10u);
}

// One argument for --set and two texts its error message must contain. The name is usually the
// part before the equals sign, but for stray blanks or a line break it is the whole argument as
// the message prints it. For the unknown name tempo, the second text is the name of an existing
// setting.
struct RefusedCase {
  const char* setting;
  const char* name;
  const char* allowed;  // part of the message
};

// Test names must stay on one line.
void PrintTo(const RefusedCase& c, std::ostream* os) {
  // GoogleTest finds this overload through the namespace of RefusedCase and prints the parameter
  // with it. Only a line feed is changed, into a backslash and an n.
  for (const char ch : std::string(c.setting))
    *os << (ch == '\n' ? std::string("\\n") : std::string(1, ch));
}

class BatchRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(BatchRefuses, BadSettingWithTwoAndOneLineAndRunsNothing) {
  const RefusedCase& c = GetParam();
  // Characters such as the equals sign, blank and line feed become underscores. The cases with a
  // trailing line feed and a trailing blank therefore need different numbers, 2001 and 2002, or
  // both would get the same folder.
  const std::string dir = scratchDir(plainName(std::string("batch_refused_") + c.setting));
  const RunResult result = runBatch({"--mode", "all", "--seed", "1", "--set", c.setting}, dir);
  EXPECT_EQ(result.exitCode, 2);
  // Not even the CSV header may appear, so the settings have to be checked before any output.
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_NE(result.err.find(c.name), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(c.allowed), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    EachKindOfError, BatchRefuses,
    ::testing::Values(RefusedCase{"meanPeriod=7000", "meanPeriod", "1000 to 5000"},
                      RefusedCase{"individualCount=0", "individualCount", "1 to 200"},
                      RefusedCase{"individualCount=201", "individualCount", "1 to 200"},
                      RefusedCase{"individualCount=1.5", "individualCount", "whole number"},
                      RefusedCase{"phaseSpread=0,5", "phaseSpread", "0.0 to 0.5"},
                      RefusedCase{"shiftSpread=0.51", "shiftSpread", "0.0 to 0.5"},
                      RefusedCase{"jumpPhase=", "jumpPhase", "0.0 to 1.0"},
                      RefusedCase{"belowJump1=-100.5", "belowJump1", "-100.0 to 100.0"},
                      RefusedCase{"chirpDuration", "chirpDuration", "1 to 1000"},
                      RefusedCase{"synchronousStart=yes", "synchronousStart", "true or false"},
                      RefusedCase{"tempo=3", "tempo", "individualCount"},
                      // refused, and still one line of message
                      RefusedCase{"meanPeriod=2001\n", "meanPeriod=2001\\x0A", "line breaks"},
                      RefusedCase{"meanPeriod=2002 ", "meanPeriod=2002 ", "blanks"},
                      RefusedCase{"meanPeriod= 2003", "meanPeriod= 2003", "blanks"}));

// A name given twice takes its last value, as the help says.
TEST(Batch, SettingGivenTwiceTakesTheLastValue) {
  const std::string dir = scratchDir("batch_twice");
  const RunResult twice = runBatch(
      {"--mode", "all", "--seed", "1", "--set", "meanPeriod=2000", "--set", "meanPeriod=3000"},
      dir);
  const RunResult once =
      runBatch({"--mode", "all", "--seed", "1", "--set", "meanPeriod=3000"}, dir);
  ASSERT_EQ(twice.exitCode, 0) << twice.err;
  EXPECT_EQ(twice.out, once.out);
  const RunResult help = runBatch({"--help"}, dir);
  EXPECT_NE(help.out.find("given twice takes its last value"), std::string::npos) << help.out;
}

// Rows 5 s apart from the first on, the last one past 2^31 ms, where the model's clock
// wraps (24.8 days): the CSV's times go on past it.
void expectFiveSecondRows(const std::string& out) {
  // Reads the times as long long instead of using parseCsv, whose int field cannot hold values
  // past 2^31 - 1.
  std::istringstream in(out);
  std::string line;
  std::getline(in, line);
  long long last = -1, rows = 0;
  while (std::getline(in, line)) {
    const long long time = std::stoll(line.substr(0, line.find(',')));
    // On the first row last is -1, so the difference equals time + 1 and any start time passes.
    // From then on each step must be exactly 5000. The 499,999 steps add up to 2,499,995,000 ms,
    // well past the wrap.
    ASSERT_EQ(time - last, rows == 0 ? time + 1 : 5000) << "row " << rows + 1 << ": " << line;
    last = time;
    ++rows;
  }
  EXPECT_EQ(rows, 500000);
  EXPECT_GT(last, 2147483647LL);
}

// One individual of 5 s: row 429,500 lies past 2^31 ms, where the engines' clock wraps.
TEST(Batch, TimesContinuePastTheClockWrap) {
  for (const char* mode : {"all", "sequence", "ca1"}) {
    SCOPED_TRACE(mode);
    const std::string dir = scratchDir(std::string("batch_wrap_") + mode);
    const RunResult result =
        runBatch({"--mode", mode, "--seed", "5", "--chirps", "500000", "--set", "individualCount=1",
                  "--set", "meanPeriod=5000", "--set", "periodSpread=0"},
                 dir);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    expectFiveSecondRows(result.out);
  }
}

TEST(Batch, CommandLineErrorsEndWithTwo) {
  const std::string dir = scratchDir("batch_usage");
  // The first two cases each lack a required option. 18446744073709551616 is 2^64 and
  // 9223372036854775808 is 2^63, each one past what its 64-bit type holds; 1000000000001 would
  // fit, so it needs a limit of its own.
  const std::vector<std::vector<std::string>> cases{
      {"--seed", "1"},
      {"--mode", "all"},
      {"--mode", "ring", "--seed", "1"},
      {"--mode", "all", "--seed", "-1"},
      {"--mode", "all", "--seed", "1", "--chirps", "-5"},
      // Numbers are plain decimal only: no octal, hex, empty or saturated readings.
      {"--mode", "all", "--seed", "010"},
      {"--mode", "all", "--seed", "0x10"},
      {"--mode", "all", "--seed", ""},
      {"--mode", "all", "--seed", "18446744073709551616"},
      {"--mode", "all", "--seed", "1", "--chirps", "010"},
      {"--mode", "all", "--seed", "1", "--chirps", "9223372036854775808"},
      {"--mode", "all", "--seed", "1", "--chirps", "1000000000001"}};
  for (const auto& args : cases) {
    const RunResult result = runBatch(args, dir);
    EXPECT_EQ(result.exitCode, 2) << args.back();
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  const RunResult help = runBatch({"--help"}, dir);
  EXPECT_EQ(help.exitCode, 0);
  for (const char* word :
       {"--mode", "--seed", "--chirps", "--set", "time_ms,individual", "aboveJump4", "Example"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
}

// The view with the same seed shows the batch's chirps: at the picture's time exactly the
// individuals the CSV has sounding are yellow. Events are shown in queue order, so an
// onset shows at the latest time of the onsets up to it, and likewise the ends.
TEST(Batch, ViewShowsTheChirpsTheBatchSchedules) {
  const std::string dir = scratchDir("batch_view");
  const std::string run = dir + "/run";
  const RunResult view =
      runProgram({"--headless", "--seed", "21", "--keys",
                  "L<Enter><wait 2000><shot 2000.png><wait 2000><shot 4000.png><wait 2000>"
                  "<shot 6000.png><wait 2000><shot 8000.png><Esc>X"},
                 RunOptions{run, false, {}, {}});
  ASSERT_EQ(view.exitCode, 0) << view.err;
  // The rows must reach beyond the last picture at 8000 ms, or chirps visible there would be
  // absent from the comparison.
  const RunResult batch = runBatch({"--mode", "line", "--seed", "21", "--chirps", "200"}, dir);
  ASSERT_EQ(batch.exitCode, 0) << batch.err;
  const std::vector<Row> rows = parseCsv(batch.out);

  // Has to equal the default chirp duration, since neither run sets one.
  const int chirpMs = 250;
  std::map<int, std::vector<std::pair<int, int>>> byIndividual;  // (shown at, +1 onset/-1 end)
  int onsetShown = -1000000, endShown = -1000000;
  for (const Row& row : rows) {
    // Running maxima over the rows in CSV order. If a row at 1200 is followed by one at 1190, the
    // second onset also counts from 1200, and its end from 1450 instead of 1440.
    onsetShown = std::max(onsetShown, row.timeMs);
    endShown = std::max(endShown, row.timeMs + chirpMs);
    byIndividual[row.individual].push_back({onsetShown, +1});
    byIndividual[row.individual].push_back({endShown, -1});
  }
  auto sounding = [&](int individual, int atMs) {
    int level = 0;
    // Sums the steps up to and including atMs, so a chirp shown from 2000 to 2250 sounds at 2000
    // but no longer at 2250. An individual without rows gets an empty list and is silent.
    for (const auto& [at, step] : byIndividual[individual]) level += at <= atMs ? step : 0;
    return level > 0;
  };

  int checked = 0, yellow = 0;
  for (int atMs : {2000, 4000, 6000, 8000}) {
    const auto picture = testing::readPng(run + "/" + std::to_string(atMs) + ".png");
    ASSERT_TRUE(picture.ok);
    for (int i = 1; i <= 16; ++i) {
      // Only where the state is the same for some time around the picture.
      const bool state = sounding(i, atMs);
      // Skips samples too close to a change. With a chirp shown from 1800 to 2050, the state at
      // 2000 is sounding but at 2050 silent, so that individual is not compared in the first
      // picture.
      if (sounding(i, atMs - 50) != state || sounding(i, atMs + 50) != state) continue;
      // Pixel row 225 of a picture 640 wide; individual 1 is sampled at x = 45 and individual 16
      // at x = 570.
      const int centre = picture.indices[225 * 640 + 10 + 35 * i];
      EXPECT_EQ(centre, state ? 14 : 8) << "individual " << i << " at " << atMs;
      ++checked;
      yellow += state;
    }
  }
  // Of the 64 possible samples at least 48 must survive the skipping, and two must be yellow, so
  // the test cannot pass by comparing almost nothing or only silent individuals.
  EXPECT_GE(checked, 4 * 12);
  EXPECT_GE(yellow, 2);
}

}  // namespace
}  // namespace zirp::e2e
