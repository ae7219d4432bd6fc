// The oscillator setup dialog and the reset command through the real program: values
// typed in one "O" are shown by the next, a refused value never arrives, and "D"
// brings back the defaults the dialog shows.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "run_program.hpp"

namespace zirp::e2e {
namespace {

// The ten columns of value that follow `label` on the dumped screen.
std::string valueAfter(const std::string& screen, const std::string& label) {
  const auto at = screen.find(label);
  if (at == std::string::npos) return "<" + label + "missing>";
  return screen.substr(at + label.size(), 10);
}

TEST(OscillatorSetupRun, EditsPersistUntilTheResetCommand) {
  const std::string dir = scratchDir("oscillator_setup_run");
  // 1001 is refused (the form stays on the field), then 1000 and 0.5 are confirmed;
  // the second "O" is dumped and cancelled; "D" resets; the third "O" is dumped.
  const RunResult result = runExecutable(
      ZIRP_BINARY,
      {"--headless", "--seed", "1", "--keys",
       "O1001<Enter>1000<Down>0.5<Down>9<Enter>O<text edited.txt><Esc>DO<text reset.txt><Esc>X"},
      RunOptions{dir, false, {}, {}}, dir + "/run");
  ASSERT_EQ(result.exitCode, 0) << result.err;

  const std::string edited = readFile(dir + "/edited.txt");
  EXPECT_EQ(valueAfter(edited, "Dauer des Chirps [1..1000 ms] "), "      1000");
  EXPECT_EQ(valueAfter(edited, "Phase d Sprungstelle [0,1]    "), "      0.50");
  EXPECT_EQ(valueAfter(edited, "1. Parameter Funktion<Sprung "), "    9.0000");
  EXPECT_EQ(valueAfter(edited, "1. Parameter Funktion>Sprung "), "   -0.8445");

  const std::string reset = readFile(dir + "/reset.txt");
  EXPECT_EQ(valueAfter(reset, "Dauer des Chirps [1..1000 ms] "), "       250");
  EXPECT_EQ(valueAfter(reset, "Phase d Sprungstelle [0,1]    "), "      0.72");
  const char* below[] = {"   -0.0467", "    0.7127", "   -1.8697", "    2.0308"};
  const char* above[] = {"   -0.8445", "    0.8773", "    0.0000", "    0.0000"};
  for (int k = 1; k <= 4; ++k) {
    const std::string n = std::to_string(k) + ". Parameter Funktion";
    EXPECT_EQ(valueAfter(reset, n + "<Sprung "), below[k - 1]) << k;
    EXPECT_EQ(valueAfter(reset, n + ">Sprung "), above[k - 1]) << k;
  }
}

TEST(SettingsFileRun, TheDialogsStartWithTheFilesValues) {
  const std::string dir = scratchDir("settings_file_run");
  struct Case {
    const char* name;
    std::string text;
  };
  // A lesson's NAME=VALUE lines and a summary row of the batch runner give the same start.
  const Case cases[] = {
      {"name=value", "# a lesson\nchirpDuration=333\nindividualCount=5\n"},
      {"summary row",
       "version,mode,seed,individualCount,chirpDuration,clusters\n"
       "0.2.0+unknown,line,3,5,333,17\n"},
  };
  for (const Case& c : cases) {
    { std::ofstream(dir + "/start.txt") << c.text; }
    const RunResult result = runExecutable(ZIRP_BINARY,
                                           {"--headless", "--seed", "1", "--settings", "start.txt",
                                            "--keys", "O<text o.txt><Esc>A<text a.txt><Esc>X"},
                                           RunOptions{dir, false, {}, {}}, dir + "/run");
    ASSERT_EQ(result.exitCode, 0) << c.name << ": " << result.err;
    // The field's value stands right-aligned after its label on the same line.
    const auto fieldLine = [](const std::string& screen, const std::string& label) {
      const auto at = screen.find(label);
      return at == std::string::npos ? std::string()
                                     : screen.substr(at, screen.find('\n', at) - at);
    };
    EXPECT_NE(fieldLine(readFile(dir + "/o.txt"), "Dauer des Chirps").find(" 333 "),
              std::string::npos)
        << c.name;
    EXPECT_NE(fieldLine(readFile(dir + "/a.txt"), "Individuenanzahl").find(" 5 "),
              std::string::npos)
        << c.name;
  }
  { std::ofstream(dir + "/start.txt") << "chirpDuration=5000\n"; }
  const RunResult refused =
      runExecutable(ZIRP_BINARY, {"--headless", "--settings", "start.txt", "--keys", "X"},
                    RunOptions{dir, false, {}, {}}, dir + "/run");
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.err,
            "zirpenchor: --settings start.txt: chirpDuration=5000 is outside the setting's range "
            "(see --help)\n");
}

TEST(SettingsFileRun, BothProgramsHelpListEverySettingWithRangeUnitAndDefault) {
  const std::string dir = scratchDir("settings_help");
  const RunResult desktop =
      runExecutable(ZIRP_BINARY, {"--help"}, RunOptions{dir, false, {}, {}}, dir + "/run");
  const RunResult batch =
      runExecutable(ZIRP_BATCH_BINARY, {"--help"}, RunOptions{dir, false, {}, {}}, dir);
  ASSERT_EQ(desktop.exitCode, 0);
  ASSERT_EQ(batch.exitCode, 0);
  for (const char* line :
       {"  individualCount   a whole number from 1 to 200 [individuals], default 16",
        "  phaseSpread       a number from 0.0 to 0.5 [fraction of a period], default 0.02",
        "  gridTorus         0, 1, true or false, default 1",
        "  cellSize          a whole number from 1 to 20 [pixels], default 6"}) {
    EXPECT_NE(desktop.out.find(line), std::string::npos) << line;
    EXPECT_NE(batch.out.find(line), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace zirp::e2e
