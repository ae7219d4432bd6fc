// Output that is lost is never success, and nothing but a writable regular file is ever
// replaced: standard output on a full device, pictures and dumps aimed at links, devices,
// FIFOs, folders and read-only files, and a key script file that is a folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "run_program.hpp"

namespace zirp::e2e {
namespace {

namespace fs = std::filesystem;

int lineCount(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

struct FullOutputCase {
  const char* what;
  const char* binary;
  std::vector<std::string> args;
};

void PrintTo(const FullOutputCase& c, std::ostream* os) {
  *os << c.what;
}

class StandardOutputOnFullDevice : public ::testing::TestWithParam<FullOutputCase> {};

// /dev/full takes the open and refuses every write: the loss shows at a write in the
// middle of a long output, or only at the last flush of a short one.
TEST_P(StandardOutputOnFullDevice, EndsWithOneAndOneLine) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full here";
  const std::string dir = scratchDir(std::string("full_") + GetParam().what);
  const RunResult result =
      runExecutable(GetParam().binary, GetParam().args, RunOptions{}, dir, "/dev/full");
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_EQ(lineCount(result.err), 1) << result.err;
  EXPECT_NE(result.err.find("cannot write standard output: No space left on device"),
            std::string::npos)
      << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StandardOutputOnFullDevice,
    ::testing::Values(FullOutputCase{"BatchLong",
                                     ZIRP_BATCH_BINARY,
                                     {"--mode", "all", "--seed", "1", "--chirps", "100000"}},
                      FullOutputCase{"BatchShort",
                                     ZIRP_BATCH_BINARY,
                                     {"--mode", "all", "--seed", "1", "--chirps", "0"}},
                      FullOutputCase{"BatchHelp", ZIRP_BATCH_BINARY, {"--help"}},
                      FullOutputCase{"ProgramHelp", ZIRP_BINARY, {"--help"}},
                      FullOutputCase{"SweepPlotHelp", ZIRP_SWEEP_PLOT_BINARY, {"--help"}},
                      FullOutputCase{"SweepPlotVersion", ZIRP_SWEEP_PLOT_BINARY, {"--version"}},
                      FullOutputCase{"ProgramVersion", ZIRP_BINARY, {"--version"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

class BatchFileOnFullDevice : public ::testing::TestWithParam<const char*> {};

TEST_P(BatchFileOnFullDevice, EndsWithOneAndNamesTheFile) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full here";
  const std::string dir = scratchDir(std::string("full_file_") + (GetParam() + 2));
  const RunResult result =
      runExecutable(ZIRP_BATCH_BINARY,
                    {"--mode", "all", "--seed", "1", "--chirps", "2000", GetParam(), "/dev/full"},
                    RunOptions{}, dir);
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_EQ(result.err, "zirpenchor-batch: cannot write /dev/full: No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(EveryFileOption, BatchFileOnFullDevice,
                         ::testing::Values("--events", "--summary", "--timeline", "--individuals"),
                         [](const auto& testInfo) { return std::string(testInfo.param + 2); });

// A regular file on a full file system: a tmpfs of 64 kB, mounted in a mount namespace of
// the test's own (util-linux's unshare, as an unprivileged user through a user namespace).
// The output's file holds "old" before; `script` runs in sh with $1 the mount point, $2
// zirpenchor, $3 zirpenchor-batch and $4 the scratch folder outside the tmpfs.
struct FullFileSystemCase {
  const char* what;
  const char* script;
  const char* program;  // the one line on standard error starts with this
  const char* file;     // and names this file in the tmpfs
};

void PrintTo(const FullFileSystemCase& c, std::ostream* os) {
  *os << c.what;
}

class OutputOnFullFileSystem : public ::testing::TestWithParam<FullFileSystemCase> {};

TEST_P(OutputOnFullFileSystem, EndsWithOneAndKeepsTheOldFile) {
  const FullFileSystemCase& c = GetParam();
  const std::string root = scratchDir(std::string("full_fs_") + c.what);
  const std::string mount = root + "/fs";
  fs::create_directory(mount);
  const std::string script = std::string(
                                 "mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 77\n"
                                 ": > \"$4/mounted\"\n"
                                 "echo old > \"$1/") +
                             c.file + "\"\n" + c.script +
                             "\nrc=$?\n"
                             "ls \"$1\" > \"$4/listing\"\n"
                             "cp \"$1/" +
                             c.file +
                             "\" \"$4/kept\"\n"
                             "exit $rc\n";
  const RunResult result =
      runExecutable("/usr/bin/unshare",
                    {"--user", "--map-root-user", "--mount", "sh", "-c", script, "sh", mount,
                     ZIRP_BINARY, ZIRP_BATCH_BINARY, root},
                    RunOptions{root + "/run", false, {}, {}}, root);
  if (!fs::exists(root + "/mounted")) {
    GTEST_SKIP() << "cannot mount a tmpfs in a namespace of our own here: " << result.err;
  }
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_EQ(result.err, std::string(c.program) + "cannot write " + mount + "/" + c.file +
                            ": No space left on device\n");
  EXPECT_EQ(readFile(root + "/kept"), "old\n");
  // Nothing is left beside the target.
  const std::string listing = readFile(root + "/listing");
  EXPECT_TRUE(listing == std::string(c.file) + "\n" || listing == std::string(c.file) + "\nfill\n")
      << listing;
}

// The batch runner's rows would fill the tmpfs many times over; the program's pictures
// and dumps meet a tmpfs that a file of zeros has filled.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputOnFullFileSystem,
    ::testing::Values(
        FullFileSystemCase{"BatchEvents",
                           "\"$3\" --mode all --seed 1 --chirps 100000 --events \"$1/e.csv\"",
                           "zirpenchor-batch: ", "e.csv"},
        // A lost timeline: the summary, beside the tmpfs and complete, is not put in place
        // either (the script names it on standard error if it is).
        FullFileSystemCase{"BatchTimelineLost",
                           "\"$3\" --mode all --seed 5 --chirps 1000000 --events none --summary "
                           "\"$4/s.csv\" --timeline \"$1/t.csv\" --sample 1\n"
                           "r=$?; ls \"$4\" | grep '^s\\.csv' >&2; (exit $r)",
                           "zirpenchor-batch: ", "t.csv"},
        FullFileSystemCase{"GridTimelineLost",
                           "\"$3\" --mode ca2 --seed 5 --steps 100000 --summary \"$4/s.csv\" "
                           "--timeline \"$1/t.csv\" --sample 1\n"
                           "r=$?; ls \"$4\" | grep '^s\\.csv' >&2; (exit $r)",
                           "zirpenchor-batch: ", "t.csv"},
        FullFileSystemCase{"Shot",
                           "dd if=/dev/zero of=\"$1/fill\" bs=4k 2>/dev/null\n"
                           "\"$2\" --headless --seed 1 --keys \"<shot $1/a.png>X\"",
                           "", "a.png"},
        FullFileSystemCase{"Text",
                           "dd if=/dev/zero of=\"$1/fill\" bs=4k 2>/dev/null\n"
                           "\"$2\" --headless --seed 1 --keys \"<text $1/a.txt>X\"",
                           "", "a.txt"},
        FullFileSystemCase{"Attr",
                           "dd if=/dev/zero of=\"$1/fill\" bs=4k 2>/dev/null\n"
                           "\"$2\" --headless --seed 1 --keys \"<attr $1/a.attr>X\"",
                           "", "a.attr"}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

// What stands at the output path before the run; `keep` is what it must still hold.
enum class Target { Symlink, ReadOnlyFile, Fifo, Folder, DeviceLink };

struct RefusedTargetCase {
  const char* what;
  const char* item;  // shot, text or attr
  Target target;
};

void PrintTo(const RefusedTargetCase& c, std::ostream* os) {
  *os << c.what;
}

class OutputTargetRefused : public ::testing::TestWithParam<RefusedTargetCase> {};

TEST_P(OutputTargetRefused, CannotWriteWithOneAndLeavesItAlone) {
  const RefusedTargetCase& c = GetParam();
  const std::string root = scratchDir(std::string("target_") + c.what);
  const std::string path = root + "/out";
  const std::string victim = root + "/victim.txt";
  std::ofstream(victim) << "keep";
  switch (c.target) {
    case Target::Symlink:
      fs::create_symlink(victim, path);
      break;
    case Target::DeviceLink:
      fs::create_symlink("/dev/null", path);
      break;
    case Target::ReadOnlyFile:
      std::ofstream(path) << "keep";
      fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
      break;
    case Target::Fifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      break;
    case Target::Folder:
      fs::create_directory(path);
      break;
  }
  const RunResult result = runProgram(
      {"--headless", "--seed", "1", "--keys", std::string("<") + c.item + " " + path + ">X"},
      RunOptions{root + "/run", false, {}, {}});
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_EQ(result.err.rfind("cannot write " + path, 0), 0u) << result.err;
  EXPECT_EQ(lineCount(result.err), 1) << result.err;
  EXPECT_EQ(readFile(victim), "keep");
  const fs::file_status status = fs::symlink_status(path);
  switch (c.target) {
    case Target::Symlink:
    case Target::DeviceLink:
      EXPECT_TRUE(fs::is_symlink(status));
      break;
    case Target::ReadOnlyFile:
      EXPECT_EQ(readFile(path), "keep");
      break;
    case Target::Fifo:
      EXPECT_TRUE(fs::is_fifo(status));
      break;
    case Target::Folder:
      EXPECT_TRUE(fs::is_directory(status));
      break;
  }
  // Nothing is left beside the target either.
  for (const auto& entry : fs::directory_iterator(root)) {
    EXPECT_NE(entry.path().filename().string().rfind("out.", 0), 0u) << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputTargetRefused,
    ::testing::Values(RefusedTargetCase{"ShotOverSymlink", "shot", Target::Symlink},
                      RefusedTargetCase{"ShotOverDeviceLink", "shot", Target::DeviceLink},
                      RefusedTargetCase{"ShotOverReadOnlyFile", "shot", Target::ReadOnlyFile},
                      RefusedTargetCase{"ShotOverFifo", "shot", Target::Fifo},
                      RefusedTargetCase{"ShotOverFolder", "shot", Target::Folder},
                      RefusedTargetCase{"TextOverSymlink", "text", Target::Symlink},
                      RefusedTargetCase{"TextOverFifo", "text", Target::Fifo},
                      RefusedTargetCase{"AttrOverReadOnlyFile", "attr", Target::ReadOnlyFile}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

TEST(OutputTarget, WritableFileIsReplaced) {
  const std::string root = scratchDir("target_replaced");
  for (const char* name : {"a.png", "a.txt"}) std::ofstream(root + "/" + name) << "old";
  const RunResult result = runProgram({"--headless", "--seed", "1", "--keys",
                                       "<shot " + root + "/a.png><text " + root + "/a.txt>X"},
                                      RunOptions{root + "/run", false, {}, {}});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(readFile(root + "/a.png").substr(1, 3), "PNG");
  EXPECT_EQ(lineCount(readFile(root + "/a.txt")), 25);
}

// Both programs name the exit code of a lost output in their help.
TEST(OutputLost, HelpNamesTheExitCode) {
  const std::string dir = scratchDir("help_exit_codes");
  const RunResult program = runExecutable(ZIRP_BINARY, {"--help"}, RunOptions{}, dir);
  EXPECT_NE(program.out.find("1 no memory left for a chirp event, or an output"), std::string::npos)
      << program.out;
  const RunResult batch = runExecutable(ZIRP_BATCH_BINARY, {"--help"}, RunOptions{}, dir);
  EXPECT_NE(batch.out.find("an output could not be written"), std::string::npos) << batch.out;
}

TEST(KeysFile, FolderIsAReadError) {
  const std::string root = scratchDir("keys_folder");
  const RunResult result =
      runProgram({"--headless", "--keys-file", root}, RunOptions{root + "/run", false, {}, {}});
  EXPECT_EQ(result.exitCode, 2) << result.err;
  EXPECT_EQ(result.err,
            "zirpenchor: --keys-file: cannot read " + root + ": Is a directory (see --help)\n");
}

}  // namespace
}  // namespace zirp::e2e
