// A file that an output replaces keeps its permissions and owner, and a program ended by a
// signal leaves no temporary file beside its targets.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "run_program.hpp"

namespace zirp::e2e {
namespace {

namespace fs = std::filesystem;

struct ReplacedCase {
  const char* what;
  const char* script;  // sh with $1 zirpenchor, $2 zirpenchor-batch, $3 sweep-plot, $4 target
  const char* target;
};

void PrintTo(const ReplacedCase& c, std::ostream* os) {
  *os << c.what;
}

class ReplacedTarget : public ::testing::TestWithParam<ReplacedCase> {};

// Owned by nobody (where we may give a file away: as root) and private.
TEST_P(ReplacedTarget, KeepsItsModeAndOwner) {
  const ReplacedCase& c = GetParam();
  const std::string dir = scratchDir(std::string("replaced_") + c.what);
  const std::string target = dir + "/run/" + c.target;
  std::ofstream(target) << "old\n";
  ASSERT_EQ(chmod(target.c_str(), 0600), 0);
  const bool root = geteuid() == 0;
  constexpr uid_t kNobody = 65534;
  if (root) {
    ASSERT_EQ(chown(target.c_str(), kNobody, kNobody), 0);
  }
  const RunResult result = runExecutable(
      "/bin/sh",
      {"-c", c.script, "sh", ZIRP_BINARY, ZIRP_BATCH_BINARY, ZIRP_SWEEP_PLOT_BINARY, target},
      RunOptions{dir + "/run", false, {}, {}}, dir);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(readFile(target), "old\n");
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  if (root) {
    EXPECT_EQ(info.st_uid, kNobody);
    EXPECT_EQ(info.st_gid, kNobody);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplacedTarget,
    ::testing::Values(
        ReplacedCase{"BatchSummary",
                     "\"$2\" --mode line --seed 1 --chirps 50 --events none --summary \"$4\"",
                     "s.csv"},
        ReplacedCase{"SweepPlot",
                     "printf 'shiftSpread,mean_order_parameter\\n0,0.5\\n' > t.csv && "
                     "\"$3\" t.csv --plot \"$4\"",
                     "f.png"},
        ReplacedCase{"Shot", "\"$1\" --headless --seed 1 --keys \"<shot $4>X\"", "a.png"}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

class EndedBySignal : public ::testing::TestWithParam<const char*> {};

// A long run writing its events to a file is stopped as soon as its temporary file is
// there; it ends by the signal, and nothing but what stood there before is left.
TEST_P(EndedBySignal, LeavesNoTemporaryFile) {
  const std::string signal = GetParam();
  const std::string dir = scratchDir("signal_" + signal);
  const std::string script =
      "cd \"$2\" && echo old > e.csv\n"
      // A shell's background job starts with SIGINT ignored, which is kept: not here.
      "env --default-signal=INT \"$1\" --mode all --seed 1 --chirps 100000000 --events e.csv "
      "--summary s.csv &\n"
      "pid=$!\n"
      "for i in $(seq 1 200); do ls | grep -q 'e.csv.' && break; sleep 0.05; done\n"
      "kill -s " +
      signal +
      " $pid\n"
      "wait $pid\n"
      "echo $? > status\n";
  const RunResult result = runExecutable(
      "/bin/sh", {"-c", script, "sh", ZIRP_BATCH_BINARY, dir + "/run"}, RunOptions{}, dir);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_GT(std::stoi(readFile(dir + "/run/status")), 128);
  EXPECT_EQ(readFile(dir + "/run/e.csv"), "old\n");
  for (const auto& entry : fs::directory_iterator(dir + "/run")) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "e.csv" || name == "status") << name;
  }
}

INSTANTIATE_TEST_SUITE_P(EachSignal, EndedBySignal, ::testing::Values("INT", "TERM", "HUP", "PIPE"),
                         [](const auto& testInfo) { return std::string(testInfo.param); });

// A reader that stops early ends the batch runner by SIGPIPE: its summary's temporary goes.
TEST(EndedBySignal, BrokenPipeLeavesNoTemporaryFile) {
  const std::string dir = scratchDir("signal_broken_pipe");
  const RunResult result = runExecutable(
      "/bin/sh",
      {"-c",
       "\"$1\" --mode all --seed 1 --chirps 100000000 --summary s.csv | head -c 10 >/dev/null",
       "sh", ZIRP_BATCH_BINARY},
      RunOptions{dir + "/run", false, {}, {}}, dir);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(fs::is_empty(dir + "/run"));
}

}  // namespace
}  // namespace zirp::e2e
