// Recorded onsets: the reader's refusals line by line, and zirpenchor-stats against the
// batch runner's own statistics of the same onsets.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fieldstats/field_onsets.hpp"
#include "scratch_dir.hpp"

namespace zirp {
namespace {

// Runs two kinds of check on recorded onsets. The first hands text straight to readFieldOnsets and
// compares the error, or the sorted rows, that come back. The second starts the built programs
// through the shell in a scratch directory, where runIn collects exit code and output, and slurp,
// lines and fields take the written CSV files apart for comparison. The batch run has to come
// first in the comparison test, because its events, neighbour pairs and statistics are both the
// input and the expected result of the later runs.
TEST(FieldOnsets, RefusesBadInputNamingTheLine) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"empty file", "", "line 1: the file is empty (expected rows time_ms,individual)"},
      {"header alone", "time_ms,individual\n",
       "line 2: no onsets after the header (expected rows time_ms,individual)"},
      {"other columns", "time,who\n1,2\n",
       "line 1: the columns must be time_ms,individual, not time,who"},
      {"blank line", "10,1\n\n20,2\n", "line 2: blank line (every line is time_ms,individual)"},
      {"blank last line", "10,1\n20,2\n\n",
       "line 3: blank line (every line is time_ms,individual)"},
      {"time not a number", "10,1\n2O,2\n",
       "line 2: time_ms 2O is not a whole number of milliseconds from -1000000000000000 to "
       "1000000000000000"},
      {"time with a fraction", "10.5,1\n",
       "line 1: time_ms 10.5 is not a whole number of milliseconds from -1000000000000000 to "
       "1000000000000000"},
      {"individual not a number", "time_ms,individual\n10,one\n",
       "line 2: individual one is not a whole number"},
      {"individual below 1", "10,1\n20,0\n", "line 2: individual 0 is not one of 1 to 1000000"},
      {"negative individual", "10,-3\n", "line 1: individual -3 is not one of 1 to 1000000"},
      {"individual too large", "10,1000001\n",
       "line 1: individual 1000001 is not one of 1 to 1000000"},
      {"three fields", "10,1\n20,2,3\n",
       "line 2: expected two fields time_ms,individual, not 20,2,3"},
      {"one field", "10\n", "line 1: expected two fields time_ms,individual, not 10"},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    FieldOnsets read;
    std::string error;
    EXPECT_FALSE(readFieldOnsets(in, read, error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

TEST(FieldOnsets, ReadsRowsInAnyOrderWithOrWithoutHeader) {
  // The same four onsets in three forms: header with plain line ends, carriage returns without a
  // header, and a last line without a line end.
  for (const std::string text : {"time_ms,individual\n30,2\n10,3\n10,1\n-5,2\n",
                                 "30,2\r\n10,3\r\n10,1\r\n-5,2\r\n", "30,2\n10,3\n10,1\n-5,2"}) {
    std::istringstream in(text);
    FieldOnsets read;
    std::string error;
    ASSERT_TRUE(readFieldOnsets(in, read, error)) << error;
    EXPECT_EQ(read.individualCount, 3);
    std::vector<std::pair<std::int64_t, int>> got;
    for (const FieldOnset& o : read.onsets) got.push_back({o.timeMs, o.individual});
    // Order is by time and then by individual: the two onsets at 10 ms are given as 3, 1 and must
    // come back as 1, 3.
    const std::vector<std::pair<std::int64_t, int>> sorted{{-5, 2}, {10, 1}, {10, 3}, {30, 2}};
    EXPECT_EQ(got, sorted);
  }
}

struct Ran {
  int exitCode = -1;
  std::string out, err;
};

// Binary mode keeps line ends as they are, so comparisons of two files are byte for byte. A file
// that cannot be opened gives an empty string, not an error.
std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a program in `dir` through the shell; the arguments need no quoting.
Ran runIn(const std::filesystem::path& dir, const std::string& binary, const std::string& args) {
  // The cd lets the arguments name files relative to the scratch directory. Because the arguments
  // stand unquoted, they may also hold a redirection such as "- <bad.csv".
  const std::string command =
      "cd '" + dir.string() + "' && '" + binary + "' " + args + " >stdout.txt 2>stderr.txt";
  Ran ran;
  const int status = std::system(command.c_str());
  // A shell that did not end normally gives -1, which no real exit status (0 to 255) can equal.
  ran.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ran.out = slurp(dir / "stdout.txt");
  ran.err = slurp(dir / "stderr.txt");
  // Both captures are already in memory; removing them leaves no output of this run for a later
  // one to pick up.
  std::filesystem::remove(dir / "stdout.txt");
  std::filesystem::remove(dir / "stderr.txt");
  return ran;
}

// Starts with one empty field, and each comma opens another, so empty columns keep their place:
// "a,,b" gives three fields and "a," gives two. Quoted commas are not handled.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out(1);
  for (const char c : line) {
    if (c == ',') {
      out.emplace_back();
    } else if (c != '\n') {
      out.back() += c;
    }
  }
  return out;
}

// A final line end adds no extra entry, but blank lines inside the text are kept as empty strings.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(FieldStats, TheBatchRunsEventsGiveItsOwnStatistics) {
  const auto dir = testing::scratchDir("fieldstats", "same");
  // Both programs get this same string, since their statistics can only be compared under the same
  // options.
  const std::string stats = " --burn-in 20000 --window 80 --sample 70";
  const Ran batch = runIn(dir, ZIRP_BATCH_BINARY,
                          "--mode line --seed 3 --chirps 3000 --set individualCount=12 --set "
                          "shiftSpread=0.02 --events e.csv --summary s.csv --timeline t.csv "
                          "--individuals i.csv --pairs p.csv" +
                              stats);
  ASSERT_EQ(batch.exitCode, 0) << batch.err;
  // The same onsets in another order: the recording's order does not matter.
  std::vector<std::string> events = lines(slurp(dir / "e.csv"));
  // Entry 0 is the header and stays in place, so the loop below can leave it out by starting at 1.
  // The generator has a fixed seed.
  std::shuffle(events.begin() + 1, events.end(), std::mt19937(4));
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before a program reads it.
  std::ofstream(dir / "shuffled.csv") << [&] {
    std::string text;
    for (std::size_t k = 1; k < events.size(); ++k) text += events[k] + "\n";  // no header
    return text;
  }();
  for (const char* input : {"e.csv", "shuffled.csv"}) {
    const Ran field =
        runIn(dir, ZIRP_STATS_BINARY,
              std::string(input) +
                  " --neighbours p.csv --summary fs.csv --timeline ft.csv --individuals fi.csv "
                  "--pairs fp.csv" +
                  stats);
    ASSERT_EQ(field.exitCode, 0) << input << ": " << field.err;
    EXPECT_EQ(field.out, "");
    EXPECT_EQ(slurp(dir / "ft.csv"), slurp(dir / "t.csv")) << input;
    // Each individual's statistics the same; what only the engine knew is left empty.
    const std::vector<std::string> wantRows = lines(slurp(dir / "i.csv"));
    const std::vector<std::string> gotRows = lines(slurp(dir / "fi.csv"));
    ASSERT_EQ(gotRows.size(), wantRows.size()) << input;
    ASSERT_EQ(gotRows[0], wantRows[0]) << input;
    const std::vector<std::string> columns = fields(wantRows[0]);
    const auto firstFact =
        std::find(columns.begin(), columns.end(), "period_drawn_ms") - columns.begin();
    // Had the column not been found, firstFact would equal the column count and the loop below
    // would expect no column to be empty.
    ASSERT_LT(static_cast<std::size_t>(firstFact), columns.size());
    for (std::size_t r = 1; r < wantRows.size(); ++r) {
      const std::vector<std::string> a = fields(wantRows[r]), b = fields(gotRows[r]);
      ASSERT_EQ(b.size(), columns.size()) << gotRows[r];
      for (std::size_t k = 0; k < columns.size(); ++k) {
        // Columns before period_drawn_ms must match the batch run's text exactly; that column and
        // those after it must be empty.
        EXPECT_EQ(b[k], static_cast<long>(k) < firstFact ? a[k] : "") << columns[k] << " " << r;
      }
    }
    EXPECT_EQ(slurp(dir / "fp.csv"), slurp(dir / "p.csv")) << input;
    const std::vector<std::string> want = lines(slurp(dir / "s.csv"));
    const std::vector<std::string> got = lines(slurp(dir / "fs.csv"));
    ASSERT_EQ(got.size(), 2u);
    ASSERT_EQ(got[0], want[0]) << input;
    const std::vector<std::string> names = fields(want[0]), a = fields(want[1]), b = fields(got[1]);
    ASSERT_EQ(a.size(), names.size());
    ASSERT_EQ(b.size(), names.size());
    // The run's own columns (mode, seed, settings, chirps) are empty, the rest the same.
    const auto onsets = std::find(names.begin(), names.end(), "onsets") - names.begin();
    // Column 0 is compared on its own because it is filled in both files, though it stands before
    // the columns that must be empty.
    EXPECT_EQ(b[0], a[0]);  // version
    for (long k = 1; k < onsets; ++k) EXPECT_EQ(b[k], "") << names[k];
    for (auto k = static_cast<std::size_t>(onsets); k < names.size(); ++k) {
      EXPECT_EQ(b[k], a[k]) << names[k];
    }
  }
}

TEST(FieldStats, NeighboursFileRefusals) {
  const auto dir = testing::scratchDir("fieldstats", "neighbours");
  // Two individuals calling together three times; the highest number is 2, which is what makes the
  // pair 1,3 below refer to nobody in the recording.
  std::ofstream(dir / "onsets.csv") << "0,1\n0,2\n1000,1\n1000,2\n2000,1\n2000,2\n";
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"1,1\n",
       "zirpenchor-stats: --neighbours n.csv: line 1: expected two different individuals "
       "a,b from 1 to 1000000, not 1,1\n"},
      {"individual_a,individual_b\n1,x\n",
       "zirpenchor-stats: --neighbours n.csv: line 2: expected two different individuals a,b "
       "from 1 to 1000000, not 1,x\n"},
      {"1,3\n",
       "zirpenchor-stats: --neighbours n.csv: names an individual above the "
       "recording's highest, 2\n"},
  };
  for (const Case& c : cases) {
    // Opening the file again truncates it, so each case replaces the pairs of the one before.
    std::ofstream(dir / "n.csv") << c.text;
    const Ran ran = runIn(dir, ZIRP_STATS_BINARY, "onsets.csv --neighbours n.csv --pairs p.csv");
    EXPECT_EQ(ran.exitCode, 2) << c.text;
    EXPECT_EQ(ran.err, c.message);
    // The refusal must come before the pairs file is created, not merely before it is filled.
    EXPECT_FALSE(std::filesystem::exists(dir / "p.csv"));
  }
}

TEST(FieldStats, BadInputWritesNothing) {
  const auto dir = testing::scratchDir("fieldstats", "bad");
  // A valid row stands before the bad one, so the refusal comes after an onset has already been
  // read.
  std::ofstream(dir / "bad.csv") << "time_ms,individual\n10,1\n20,0\n";
  // Creates a file of no bytes, to be told apart from missing.csv, which is never created.
  std::ofstream(dir / "empty.csv") << "";
  struct Case {
    const char* args;
    std::string message;
  };
  const Case cases[] = {
      {"bad.csv --summary s.csv --timeline t.csv",
       "zirpenchor-stats: bad.csv: line 3: individual 0 is not one of 1 to 1000000\n"},
      {"empty.csv --summary s.csv",
       "zirpenchor-stats: empty.csv: line 1: the file is empty (expected rows "
       "time_ms,individual)\n"},
      {"missing.csv --summary s.csv", "zirpenchor-stats: missing.csv: cannot be opened\n"},
  };
  for (const Case& c : cases) {
    const Ran ran = runIn(dir, ZIRP_STATS_BINARY, c.args);
    EXPECT_EQ(ran.exitCode, 2) << c.args;
    EXPECT_EQ(ran.err, c.message) << c.args;
    EXPECT_EQ(ran.out, "") << c.args;
    // The cases share one directory, so an output left by an earlier case would fail here too.
    EXPECT_FALSE(std::filesystem::exists(dir / "s.csv")) << c.args;
    EXPECT_FALSE(std::filesystem::exists(dir / "t.csv")) << c.args;
  }
  // Standard input, and the summary by default.
  const Ran piped = runIn(dir, ZIRP_STATS_BINARY, "- <bad.csv");
  EXPECT_EQ(piped.exitCode, 2);
  // Standard input is named "-" in the message, just as it was given on the command line.
  EXPECT_EQ(piped.err, "zirpenchor-stats: -: line 3: individual 0 is not one of 1 to 1000000\n");
  std::ofstream(dir / "good.csv") << "0,1\n0,2\n1000,1\n1000,2\n2000,1\n2000,2\n";
  const Ran good = runIn(dir, ZIRP_STATS_BINARY, "- <good.csv");
  ASSERT_EQ(good.exitCode, 0) << good.err;
  // With no output option the summary goes to standard output as a header and one row.
  ASSERT_EQ(lines(good.out).size(), 2u);
  EXPECT_EQ(lines(good.out)[0].substr(0, 13), "version,mode,");
}

}  // namespace
}  // namespace zirp
