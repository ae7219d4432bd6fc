// zirpenchor-batch's research outputs on real runs: the summary row, the timeline, the
// table per individual, the plots, the progress line, and refused options that leave
// nothing behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "stats/chorus_stats.hpp"

namespace zirp::e2e {
namespace {

namespace fs = std::filesystem;

// Runs the batch runner in `dir`/run, with its standard output and error beside it.
RunResult runIn(const std::string& dir, const std::vector<std::string>& args) {
  // Relative file names in `args` land in `dir`/run, so a later listing of that folder shows what
  // the run left there without the captured output getting in the way.
  return runExecutable(ZIRP_BATCH_BINARY, args, RunOptions{dir + "/run", false, {}, {}}, dir);
}

// Cuts at every comma and knows no quoting, so it suits tables whose fields hold no commas
// themselves. An empty line gives no fields at all.
std::vector<std::string> splitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ',')) fields.push_back(field);
  // getline reports nothing after a final comma, so "4,7," would come out as two fields. Adding
  // the empty third keeps values lined up with their column names when the last column is blank.
  if (!line.empty() && line.back() == ',') fields.push_back("");
  return fields;
}

// The newline that ends the text adds no empty entry: "a\nb\n" gives two lines. The size checks
// below rely on this when they expect one header plus the rows.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// Column name to value of a summary with its header.
std::map<std::string, std::string> parseSummary(const std::string& text) {
  const std::vector<std::string> rows = lines(text);
  // EXPECT and not ASSERT, because a fatal GoogleTest assertion can stand only in a function
  // returning void. The early return below stops the work instead, and the caller then finds empty
  // fields.
  EXPECT_EQ(rows.size(), 2u) << text;
  // Callers look columns up with [], which inserts an empty string for an unknown name. A missing
  // column therefore reads just like a blank one; where the difference matters, ask with count.
  std::map<std::string, std::string> row;
  if (rows.size() != 2) return row;
  const std::vector<std::string> names = splitFields(rows[0]);
  const std::vector<std::string> values = splitFields(rows[1]);
  EXPECT_EQ(names.size(), values.size()) << text;
  // The size check above does not stop the function, so the shorter of the two lengths keeps the
  // loop inside both vectors.
  for (std::size_t k = 0; k < std::min(names.size(), values.size()); ++k) row[names[k]] = values[k];
  return row;
}

// A directory iterator gives names in no fixed order; sorting lets the result be compared with a
// literal list.
std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Research, SummaryHoldsTheSeedEverySettingAndTheStatistics) {
  const std::string dir = scratchDir("research_summary");
  // Kept in a variable because the same run is made twice more below: once unchanged, to compare
  // bytes, and once with an option added.
  const std::vector<std::string> args{
      "--mode",    "all",   "--seed",          "5",     "--chirps",
      "3000",      "--set", "shiftSpread=0.1", "--set", "individualCount=12",
      "--summary", "-"};
  const RunResult result = runIn(dir, args);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // The summary alone on standard output: the events gave way to it.
  std::map<std::string, std::string> row = parseSummary(result.out);
  EXPECT_EQ(row["mode"], "all");
  EXPECT_EQ(row["seed"], "5");
  EXPECT_EQ(row["shiftSpread"], "0.1");
  EXPECT_EQ(row["individualCount"], "12");
  EXPECT_EQ(row["meanPeriod"], "2000");
  EXPECT_EQ(row["chirps"], "3000");
  EXPECT_EQ(row["window_ms"], "100");  // fixed, not the chirp duration
  EXPECT_EQ(row["late_onsets"], "0");
  const double mean = std::stod(row["mean_order_parameter"]);
  EXPECT_GT(mean, 0);
  EXPECT_LE(mean, 1);
  // A loose bound, half of the meanPeriod of 2000 seen in the row: the mean is measured from the
  // chirps and need not equal the setting.
  EXPECT_GT(std::stod(row["mean_period_ms"]), 1000);

  // Every setting the runner takes is a column.
  const RunResult help = runIn(dir, {"--help"});
  // Cuts the help down to its list of settings, so that a name mentioned earlier in the text does
  // not count. If the heading is gone, find gives npos and substr throws, which fails the test.
  const std::string settings = help.out.substr(help.out.find("Settings for --set"));
  for (const char* name : {"individualCount", "synchronousStart", "phaseSpread", "chirpDuration",
                           "periodSpread", "jumpPhase", "belowJump1", "aboveJump4"}) {
    EXPECT_NE(settings.find(name), std::string::npos) << name;
    // count does not add the name it asks for, while [] would create the column and make this
    // check pass for nothing.
    EXPECT_TRUE(row.count(name)) << name;
  }

  // The same run again gives the same bytes; without its header, the row alone.
  EXPECT_EQ(runIn(dir, args).out, result.out);
  std::vector<std::string> headless = args;
  headless.push_back("--no-header");
  const RunResult row2 = runIn(dir, headless);
  // lines() has taken the newline off the row, so it is put back for a comparison of the whole
  // output.
  EXPECT_EQ(row2.out, lines(result.out)[1] + "\n");
}

TEST(Research, OnsetsAndSamplesAgreeWithTheEvents) {
  const std::string dir = scratchDir("research_agree");
  // No --events is given and the three tables go to files, so the events come out on standard
  // output, from where they are read below.
  const RunResult result =
      runIn(dir, {"--mode", "line", "--seed", "3", "--chirps", "500", "--summary", "s.csv",
                  "--timeline", "t.csv", "--individuals", "i.csv", "--sample", "250"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<std::string> events = lines(result.out);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0], "time_ms,individual");
  std::map<std::string, std::string> row = parseSummary(readFile(dir + "/run/s.csv"));
  // One line of the events is the header, so the number of onsets is the number of lines less one.
  EXPECT_EQ(row["onsets"], std::to_string(events.size() - 1));
  EXPECT_EQ(row["sample_ms"], "250");

  const std::vector<std::string> timeline = lines(readFile(dir + "/run/t.csv"));
  // Besides asking for a fair number of samples, this makes sure the loop below has rows to check.
  ASSERT_GT(timeline.size(), 10u);
  EXPECT_EQ(timeline[0], "time_ms,order_parameter,r2");
  EXPECT_EQ(std::to_string(timeline.size() - 1), row["samples"]);
  for (std::size_t k = 1; k < timeline.size(); ++k) {
    const std::vector<std::string> f = splitFields(timeline[k]);
    ASSERT_EQ(f.size(), 3u) << timeline[k];
    // Samples lie on multiples of the --sample step counted from time zero: 250, 500, 750 and so
    // on, whatever the times of the chirps.
    EXPECT_EQ(std::stoll(f[0]) % 250, 0) << timeline[k];
    for (const std::size_t r : {1, 2}) {
      EXPECT_GE(std::stod(f[r]), 0);
      // Both order parameters end at 1; the small allowance is for rounding, which can carry a
      // computed value just past it.
      EXPECT_LE(std::stod(f[r]), 1 + 1e-12);
    }
  }

  // The individuals' chirps add up to the onsets.
  const std::vector<std::string> table = lines(readFile(dir + "/run/i.csv"));
  ASSERT_EQ(table.size(), 17u);  // header and 16 individuals
  long chirps = 0;
  // The second column of the table is the individual's number of chirps.
  for (std::size_t k = 1; k < table.size(); ++k) chirps += std::stol(splitFields(table[k])[1]);
  EXPECT_EQ(std::to_string(chirps), row["onsets"]);
}

// to_chars without a format or precision writes the shortest text that reads back as the same
// double, such as 0.5 and not 0.500000. The expected lines can then be compared with the runner's
// tables byte for byte. It writes no terminating zero, so the string is built from the start and
// end pointers; 32 characters are enough for any double in this form.
std::string shortest(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

TEST(Research, TheRunsStatisticsAreThoseOfItsEvents) {
  // Long enough for the statistics to go through many blocks beside the run: they must
  // come out as the statistics of the written events, computed here one by one.
  const std::string dir = scratchDir("research_same");
  const RunResult result =
      runIn(dir, {"--mode", "all", "--seed", "3", "--chirps", "30000", "--set",
                  "individualCount=50", "--set", "shiftSpread=0.05", "--events", "e.csv",
                  "--summary", "s.csv", "--timeline", "t.csv"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The number of individuals has to repeat the run's --set. The other fields keep their defaults,
  // as the command names no sample step, window or synchrony option; change one side and the other
  // must follow.
  StatsSettings settings;
  settings.individualCount = 50;
  // Begins with the header, so that the whole timeline file can be compared at once, a missing or
  // surplus row included.
  std::vector<std::string> expected{"time_ms,order_parameter,r2"};
  ChorusStats stats;
  // The callback holds a reference to `expected` and appends a row for each sample handed to it,
  // so the vector must outlive the feeding of the onsets.
  startChorusStats(stats, settings, [&expected](const OrderSample& s) {
    expected.push_back(std::to_string(s.timeMs) + "," + shortest(s.orderParameter) + "," +
                       shortest(s.r2));
  });
  const std::vector<std::string> events = lines(readFile(dir + "/run/e.csv"));
  // The 30000 chirps asked for and the header. A short file stops the test here, before its
  // statistics are compared.
  ASSERT_EQ(events.size(), 30001u);
  for (std::size_t k = 1; k < events.size(); ++k) {
    const std::vector<std::string> f = splitFields(events[k]);
    addOnset(stats, std::stoll(f[0]), std::stoi(f[1]));
  }
  // Closes the series once the last onset is in. The sample count, the sums and the rows in
  // `expected` are compared after this call.
  finishChorusStats(stats);
  // Also keeps the divisions by the sample count below away from zero.
  ASSERT_GT(stats.samples, 1000);
  EXPECT_EQ(lines(readFile(dir + "/run/t.csv")), expected);
  std::map<std::string, std::string> row = parseSummary(readFile(dir + "/run/s.csv"));
  EXPECT_EQ(row["samples"], std::to_string(stats.samples));
  // Texts are compared with no tolerance, so the runner's sum and its division must give the very
  // same double as the ones here.
  EXPECT_EQ(row["mean_order_parameter"],
            shortest(stats.r1Sum / static_cast<double>(stats.samples)));
  EXPECT_EQ(row["mean_r2"], shortest(stats.r2Sum / static_cast<double>(stats.samples)));
  // Shared by the next two checks. Each function tells by its result whether there is such a time
  // and passes it out through this variable; without one, the summary's column is expected to be
  // blank.
  std::int64_t syncMs = 0;
  EXPECT_EQ(row["time_to_sync_ms"], firstPassage(stats, syncMs) ? std::to_string(syncMs) : "");
  EXPECT_EQ(row["last_entry_ms"], lastEntry(stats, syncMs) ? std::to_string(syncMs) : "");
  EXPECT_EQ(row["clusters"], std::to_string(stats.clusters));
  EXPECT_EQ(row["top_leader"], std::to_string(topLeader(stats)));
  EXPECT_EQ(row["mean_period_ms"], shortest(meanInterval(stats.intervals)));
}

TEST(Research, EveryModeTakesTheStatistics) {
  const std::string dir = scratchDir("research_modes");
  struct Case {
    // The option and its value. Both are used again below as the name of a summary column and its
    // expected content.
    const char* mode;
    std::vector<std::string> length;
  };
  // Six modes have their length set in chirps; ca2 is given a number of steps instead.
  const Case cases[] = {{"all", {"--chirps", "400"}},      {"line", {"--chirps", "400"}},
                        {"plane4", {"--chirps", "400"}},   {"plane8", {"--chirps", "400"}},
                        {"sequence", {"--chirps", "400"}}, {"ca1", {"--chirps", "400"}},
                        {"ca2", {"--steps", "1000"}}};
  for (const Case& c : cases) {
    std::vector<std::string> args{"--mode", c.mode, "--seed", "6", "--summary", "-"};
    args.insert(args.end(), c.length.begin(), c.length.end());
    const RunResult result = runIn(dir, args);
    ASSERT_EQ(result.exitCode, 0) << c.mode << ": " << result.err;
    std::map<std::string, std::string> row = parseSummary(result.out);
    EXPECT_EQ(row["mode"], c.mode);
    EXPECT_EQ(row["seed"], "6");
    // Dropping the two dashes turns the option into its column: "--chirps" is looked up as chirps,
    // "--steps" as steps.
    EXPECT_EQ(row[c.length[0].substr(2)], c.length[1]) << c.mode;
    EXPECT_GT(std::stoll(row["samples"]), 0) << c.mode;
    EXPECT_NE(row["mean_order_parameter"], "") << c.mode;
  }
}

TEST(Research, TheAutomatonsCellsAreItsIndividuals) {
  const std::string dir = scratchDir("research_ca2");
  // Every output goes to a named file here, so standard output has to stay empty.
  const std::vector<std::string> args{
      "--mode",    "ca2",    "--seed",     "4",        "--steps",
      "1000",      "--set",  "gridRows=6", "--set",    "gridColumns=7",
      "--summary", "s.csv",  "--timeline", "t.csv",    "--individuals",
      "i.csv",     "--plot", "p.png",      "--events", "e.csv",
      "--sample",  "50"};
  const RunResult result = runIn(dir, args);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "");
  std::map<std::string, std::string> row = parseSummary(readFile(dir + "/run/s.csv"));
  EXPECT_EQ(row["mode"], "ca2");
  EXPECT_EQ(row["steps"], "1000");
  EXPECT_EQ(row["gridRows"], "6");
  EXPECT_EQ(row["individualCount"], "");  // the automaton does not read it
  EXPECT_EQ(row["chirps"], "");
  const std::vector<std::string> events = lines(readFile(dir + "/run/e.csv"));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0], "time_ms,row,column,onset_ms");
  EXPECT_EQ(row["onsets"], std::to_string(events.size() - 1));
  // Its samples are those of every mode, made of the cells' onsets in the events.
  StatsSettings settings;
  // 6 rows of 7 columns, as set in the command: each cell counts as one individual.
  settings.individualCount = 42;
  settings.sampleMs = 50;
  std::vector<std::string> expected{"time_ms,order_parameter,r2"};
  ChorusStats stats;
  startChorusStats(stats, settings, [&expected](const OrderSample& s) {
    expected.push_back(std::to_string(s.timeMs) + "," + shortest(s.orderParameter) + "," +
                       shortest(s.r2));
  });
  for (std::size_t k = 1; k < events.size(); ++k) {
    const std::vector<std::string> f = splitFields(events[k]);
    // The onset is the fourth column, not the time in the first. Rows and columns count from 1 and
    // cells are numbered along the rows: row 2, column 3 is (2 - 1) * 7 + 3 = 10, and the last
    // cell, row 6, column 7, is 42.
    addOnset(stats, std::stoll(f[3]), (std::stoi(f[1]) - 1) * 7 + std::stoi(f[2]));
  }
  finishChorusStats(stats);
  ASSERT_GT(stats.samples, 10);
  EXPECT_EQ(lines(readFile(dir + "/run/t.csv")), expected);
  EXPECT_EQ(row["samples"], std::to_string(stats.samples));
  // The header and one row for each of the 42 cells.
  EXPECT_EQ(lines(readFile(dir + "/run/i.csv")).size(), 1u + 42u);
  // The first byte of a PNG is not a letter, so the name is looked for from the second byte.
  EXPECT_EQ(readFile(dir + "/run/p.png").substr(1, 3), "PNG");
}

// The summary shows the cell size the automaton's screen would draw with: the dialog's
// size, made smaller until the grid fits the screen.
TEST(Research, TheAutomatonsSummaryShowsTheFittedCellSize) {
  const std::string dir = scratchDir("research_ca2_cell_size");
  const struct {
    const char* side;
    // 50 cells of 6 pixels take 300, so 6 stays. 86 cells of 6 would take 516, and 5 brings them
    // to 430. 300 cells of 2 would still take 600, which leaves 1.
    const char* cellSize;
  } cases[] = {{"50", "6"}, {"86", "5"}, {"300", "1"}};
  for (const auto& c : cases) {
    const std::string side = c.side;
    const RunResult result =
        runIn(dir, {"--mode", "ca2", "--seed", "1", "--steps", "10", "--set", "gridRows=" + side,
                    "--set", "gridColumns=" + side, "--events", "none", "--summary", "-"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(parseSummary(result.out)["cellSize"], c.cellSize) << side;
  }
}

TEST(Research, EventsNoneWritesNothingToStandardOutput) {
  const std::string dir = scratchDir("research_none");
  const RunResult result =
      runIn(dir, {"--mode", "plane4", "--seed", "2", "--events", "none", "--summary", "s.csv"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "");
  // The exact list shows that no events file and no temporary file stays beside the summary.
  EXPECT_EQ(filesIn(dir + "/run"), std::vector<std::string>{"s.csv"});
}

TEST(Research, PlotsInEachFormat) {
  const std::string dir = scratchDir("research_plot");
  struct Case {
    const char* file;
    std::string signature;
  };
  // The first bytes by which each format is known. The runner is told the format through the file
  // name's ending alone.
  const Case cases[] = {
      {"run.png", "\x89PNG\r\n\x1a\n"}, {"run.svg", "<?xml"}, {"run.pdf", "%PDF-"}};
  for (const Case& c : cases) {
    const RunResult result =
        runIn(dir, {"--mode", "all", "--seed", "4", "--chirps", "400", "--events", "none", "--plot",
                    c.file, "--plot-size", "640x480"});
    ASSERT_EQ(result.exitCode, 0) << c.file << result.err;
    const std::string bytes = readFile(dir + "/run/" + c.file);
    EXPECT_EQ(bytes.substr(0, c.signature.size()), c.signature) << c.file;
    if (c.signature == "<?xml") {
      EXPECT_NE(bytes.find("<svg"), std::string::npos);
      // The closing quote is left out of the search, so a unit after the number is accepted.
      EXPECT_NE(bytes.find("width=\"640"), std::string::npos);
    }
    if (c.signature == "%PDF-") {
      // The marker stands at the end of a PDF, so finding it shows that the file was written
      // through to its end.
      EXPECT_NE(bytes.find("%%EOF"), std::string::npos);
    }
  }
  // The PNG's header holds its size: width and height, big-endian, after "IHDR".
  const std::string png = readFile(dir + "/run/run.png");
  // The width and height end at byte 24: 8 bytes of signature, 4 of chunk length, 4 of chunk type,
  // then 4 for each number. The reads below need all of them.
  ASSERT_GT(png.size(), 24u);
  // The casts matter where char is signed: a byte of 128 or more would otherwise become negative
  // and its sign bits would spoil the higher bytes. The width 640 is stored as 0, 0, 2, 128, which
  // gives 2 * 256 + 128.
  auto word = [&png](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) |
           (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(word(16), 640u);
  EXPECT_EQ(word(20), 480u);
}

TEST(Research, ProgressOnlyOnATerminal) {
  const std::string dir = scratchDir("research_progress");
  // One command line for both runs, so that the terminal is what differs between them. The summary
  // goes to /dev/null and events are off, which leaves the output to the progress line.
  const auto command = [](long chirps) {
    return std::string(ZIRP_BATCH_BINARY) + " --mode all --seed 1 --chirps " +
           std::to_string(chirps) + " --set individualCount=200 --events none --summary /dev/null";
  };
  // A steady clock, so that a change of the system time during a run cannot distort the length
  // measured.
  const auto secondsSince = [](std::chrono::steady_clock::time_point started) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  // The line appears once a run has lasted a second, and how many chirps fill a second
  // depends on the machine and its load: a run that ends too soon is grown and repeated.
  long chirps = 1500000;
  RunResult onTerminal;
  double seconds = 0;
  for (int attempt = 0; attempt < 5; ++attempt) {
    const auto started = std::chrono::steady_clock::now();
    // script(1) gives the program a pseudo-terminal as standard error.
    onTerminal = runExecutable("/usr/bin/script", {"-q", "-e", "-c", command(chirps), "/dev/null"},
                               RunOptions{}, dir);
    seconds = secondsSince(started);
    // The -e option makes script(1) end with the exit code of its command, so this checks the
    // batch runner and not just script.
    ASSERT_EQ(onTerminal.exitCode, 0) << onTerminal.err;
    // Enough once the line has shown a remaining time, or when the run lasted two seconds and
    // should have shown one; the checks below then decide.
    if (seconds >= 2.0 || onTerminal.out.find(" left") != std::string::npos) break;
    // Aims at three seconds and grows at most twentyfold. A run of 0.5 s gets six times the
    // chirps, 1500000 becoming 9000000; one of 0.1 s would ask for thirty times and gets twenty.
    // Runs that come here took less than 2 s, so the number grows by at least half.
    chirps = static_cast<long>(static_cast<double>(chirps) * std::min(20.0, 3.0 / seconds));
  }
  // The carriage return goes back to the start of the line and the escape sequence erases to its
  // end, so each report is drawn over the one before.
  EXPECT_NE(onTerminal.out.find("\r\033[Kzirpenchor-batch: "), std::string::npos) << onTerminal.out;
  EXPECT_NE(onTerminal.out.find(" a second, "), std::string::npos) << onTerminal.out;
  // The last report that was drawn; the wiping sequence has to come after it.
  const std::size_t lastLine = onTerminal.out.rfind(" left");
  ASSERT_NE(lastLine, std::string::npos)
      << chirps << " chirps in " << seconds << " s: " << onTerminal.out;
  // The line is wiped at the end.
  EXPECT_GT(onTerminal.out.rfind("\r\033[K"), lastLine);
  // The same run without a terminal says nothing.
  const RunResult plain = runExecutable("/bin/sh", {"-c", command(chirps)}, RunOptions{}, dir);
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(plain.err, "");
}

// Options added to a run that is valid without them, and a piece of the error they must cause. The
// checks print the first two entries of `args` as a label, so every case needs at least two.
struct RefusedCase {
  std::vector<std::string> args;
  const char* inMessage;
};

// Standard output named as a file is standard output: the events give way to it instead
// of writing between its lines.
TEST(Research, StandardOutputByNameIsStandardOutput) {
  const std::string dir = scratchDir("research_dev_stdout");
  const RunResult result = runIn(
      dir, {"--mode", "line", "--seed", "1", "--chirps", "3000", "--timeline", "/dev/stdout"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // This stream hides the helper function of the same name for the rest of the test.
  std::istringstream lines(result.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "time_ms,order_parameter,r2");
  int rows = 0;
  for (; std::getline(lines, line); ++rows) {
    // A timeline row has three fields and so two commas, an event row two fields and one comma. A
    // single event written in between would be caught here.
    ASSERT_EQ(std::count(line.begin(), line.end(), ','), 2) << line;
  }
  EXPECT_GT(rows, 10);
}

TEST(Research, BadOptionsEndWithTwoAndLeaveNothingBehind) {
  const std::string dir = scratchDir("research_refused");
  // Where two outputs are named and the second is refused, as with s.csv and missing/t.csv, the
  // first one is good by itself; these cases show that it does not stay behind either.
  const RefusedCase cases[] = {
      {{"--plot", "run.gif"}, ".png, .svg or .pdf"},
      {{"--plot", "run"}, ".png, .svg or .pdf"},
      {{"--summary", "missing/s.csv"}, "missing/s.csv"},
      {{"--summary", "s.csv", "--timeline", "missing/t.csv"}, "missing/t.csv"},
      {{"--events", "e.csv", "--plot", "missing/p.png"}, "missing/p.png"},
      {{"--summary", "s.csv", "--timeline", "."}, "folder"},
      {{"--sample", "0"}, "--sample"},
      {{"--sample", "010"}, "--sample"},
      {{"--window", "-5"}, "--window"},
      {{"--sync-level", "1.5"}, "--sync-level"},
      {{"--sync-level", ".9"}, "--sync-level"},
      {{"--sync-level", "0.9x"}, "--sync-level"},
      {{"--plot-size", "10x10", "--plot", "p.png"}, "--plot-size"},
      {{"--summary", "-", "--timeline", "-"}, "standard output"},
      {{"--summary", "-", "--events", "-"}, "standard output"},
      {{"--burn-in", "-1"}, "--burn-in"},
      {{"--sync-hold", "1.5"}, "--sync-hold"},
      {{"--threads", "0"}, "--threads: takes a whole number from 1 to 256"},
      {{"--threads", "257"}, "--threads: takes a whole number from 1 to 256"},
      {{"--threads", "two"}, "--threads: takes a whole number from 1 to 256"},
      {{"--summary", "s.csv", "--set", "meanPeriod=1"}, "meanPeriod"},
      // One file for two outputs, under one name or two; standard output under its names.
      {{"--events", "same.csv", "--summary", "same.csv"},
       "--events and --summary name the same file: same.csv"},
      {{"--timeline", "t.csv", "--individuals", "./t.csv"}, "name the same file: ./t.csv"},
      {{"--events", "-", "--timeline", "/dev/stdout"}, "standard output"},
      {{"--summary", "-", "--individuals", "/dev/fd/1"}, "standard output"},
      {{"--summary", ""}, "--summary: needs a file name or -"},
      {{"--plot", ""}, "--plot: needs a file name"},
      {{"--events", ""}, "--events: needs a file name, - or none"},
  };
  for (const RefusedCase& c : cases) {
    // This run is complete and valid, so a refusal comes from the options added to it.
    std::vector<std::string> args{"--mode", "line", "--seed", "1", "--chirps", "50"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult result = runIn(dir, args);
    EXPECT_EQ(result.exitCode, 2) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(result.out, "") << c.args[0];
    // One newline in all: the error is a single line, with no usage text after it.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find(c.inMessage), std::string::npos) << result.err;
    // All cases share this folder and it is not emptied in between, so a file left by one of them
    // would fail the later ones as well.
    EXPECT_EQ(filesIn(dir + "/run"), std::vector<std::string>{}) << c.args[0] << " " << c.args[1];
  }
}

TEST(Research, FileOutputsReplaceOnlyWhenComplete) {
  const std::string dir = scratchDir("research_replace");
  const std::string old = dir + "/run/s.csv";
  { std::ofstream(old) << "an older table\n"; }
  // A refused run keeps the older file as it was.
  RunResult result = runIn(
      dir, {"--mode", "line", "--seed", "1", "--summary", "s.csv", "--set", "individualCount=0"});
  EXPECT_EQ(result.exitCode, 2);
  // The run was refused for its settings, though its output name was good: the target must not be
  // emptied before the settings are accepted.
  EXPECT_EQ(readFile(old), "an older table\n");
  result = runIn(dir, {"--mode", "line", "--seed", "1", "--summary", "s.csv"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // rfind from position 0 can match at the very start and nowhere else, so this asks whether the
  // file begins with the summary's header.
  EXPECT_EQ(readFile(old).rfind("version,mode,seed,", 0), 0u);
  EXPECT_EQ(filesIn(dir + "/run"), std::vector<std::string>{"s.csv"});
  // A device is written in place, never replaced.
  result = runIn(dir, {"--mode", "line", "--seed", "1", "--summary", "/dev/null"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Renaming a finished temporary file over the device would leave a regular file in its place.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // A link is not replaced by a file, nor followed; a pipe nobody reads does not hang.
  fs::create_symlink("s.csv", dir + "/run/link.csv");
  // Opening a pipe for writing normally waits until someone reads from it, and here nobody does.
  ASSERT_EQ(mkfifo((dir + "/run/pipe").c_str(), 0600), 0);
  for (const char* path : {"link.csv", "pipe"}) {
    result = runIn(dir, {"--mode", "line", "--seed", "1", "--timeline", path});
    EXPECT_EQ(result.exitCode, 2) << path;
    EXPECT_NE(result.err.find(std::string("cannot write ") + path), std::string::npos)
        << result.err;
  }
  EXPECT_TRUE(fs::is_symlink(dir + "/run/link.csv"));
  // The link points to this file. Had the runner followed it, the file would now begin with the
  // timeline's header.
  EXPECT_EQ(readFile(old).rfind("version,mode,seed,", 0), 0u);
}

}  // namespace
}  // namespace zirp::e2e

namespace zirp::e2e {
namespace {

TEST(Replay, EveryModesRowRunsAgainIdentically) {
  const std::string dir = scratchDir("research_replay");
  struct Case {
    std::vector<std::string> args;
  };
  // Besides the modes, the rows cover changed settings and the statistics options: the synchrony
  // level and hold, the burn-in, the window and the sample step. A replay must recover these from
  // the row as well.
  const Case cases[] = {
      {{"--mode", "plane8", "--seed", "4", "--chirps", "100", "--set", "individualCount=9"}},
      {{"--mode", "all", "--seed", "2", "--chirps", "200", "--sync-level", "0.00001"}},
      {{"--mode", "line", "--seed", "2", "--chirps", "200", "--burn-in", "1000", "--sync-hold",
        "500", "--window", "30"}},
      {{"--mode", "plane4", "--seed", "3", "--chirps", "200"}},
      {{"--mode", "sequence", "--seed", "2", "--chirps", "200", "--set", "traceWidth=3"}},
      {{"--mode", "ca1", "--seed", "2", "--chirps", "200", "--sample", "70"}},
      {{"--mode", "ca2", "--seed", "1", "--steps", "500", "--set", "gridRows=4", "--set",
        "gridColumns=4"}},
  };
  std::string table;
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--summary", "-"});
    // The first run writes the header and the later ones add their row alone, so the table has one
    // header for all modes.
    if (!table.empty()) args.push_back("--no-header");
    const RunResult row = runIn(dir, args);
    ASSERT_EQ(row.exitCode, 0) << row.err;
    table += row.out;
  }
  { std::ofstream(dir + "/run/rows.csv") << table; }
  // No mode, seed or length is given: the rows carry them.
  const RunResult same = runIn(dir, {"--replay", "rows.csv"});
  EXPECT_EQ(same.exitCode, 0) << same.err;
  // Rows are counted from the first one under the header.
  EXPECT_EQ(same.out,
            "row 1 (plane8, seed 4): identical\nrow 2 (all, seed 2): identical\n"
            "row 3 (line, seed 2): identical\nrow 4 (plane4, seed 3): identical\n"
            "row 5 (sequence, seed 2): identical\nrow 6 (ca1, seed 2): identical\n"
            "row 7 (ca2, seed 1): identical\n7 of 7 rows identical\n");

  // An edited statistic is named; an edited setting makes another run.
  std::vector<std::string> rows = lines(table);
  std::vector<std::string> f = splitFields(rows[1]);
  const std::vector<std::string> names = splitFields(rows[0]);
  // Finds a column by its name in the header, so the test does not depend on where the column
  // stands.
  const auto at = [&names](const char* name) {
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
  };
  // Kept for the message expected below, which shows the edited value first and the recomputed one
  // after the arrow.
  const std::string clusters = f[at("clusters")];
  f[at("clusters")] = "12345";
  std::string edited = rows[0] + "\n";
  // Joins the fields again with a comma before each but the first. Blank fields stay in place,
  // because splitFields keeps them, the last one too.
  for (std::size_t k = 0; k < f.size(); ++k) edited += (k ? "," : "") + f[k];
  edited += "\n" + rows[2] + "\n";
  { std::ofstream(dir + "/run/edited.csv") << edited; }
  const RunResult differs = runIn(dir, {"--replay", "edited.csv"});
  // 1 stands for a table that was read and replayed with a difference; the two refusals below end
  // with 2.
  EXPECT_EQ(differs.exitCode, 1);
  EXPECT_EQ(differs.out, "row 1 (plane8, seed 4): differs in clusters 12345 -> " + clusters +
                             "\nrow 2 (all, seed 2): identical\n1 of 2 rows identical\n");

  const RunResult notATable = runIn(dir, {"--replay", "missing.csv"});
  EXPECT_EQ(notATable.exitCode, 2);
  // A replay takes its runs from the table, so a seed beside it is refused.
  const RunResult withOthers = runIn(dir, {"--replay", "rows.csv", "--seed", "1"});
  EXPECT_EQ(withOthers.exitCode, 2);
}

TEST(Replay, SettingsFileStartsFromARowAndSetOverridesIt) {
  const std::string dir = scratchDir("research_settings_file");
  const RunResult row =
      runIn(dir, {"--mode", "line", "--seed", "2", "--chirps", "200", "--set", "individualCount=7",
                  "--set", "shiftSpread=0.03", "--summary", "row.csv"});
  ASSERT_EQ(row.exitCode, 0) << row.err;
  const std::vector<std::string> table = lines(readFile(dir + "/run/row.csv"));
  // The two changed settings are left out of this command and have to come from the row.
  const RunResult again = runIn(dir, {"--mode", "line", "--seed", "2", "--chirps", "200",
                                      "--settings", "row.csv", "--summary", "-", "--no-header"});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  // Equal bytes mean that the settings, the seed and every statistic came out the same.
  EXPECT_EQ(again.out, table[1] + "\n");
  // Another mode takes what it reads; --set comes after the file.
  const RunResult other =
      runIn(dir, {"--mode", "all", "--seed", "2", "--chirps", "20", "--settings", "row.csv",
                  "--set", "shiftSpread=0.05", "--summary", "-"});
  ASSERT_EQ(other.exitCode, 0) << other.err;
  std::map<std::string, std::string> fields = parseSummary(other.out);
  EXPECT_EQ(fields["individualCount"], "7");
  // The row holds 0.03, so this value shows that the later --set won, while individualCount above
  // still comes from the file.
  EXPECT_EQ(fields["shiftSpread"], "0.05");
  { std::ofstream(dir + "/run/bad.txt") << "individualCount=7\nnosuch=1\n"; }
  const RunResult bad =
      runIn(dir, {"--mode", "all", "--seed", "2", "--settings", "bad.txt", "--summary", "s.csv"});
  EXPECT_EQ(bad.exitCode, 2);
  // The file may also be plain name=value lines. The message counts them from 1, and the first one
  // here is valid.
  EXPECT_EQ(bad.err,
            "zirpenchor-batch: --settings bad.txt: line 2: no setting is called nosuch (see "
            "--help)\n");
  // The refusal comes before the summary exists under its name.
  EXPECT_FALSE(std::filesystem::exists(dir + "/run/s.csv"));
}

TEST(Research, PairsOfEveryCouplingsNeighbours) {
  const std::string dir = scratchDir("research_pairs");
  struct Case {
    std::vector<std::string> args;
    // The number of different pairs of neighbours; each pair counts once, not once from either
    // side.
    std::size_t pairs;
    const char* neighboursOfOne;
  };
  // All with all: 10 * 9 / 2 = 45. A row of 10 has 9 gaps. A 3 x 3 grid has 6 pairs across and 6
  // down, 12, and 8 diagonal ones more make 20. The 3 x 4 grid of ca2 joins its opposite edges, so
  // each of the 12 cells brings one pair to the right and one below, 24; cell 1 then also touches
  // 4, at the end of its row, and 9, at the foot of its column.
  const Case cases[] = {
      {{"--mode", "all", "--chirps", "300", "--set", "individualCount=10"},
       45,
       "2 3 4 5 6 7 8 9 10"},
      {{"--mode", "sequence", "--chirps", "300", "--set", "individualCount=10"},
       45,
       "2 3 4 5 6 7 8 9 10"},
      {{"--mode", "line", "--chirps", "300", "--set", "individualCount=10"}, 9, "2"},
      {{"--mode", "ca1", "--chirps", "300", "--set", "individualCount=10"}, 9, "2"},
      {{"--mode", "plane4", "--chirps", "300", "--set", "individualCount=9"}, 12, "2 4"},
      {{"--mode", "plane8", "--chirps", "300", "--set", "individualCount=9"}, 20, "2 4 5"},
      {{"--mode", "ca2", "--steps", "1000", "--set", "gridRows=3", "--set", "gridColumns=4"},
       24,
       "2 4 5 9"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // The file names are the same for each case, so every run replaces the tables of the one
    // before.
    args.insert(args.end(),
                {"--seed", "5", "--events", "none", "--pairs", "p.csv", "--individuals", "i.csv"});
    const RunResult result = runIn(dir, args);
    ASSERT_EQ(result.exitCode, 0) << c.args[1] << ": " << result.err;
    const std::vector<std::string> pairs = lines(readFile(dir + "/run/p.csv"));
    ASSERT_EQ(pairs.size(), c.pairs + 1) << c.args[1];
    EXPECT_EQ(pairs[0], "individual_a,individual_b,phase_locking,mean_phase_difference,lead_ms");
    for (std::size_t k = 1; k < pairs.size(); ++k) {
      const std::vector<std::string> f = splitFields(pairs[k]);
      ASSERT_EQ(f.size(), 5u) << pairs[k];
      // The smaller number comes first, which also rules out an individual paired with itself.
      EXPECT_LT(std::stoi(f[0]), std::stoi(f[1])) << pairs[k];
      EXPECT_GE(std::stod(f[2]), 0) << pairs[k];
      EXPECT_LE(std::stod(f[2]), 1 + 1e-12) << pairs[k];
    }
    const std::vector<std::string> table = lines(readFile(dir + "/run/i.csv"));
    ASSERT_GT(table.size(), 1u);
    const std::vector<std::string> header = splitFields(table[0]), one = splitFields(table[1]);
    // The column is found by name; if it were missing, this would be the number of columns, which
    // the check below refuses for a row no longer than its header.
    const auto at = std::find(header.begin(), header.end(), "neighbours") - header.begin();
    ASSERT_LT(static_cast<std::size_t>(at), one.size());
    // The first row under the header belongs to individual 1. Its neighbours are separated by
    // spaces, so the list stays one field when the row is cut at commas.
    EXPECT_EQ(one[static_cast<std::size_t>(at)], c.neighboursOfOne) << c.args[1];
  }
}

}  // namespace
}  // namespace zirp::e2e
