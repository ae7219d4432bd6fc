// The program as a whole, run headless: exit codes, the command line, pictures and dumps
// from the key script, and the save file failing in a folder where it cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "png_reader.hpp"
#include "run_program.hpp"

namespace zirp::e2e {
namespace {

namespace fs = std::filesystem;

struct Scratch {
  explicit Scratch(const std::string& name) : root(scratchDir(name)), run(root + "/run") {}
  std::string root, run;
  RunOptions options() const { return RunOptions{run, false, {}, {}}; }
};

int lineCount(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(Program, EndsWithZeroAfterExit) {
  Scratch dir("exit");
  for (const std::string keys : {"X", "x"}) {
    const RunResult result = runProgram({"--headless", "--keys", keys}, dir.options());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
  }
}

TEST(Program, RunningOutOfKeysEndsWithThree) {
  Scratch dir("nokeys");
  const RunResult result = runProgram({"--headless", "--keys", ""}, dir.options());
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_NE(result.err.find("key script ended"), std::string::npos) << result.err;
}

TEST(Program, KeysFileMayBeWrapped) {
  Scratch dir("keysfile");
  std::ofstream(dir.root + "/keys.txt") << "<Down>\n<Up>\r\nX\n";
  const RunResult result =
      runProgram({"--headless", "--keys-file", dir.root + "/keys.txt"}, dir.options());
  EXPECT_EQ(result.exitCode, 0) << result.err;
}

// A long script costs about a byte per key: a million keys within 16 MB beyond a short run.
TEST(Program, MillionKeyScriptStaysSmall) {
  Scratch dir("million_keys");
  const std::string path = dir.root + "/keys.txt";
  std::ofstream(path) << std::string(1'000'000, 'q') << "<Down><wait 1>X";
  // A sanitizer build would otherwise hold every freed block in quarantine for a while.
  RunOptions options = dir.options();
  options.setEnv = {{"ASAN_OPTIONS", "quarantine_size_mb=0:thread_local_quarantine_size_kb=0"}};
  const RunResult small = runProgram({"--headless", "--keys", "X"}, options);
  const RunResult large = runProgram({"--headless", "--keys-file", path}, options);
  ASSERT_EQ(large.exitCode, 0) << large.err;
  EXPECT_LT(large.peakRssKb - small.peakRssKb, 16 * 1024)
      << "peak " << large.peakRssKb << " kB against " << small.peakRssKb << " kB";
}

// A graphics command brackets even a cancelled dialog with the save file, so it leaves
// one behind.
TEST(Program, ScriptWritesPictureAndDumps) {
  Scratch dir("shot");
  const RunResult result = runProgram(
      {"--headless", "--seed", "1", "--keys", "A<shot a.png><text a.txt><attr a.attr><Esc>X"},
      dir.options());
  ASSERT_EQ(result.exitCode, 0) << result.err;

  const auto png = testing::readPng(dir.run + "/a.png");
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, 640);
  EXPECT_EQ(png.height, 400);
  EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png.paletteRgb.size(), 16u);
  ASSERT_EQ(png.indices.size(), 640u * 400u);
  // The desktop is red: a cell of row 12 at the screen's left edge, below the menu.
  EXPECT_EQ(png.indices[(11 * 16 + 8) * 640 + 0], 4);

  const std::string text = readFile(dir.run + "/a.txt");
  EXPECT_EQ(lineCount(text), 25);
  EXPECT_NE(text.find("Kommentar:"), std::string::npos);
  const std::string attr = readFile(dir.run + "/a.attr");
  EXPECT_EQ(attr.size(), 25u * 240u);
  EXPECT_EQ(fs::file_size(dir.run + "/SCHIRM.TMP"), 4096u);
}

// Seven Enters confirm the real-time dialog's seven fields; Esc ends the run. The save
// file puts back the screen as it looked when the command was chosen. (The attribute
// layer may differ in blank cells, whose text colour does not show.)
TEST(Program, GraphicsRunShowsCanvasAndRestoresTheScreen) {
  Scratch dir("graphics");
  const RunResult result = runProgram(
      {"--headless", "--seed", "7", "--keys",
       "<text before.txt><shot before.png>A<Enter><Enter><Enter><Enter><Enter><Enter><Enter>"
       "<wait 1000><shot g.png><Esc><text after.txt><shot after.png>X"},
      dir.options());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const auto png = testing::readPng(dir.run + "/g.png");
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, 640);
  EXPECT_EQ(png.height, 480);

  EXPECT_EQ(lineCount(readFile(dir.run + "/before.txt")), 25);
  EXPECT_EQ(readFile(dir.run + "/after.txt"), readFile(dir.run + "/before.txt"));
  const auto before = testing::readPng(dir.run + "/before.png");
  const auto after = testing::readPng(dir.run + "/after.png");
  ASSERT_TRUE(before.ok && after.ok);
  EXPECT_EQ(before.height, 400);
  EXPECT_TRUE(before.indices == after.indices);
}

// Every picture and dump of a run through the three real-time views, with waits, comes
// out byte for byte the same in a second run.
TEST(Program, SameSeedAndScriptGiveIdenticalFiles) {
  const std::vector<std::string> files{"s.png", "a.png",  "a.txt", "l.png",     "f.png",
                                       "f.txt", "f.attr", "e.txt", "SCHIRM.TMP"};
  const std::vector<std::string> args{
      "--headless", "--seed", "42", "--keys",
      "<shot s.png>A<Enter><wait 3000><shot a.png><text a.txt><Esc>L<Enter><wait 2500>"
      "<shot l.png><Esc>F<Enter><wait 4000><shot f.png><text f.txt><attr f.attr><Esc>"
      "<text e.txt>X"};
  std::vector<std::string> runs[2];
  for (auto& contents : runs) {
    Scratch dir("seed");
    const RunResult result = runProgram(args, dir.options());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const std::string& file : files) contents.push_back(readFile(dir.run + "/" + file));
    // The views were reached: their pictures are of the graphics screen.
    for (const char* shot : {"a.png", "l.png", "f.png"}) {
      EXPECT_EQ(testing::readPng(dir.run + "/" + shot).height, 480) << shot;
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_FALSE(runs[0][i].empty()) << files[i];
    EXPECT_TRUE(runs[0][i] == runs[1][i]) << files[i] << " differs between the runs";
  }
}

struct UsageCase {
  const char* what;
  std::vector<std::string> args;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
  *os << c.what;
}

class CommandLineError : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CommandLineError, ExitsWithTwoAndOneLine) {
  Scratch dir(std::string("usage_") + GetParam().what);
  const RunResult result = runProgram(GetParam().args, dir.options());
  EXPECT_EQ(result.exitCode, 2) << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_EQ(result.err.rfind("zirpenchor: ", 0), 0u) << result.err;
  EXPECT_LT(result.err.size(), 160u) << "one short line: " << result.err;
  EXPECT_NE(result.err.find("(see --help)\n"), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineError,
    ::testing::Values(
        UsageCase{"UnknownOption", {"--headless", "--colour"}},
        UsageCase{"StrayArgument", {"--headless", "extra"}},
        UsageCase{"SeedNotNumber", {"--headless", "--seed", "abc"}},
        UsageCase{"SeedNegative", {"--headless", "--seed", "-1"}},
        UsageCase{"SeedTooLarge", {"--headless", "--seed", "18446744073709551616"}},
        UsageCase{"SeedMissing", {"--headless", "--seed"}},
        UsageCase{"SeedOctal", {"--headless", "--seed", "010"}},
        UsageCase{"SeedHex", {"--headless", "--seed", "0x10"}},
        UsageCase{"SeedEmpty", {"--headless", "--seed", ""}},
        UsageCase{"ScaleOctal", {"--scale", "010"}},
        UsageCase{"ClockUnknown", {"--headless", "--clock", "fast"}},
        UsageCase{"ClockWithoutHeadless", {"--clock", "real"}},
        UsageCase{"ScaleWithHeadless", {"--headless", "--scale", "2"}},
        UsageCase{"ScaleZero", {"--scale", "0"}},
        UsageCase{"FreeMemoryNegative", {"--headless", "--free-memory", "-5"}},
        UsageCase{"FreeMemoryHex", {"--headless", "--free-memory", "0x10"}},
        UsageCase{"FreeMemoryTrailingText", {"--headless", "--free-memory", "12abc"}},
        UsageCase{"FreeMemoryTooLarge", {"--headless", "--free-memory", "99999999999999999999"}},
        UsageCase{"ScaleNotNumber", {"--scale", "two"}},
        UsageCase{"PaceWord", {"--headless", "--pace", "fast"}},
        UsageCase{"PaceZero", {"--headless", "--pace", "0"}},
        UsageCase{"PaceLeadingZero", {"--headless", "--pace", "05"}},
        UsageCase{"BothKeySources", {"--headless", "--keys", "X", "--keys-file", "k"}},
        UsageCase{"KeysFileMissing", {"--headless", "--keys-file", "/nonexistent/keys"}},
        UsageCase{"BadKeyScript", {"--headless", "--keys", "<Nope>X"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

TEST(Program, HelpAndVersion) {
  Scratch dir("help");
  const RunResult help = runProgram({"--help"}, dir.options());
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos) << help.out;
  const RunResult version = runProgram({"--version"}, dir.options());
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("zirpenchor ", 0), 0u) << version.out;
}

TEST(Program, NoDisplayPointsToHeadless) {
  Scratch dir("nodisplay");
  RunOptions options = dir.options();
  options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
  options.setEnv = {{"SDL_VIDEODRIVER", "x11"}};
  const RunResult result = runProgram({"--keys", "X"}, options);
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.err.find("--headless"), std::string::npos) << result.err;
}

// Both hold for root too: nothing can be created under a directory's name, nor in a
// folder that no longer exists.
struct UnwritableCase {
  const char* what;
  bool saveFileIsDirectory;
  bool folderRemoved;
  bool saveFileIsFifo;
  int code;
};

void PrintTo(const UnwritableCase& c, std::ostream* os) {
  *os << c.what;
}

class UnwritableFolder : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableFolder, FirstGraphicsCommandEndsTheProgram) {
  Scratch dir(std::string("unwritable_") + GetParam().what);
  if (GetParam().saveFileIsDirectory) fs::create_directory(dir.run + "/SCHIRM.TMP");
  if (GetParam().saveFileIsFifo) {
    ASSERT_EQ(mkfifo((dir.run + "/SCHIRM.TMP").c_str(), 0644), 0);
  }
  RunOptions options = dir.options();
  options.removeWorkDir = GetParam().folderRemoved;
  // The picture item comes after the command letter: it would be taken at the first key
  // read after the save, for instance by the command's dialog.
  const RunResult result =
      runProgram({"--headless", "--keys", "A<text " + dir.root + "/after.txt><Esc>X"}, options);
  const std::string code = std::to_string(GetParam().code);
  EXPECT_EQ(result.exitCode, GetParam().code) << result.err;
  EXPECT_NE(result.err.find("Runtime error " + code), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("SCHIRM.TMP"), std::string::npos) << result.err;
  EXPECT_FALSE(fs::exists(dir.root + "/after.txt"));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableFolder,
                         ::testing::Values(UnwritableCase{"SaveFileIsDirectory", true, false, false,
                                                          5},
                                           UnwritableCase{"FolderRemoved", false, true, false, 3},
                                           // would block for ever on the open
                                           UnwritableCase{"SaveFileIsFifo", false, false, true, 5}),
                         [](const auto& testInfo) { return std::string(testInfo.param.what); });

}  // namespace
}  // namespace zirp::e2e
