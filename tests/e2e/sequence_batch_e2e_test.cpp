// zirpenchor-batch in the time-course modes: reproducible rows, the starting chirps, the
// view's own onsets (the strip chart of the same seed replayed from the rows, pixel for
// pixel), and the settings each mode reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "batch_rows.hpp"
#include "png_reader.hpp"
#include "run_program.hpp"

namespace zirp::e2e {
namespace {

// Runs the batch program in the modes sequence and ca1 and checks its rows, its refusals and its
// help. The rows are compared between runs of equal and different seeds, and with a picture of the
// interactive program. For that picture, ChartReplay turns the rows back into an on or off state
// for each individual and column, and the test compares it with the pixels. The remaining tests
// pass settings and look at the exit code and the messages.
TEST(SequenceBatch, SameSeedGivesTheSameRowsAndTheModesDiffer) {
  const std::string dir = scratchDir("sequence_batch_same");
  const std::vector<std::string> args{"--seed", "3", "--chirps", "300"};
  auto run = [&](const char* mode, const char* seed) {
    std::vector<std::string> a{"--mode", mode};
    a.insert(a.end(), args.begin(), args.end());
    // Index 3 is the seed's value: \"--mode\", mode, \"--seed\", seed. Anything put before
    // \"--seed\" in args would shift it.
    a[3] = seed;
    const RunResult r = runBatch(a, dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return r.out;
  };
  const std::string sequence = run("sequence", "3");
  EXPECT_EQ(run("sequence", "3"), sequence);
  EXPECT_NE(run("sequence", "4"), sequence);
  const std::string ca1 = run("ca1", "3");
  EXPECT_EQ(run("ca1", "3"), ca1);
  EXPECT_NE(ca1, sequence);
  // Rows are starting chirps (none here, most likely) plus the computed onsets.
  const std::vector<Row> rows = parseCsv(sequence);
  EXPECT_GE(rows.size(), 300u);
  // At most one starting chirp for each of the 16 individuals comes on top of the 300 computed
  // ones: 300 + 16 = 316.
  EXPECT_LE(rows.size(), 316u);
  for (const Row& row : rows) {
    EXPECT_GE(row.individual, 1);
    EXPECT_LE(row.individual, 16);
  }
}

TEST(SequenceBatch, ASynchronousStartWritesEveryoneAtZeroFirst) {
  const std::string dir = scratchDir("sequence_batch_sync");
  for (const char* mode : {"sequence", "ca1"}) {
    const RunResult r = runBatch({"--mode", mode, "--seed", "1", "--chirps", "40", "--set",
                                  "individualCount=20", "--set", "synchronousStart=1"},
                                 dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<Row> rows = parseCsv(r.out);
    // The starting rows do not count towards --chirps, so 20 + 40 = 60 rows are expected.
    ASSERT_EQ(rows.size(), 20u + 40u);
    for (int i = 0; i < 20; ++i) {
      EXPECT_EQ(rows[i].timeMs, 0);
      EXPECT_EQ(rows[i].individual, i + 1);
    }
    EXPECT_GT(rows[20].timeMs, 0) << "the first computed onset is one period later";
  }
}

// What the strip chart shows in its column for display time t, replayed from the rows as
// the view replays its queues: ends before onsets, each queue in order while its head is
// due, an end `chirpMs` after its onset.
class ChartReplay {
 public:
  // Individuals count from 1, so there is one flag more than individuals and slot 0 stays unused.
  // The rows must be in time order, because only the head of the queue is looked at; ends_ then
  // stays in order too, as each end lies the same chirpMs after its onset.
  ChartReplay(const std::vector<Row>& rows, int count, int chirpMs)
      : onsets_(rows.begin(), rows.end()), chirping_(count + 1, false), chirpMs_(chirpMs) {}

  // Rows are used up as time advances, so calls must come with times that do not fall. The result
  // refers to the live flags and changes with the next call. With chirpMs 250 and calls 100 ms
  // apart, an onset at 0 shows at 0, 100 and 200, and its end at 250 clears it at 300. Since ends
  // go first, an individual whose end and next onset are due in the same call stays lit.
  const std::vector<bool>& at(int displayTime) {
    while (!ends_.empty() && ends_.front().timeMs <= displayTime) {
      chirping_[ends_.front().individual] = false;
      ends_.pop_front();
    }
    while (!onsets_.empty() && onsets_.front().timeMs <= displayTime) {
      chirping_[onsets_.front().individual] = true;
      ends_.push_back({onsets_.front().timeMs + chirpMs_, onsets_.front().individual});
      onsets_.pop_front();
    }
    return chirping_;
  }

 private:
  std::deque<Row> onsets_, ends_;
  std::vector<bool> chirping_;
  int chirpMs_;
};

// The count is given twice, typed into the dialog through dialogKeys and passed to the batch run
// from count. The two must agree, or the runs differ and the rows are looked up at the wrong
// height.
struct ChartCase {
  const char* name;
  const char* letter;
  const char* mode;
  const char* dialogKeys;
  const char* seed;
  int count;
};

void PrintTo(const ChartCase& c, std::ostream* os) {
  *os << c.name;
}

class SequenceBatchChart : public ::testing::TestWithParam<ChartCase> {};

// Unpaced, a column takes one virtual millisecond: after 1300 ms the first two bands of
// the defaults (619 columns each) are drawn.
TEST_P(SequenceBatchChart, TheViewDrawsTheRowsOfTheSameSeed) {
  const ChartCase& c = GetParam();
  const std::string dir = scratchDir(std::string("sequence_batch_chart_") + c.name);
  const RunResult view =
      runProgram({"--headless", "--seed", c.seed, "--keys",
                  std::string(c.letter) + c.dialogKeys + "<wait 1300><shot chart.png><Esc>X"},
                 RunOptions{dir + "/run", false, {}, {}});
  ASSERT_EQ(view.exitCode, 0) << view.err;
  // The rows have to reach beyond the last compared column, at 1237 * 100 = 123700 ms. With too
  // few chirps the replay would fall silent while the chart goes on.
  const RunResult batch =
      runBatch({"--mode", c.mode, "--seed", c.seed, "--chirps", "3000", "--set",
                "individualCount=" + std::to_string(c.count), "--set", "synchronousStart=1"},
               dir);
  ASSERT_EQ(batch.exitCode, 0) << batch.err;
  const auto chart = testing::readPng(dir + "/run/chart.png");
  ASSERT_TRUE(chart.ok);

  ChartReplay replay(parseCsv(batch.out), c.count, 250);
  const int width = 2;
  int yellow = 0;
  for (int column = 1; column <= 2 * 619; ++column) {
    // Columns count from 1 and stand 100 ms apart. Column 620 is the first of the second band:
    // time 61900, band 1, x 11.
    const std::vector<bool>& state = replay.at((column - 1) * 100);
    const int band = (column - 1) / 619;
    const int x = (column - 1) % 619 + 11;
    // Each individual takes two pixel rows, and 10 rows separate the bands. With 20 individuals
    // the second band starts at 50 + 25 = 75, and individual 20 is at y 75 + 38 = 113.
    const int top = (c.count * width + 10) * band + 25;
    for (int i = 1; i <= c.count; ++i) {
      const int y = top + (i - 1) * width;
      // Colour 14 marks a chirping individual and 1 a silent one, so a pixel that was not drawn
      // fails as well. ASSERT stops at the first mismatch, which would otherwise repeat for
      // thousands of pixels.
      ASSERT_EQ(static_cast<int>(chart.indices[y * 640 + x]), state[i] ? 14 : 1)
          << "column " << column << ", individual " << i;
      yellow += state[i];
    }
  }
  // More than one cell in twenty must be lit, 1238 of 24760 for 20 individuals; otherwise an
  // almost silent chart could match an almost silent replay and prove little.
  EXPECT_GT(yellow, 2 * 619 * c.count / 20) << "chirps are shown";
}

INSTANTIATE_TEST_SUITE_P(
    EachMode, SequenceBatchChart,
    ::testing::Values(
        // Count 20 and a synchronous start: "Individuenanzahl", then Up to the start field.
        ChartCase{"Sequence", "S", "sequence", "20<Up><Up><Up><Up><Space><Enter>", "12", 20},
        ChartCase{"Ca1", "E", "ca1", "30<Up><Up><Up><Up><Space><Enter>", "13", 30}),
    [](const ::testing::TestParamInfo<ChartCase>& c) { return std::string(c.param.name); });

// The mode and setting together also name the scratch folder and the test, so each pair may occur
// only once in the table.
struct RefusedCase {
  const char* mode;
  const char* setting;
  const char* message;  // part of the one line
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.mode << " " << c.setting;
}

class SequenceBatchRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(SequenceBatchRefuses, WithTwoAndOneLine) {
  const RefusedCase& c = GetParam();
  const std::string dir =
      scratchDir(plainName(std::string("sequence_batch_refused_") + c.mode + "_" + c.setting));
  const RunResult r = runBatch({"--mode", c.mode, "--seed", "1", "--set", c.setting}, dir);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  // Counting newlines checks that the message is one finished line, with no usage text after it.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, SequenceBatchRefuses,
    ::testing::Values(RefusedCase{"sequence", "sequenceTimeStep=501", "1 to 500"},
                      RefusedCase{"ca1", "sequenceTimeStep=0", "1 to 500"},
                      RefusedCase{"sequence", "traceWidth=51", "1 to 50"},
                      RefusedCase{"ca1", "singleTraces=2", "true or false"},
                      RefusedCase{"sequence", "fourNeighbours=1", "read by: plane4, plane8"},
                      RefusedCase{"all", "sequenceTimeStep=100", "read by: sequence, ca1"},
                      RefusedCase{"line", "singleTraces=0", "mode line does not read singleTraces"},
                      RefusedCase{"all", "fourNeighbours=1",
                                  "mode all does not read fourNeighbours"},
                      RefusedCase{"plane4", "fourNeighbours=0", "four neighbours"},
                      RefusedCase{"plane8", "fourNeighbours=true", "eight neighbours"},
                      RefusedCase{"sequence", "individualCount=201", "1 to 200"}),
    [](const ::testing::TestParamInfo<RefusedCase>& c) {
      // GoogleTest allows only letters, digits and underscores in these names, and the settings
      // contain \"=\".
      return plainName(std::string(c.param.mode) + "_" + c.param.setting);
    });

TEST(SequenceBatch, TheViewsSettingsAreAcceptedAtTheEdgesOfTheirRanges) {
  const std::string dir = scratchDir("sequence_batch_edges");
  for (const char* mode : {"sequence", "ca1"}) {
    // Both ends of a range go into one command line, so exit code 0 shows that neither was
    // refused. It does not show which of the repeated values took effect.
    const RunResult r =
        runBatch({"--mode", mode, "--seed", "2", "--chirps", "10", "--set", "sequenceTimeStep=500",
                  "--set", "sequenceTimeStep=1", "--set", "traceWidth=50", "--set", "traceWidth=1",
                  "--set", "singleTraces=false", "--set", "individualCount=200"},
                 dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_GE(parseCsv(r.out).size(), 10u);
  }
  // For plane8 a fourNeighbours of 0 agrees with the mode and passes, while the table above has
  // the contradicting value refused.
  const RunResult plane = runBatch(
      {"--mode", "plane8", "--seed", "2", "--chirps", "10", "--set", "fourNeighbours=0"}, dir);
  EXPECT_EQ(plane.exitCode, 0) << plane.err;
}

TEST(SequenceBatch, HelpNamesTheModesAndTheSettingsEachReads) {
  const RunResult help = runBatch({"--help"}, scratchDir("sequence_batch_help"));
  EXPECT_EQ(help.exitCode, 0);
  for (const char* word : {"sequence", "ca1", "sequenceTimeStep", "traceWidth", "singleTraces",
                           "(sequence, ca1)", "every mode:", "also: fourNeighbours"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace zirp::e2e
