// The window's own keys as rules that need no window: the Pause key's clock and the
// Print key's screenshot, which must be the picture a <shot> writes at the same moment.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "machine_fixture.hpp"
#include "platform/canvas.hpp"
#include "platform/keyboard.hpp"
#include "platform/pause_clock.hpp"
#include "platform/screenshot.hpp"
#include "platform/text_console.hpp"
#include "scratch_dir.hpp"

namespace zirp {
namespace {

namespace fs = std::filesystem;

// Presses of the Pause key at raw times, then the program's time at later raw times.
TEST(PauseClock, StandsStillWhilePausedAndGoesOnWhereItStopped) {
  PauseClock clock;
  const struct {
    std::int64_t raw;
    bool press;
    std::int64_t program;  // expected after the press, if any
  } steps[] = {
      {0, false, 0},       {500, false, 500},    {1000, true, 1000},    // pause at 1000
      {1000, false, 1000}, {9000, false, 1000},                         // frozen
      {9000, true, 1000},  {9001, false, 1001},  {10000, false, 2000},  // on, 8000 later
      {12000, true, 4000}, {20000, false, 4000},                        // second pause
      {20500, true, 4000}, {21000, false, 4500},                        // pauses add up
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.raw);
    if (step.press) togglePause(clock, step.raw);
    EXPECT_EQ(programMicros(clock, step.raw), step.program);
  }
  EXPECT_FALSE(clock.paused);
  EXPECT_EQ(clock.pausedTotalMicros, 8000 + 8500);
}

TEST(Screenshot, FileNameFromLocalTimeWithAnAttemptSuffix) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 8;
  t.tm_sec = 9;
  EXPECT_EQ(screenshotFileName(t, 1), "zirpenchor-20260105-070809.png");
  EXPECT_EQ(screenshotFileName(t, 2), "zirpenchor-20260105-070809-2.png");
  EXPECT_EQ(screenshotFileName(t, 10), "zirpenchor-20260105-070809-10.png");
}

std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ScreenshotTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    dir_ = testing::scratchDir("window_keys",
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    MachineTest::TearDown();
  }

  // The screenshot and a key script's <shot> of the current moment, byte for byte.
  void expectScreenshotEqualsShot(std::time_t now, const std::string& expectedName) {
    std::string name, error;
    ASSERT_TRUE(saveScreenshot(now, ".", name, error)) << error;
    EXPECT_EQ(name, expectedName);
    typeKeys("<shot shot.png>x");
    EXPECT_EQ(readKey(), 'x');
    const std::string shot = fileBytes("shot.png");
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(fileBytes(name), shot);
  }

  fs::path dir_, previous_;
};

TEST_F(ScreenshotTest, TextAndGraphicsScreensAreTheShotOfTheSameMoment) {
  std::time_t now = 1'800'000'000;
  std::tm local{};
  localtime_r(&now, &local);

  setTextBackground(2);
  setTextColour(14);
  writeText("Zirpen");
  expectScreenshotEqualsShot(now, screenshotFileName(local, 1));

  openGraphics();
  canvas().pixels[100 * kCanvasWidth + 200] = 12;
  // A second picture in the same second takes the next free name.
  expectScreenshotEqualsShot(now, screenshotFileName(local, 2));
}

TEST_F(ScreenshotTest, SavedIntoTheFolderItIsGiven) {
  fs::create_directory("pictures");
  std::string name, error;
  ASSERT_TRUE(saveScreenshot(1'800'000'000, "pictures", name, error)) << error;
  EXPECT_EQ(fs::path(name).parent_path(), "pictures");
  EXPECT_TRUE(fs::is_regular_file(name));
}

// Which folder Print uses, for each way the desktop can name it; folders that do not
// exist are passed over.
TEST_F(ScreenshotTest, PicturesFolderFromTheEnvironmentTheDesktopsListOrHome) {
  const fs::path home = dir_ / "home";
  fs::create_directories(home / ".config");
  fs::create_directories(home / "Bilder");
  fs::create_directories(dir_ / "xdg");
  const auto writeUserDirs = [&](const std::string& line) {
    std::ofstream(home / ".config" / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
        << line << "\n";
  };
  const std::string xdg = (dir_ / "xdg").string(), homeText = home.string();
  const std::string missing = (dir_ / "missing").string();

  writeUserDirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"");
  EXPECT_EQ(picturesFolder(xdg.c_str(), homeText.c_str(), nullptr), xdg);
  EXPECT_EQ(picturesFolder(missing.c_str(), homeText.c_str(), nullptr), home / "Bilder");
  EXPECT_EQ(picturesFolder("", homeText.c_str(), nullptr), home / "Bilder");
  // XDG_CONFIG_HOME moves the list; without one there, ~/Pictures if it exists.
  EXPECT_EQ(picturesFolder(nullptr, homeText.c_str(), xdg.c_str()), ".");
  fs::create_directories(home / "Pictures");
  EXPECT_EQ(picturesFolder(nullptr, homeText.c_str(), xdg.c_str()), home / "Pictures");
  writeUserDirs("XDG_PICTURES_DIR=\"" + (dir_ / "xdg").string() + "\"");
  EXPECT_EQ(picturesFolder(nullptr, homeText.c_str(), nullptr), xdg);
  writeUserDirs("XDG_PICTURES_DIR=\"$HOME/Fotos\"");
  EXPECT_EQ(picturesFolder(nullptr, homeText.c_str(), nullptr), home / "Pictures");
  fs::remove(home / "Pictures");
  EXPECT_EQ(picturesFolder(nullptr, homeText.c_str(), nullptr), ".");
  EXPECT_EQ(picturesFolder(nullptr, nullptr, nullptr), ".");
}

}  // namespace
}  // namespace zirp
