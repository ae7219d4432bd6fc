// The text screen save file: a byte-exact round trip of screen memory, and the run-time
// error report with its code for each way the file can fail.
#include "shell/save_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "platform/text_console.hpp"
#include "shell/shell_fixture.hpp"

namespace zirp {
namespace {

namespace fs = std::filesystem;

// These tests write the text console's memory to a file and read it back, so they need the empty
// current directory that ScratchDirTest sets up. The success cases fill the memory, save it, then
// check the file's bytes or size, or the restored memory. The failure cases put an obstacle in
// place first and expect the call to end in a ProgramExit, which expectExit turns into a value to
// inspect.
class SaveFileTest : public ScratchDirTest {
 protected:
  SaveFileTest() : ScratchDirTest("save_file") {}

  static std::string fileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The i / 256 term shifts each block of 256 bytes by one, so neighbouring blocks differ: byte 0
  // is 0, byte 256 is 1793 cut to 8 bits, which is 1.
  static void fillPattern() {
    auto& memory = textConsole().memory;
    for (std::size_t i = 0; i < memory.size(); ++i)
      memory[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  }

  // Runs `action`, expects it to end the program, and returns the exit it gave.
  template <class Action>
  static ProgramExit expectExit(Action action) {
    try {
      action();
    } catch (const ProgramExit& exit) {
      return exit;
    }
    // ADD_FAILURE lets the function go on to return a value; FAIL would not compile here, since it
    // returns void.
    ADD_FAILURE() << "the program did not end";
    return {};
  }
};

TEST_F(SaveFileTest, RoundTripKeepsEveryByte) {
  fillPattern();
  // A copy, not a reference: the memory is zeroed below, and the restore is compared with this.
  const auto saved = textConsole().memory;
  saveTextScreen("SCHIRM.TMP");

  const std::string bytes = fileBytes("SCHIRM.TMP");
  ASSERT_EQ(bytes.size(), 4096u);
  EXPECT_TRUE(
      std::equal(saved.begin(), saved.end(), reinterpret_cast<const std::uint8_t*>(bytes.data())));

  textConsole().memory.fill(0);
  restoreTextScreen("SCHIRM.TMP");
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kTextColumns; ++column) {
      // Each cell is a character byte followed by its attribute: column 3 of row 1 is at 4 and 5.
      const int at = 2 * ((row - 1) * kTextColumns + column - 1);
      ASSERT_EQ(cellChar(column, row), saved[at]) << column << "," << row;
      ASSERT_EQ(cellAttribute(column, row), saved[at + 1]) << column << "," << row;
    }
  }
  EXPECT_EQ(textConsole().memory, saved);
}

TEST_F(SaveFileTest, SaveReplacesALongerOldFile) {
  // The temporary stream closes at the end of this statement, so all 10000 bytes are on disk
  // before the save.
  std::ofstream("SCHIRM.TMP", std::ios::binary) << std::string(10000, 'x');
  fillPattern();
  saveTextScreen("SCHIRM.TMP");
  EXPECT_EQ(fs::file_size("SCHIRM.TMP"), 4096u);
}

TEST_F(SaveFileTest, OnlyTwelveCharactersOfTheNameCount) {
  saveTextScreen("SCHIRM.TMP_and_more");
  EXPECT_TRUE(fs::exists("SCHIRM.TMP_a"));
  EXPECT_FALSE(fs::exists("SCHIRM.TMP_and_more"));
  // This name shares its first twelve characters with the saved one, so the restore finds that
  // file.
  restoreTextScreen("SCHIRM.TMP_aXYZ");
}

struct FailureCase {
  const char* what;
  bool save;
  void (*prepare)();
  int code;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.what;
}

class SaveFileFailure : public SaveFileTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SaveFileFailure, EndsTheProgramWithTheCode) {
  // Runs after SetUp, so the relative names land in the scratch directory.
  GetParam().prepare();
  const bool save = GetParam().save;
  const ProgramExit exit =
      expectExit([save] { save ? saveTextScreen("SCHIRM.TMP") : restoreTextScreen("SCHIRM.TMP"); });
  EXPECT_EQ(exit.code, GetParam().code) << exit.message;
  EXPECT_NE(exit.message.find(std::to_string(GetParam().code)), std::string::npos) << exit.message;
  EXPECT_NE(exit.message.find("SCHIRM.TMP"), std::string::npos) << exit.message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFileFailure,
    ::testing::Values(
        FailureCase{"RestoreWithoutFile", false, [] {}, 2},
        FailureCase{"RestoreOneByteShort", false,
                    [] { std::ofstream("SCHIRM.TMP", std::ios::binary) << std::string(4095, 'x'); },
                    100},
        // A directory in the way cannot be written even by root.
        FailureCase{"SaveOverDirectory", true, [] { fs::create_directory("SCHIRM.TMP"); }, 5}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

}  // namespace
}  // namespace zirp
