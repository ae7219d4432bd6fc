// Programs started with a standard descriptor closed: no file they open takes its number,
// and output meant for it is reported lost, naming standard output.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>

#include "run_program.hpp"

namespace zirp::e2e {
namespace {

namespace fs = std::filesystem;

struct ClosedCase {
  const char* what;
  // Run by sh with $1 zirpenchor, $2 zirpenchor-batch, $3 zirpenchor-sweep-plot.
  const char* script;
  int exitCode;
  const char* err;  // standard error starts with this
};

void PrintTo(const ClosedCase& c, std::ostream* os) {
  *os << c.what;
}

class ClosedStandardDescriptor : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedStandardDescriptor, NoFileTakesItsPlace) {
  const ClosedCase& c = GetParam();
  const std::string dir = scratchDir(std::string("closed_fd_") + c.what);
  const RunResult result = runExecutable(
      "/bin/sh", {"-c", c.script, "sh", ZIRP_BINARY, ZIRP_BATCH_BINARY, ZIRP_SWEEP_PLOT_BINARY},
      RunOptions{dir + "/run", false, {}, {}}, dir);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  EXPECT_EQ(result.err.rfind(c.err, 0), 0u) << result.err;
  // The summary, where there is one, is a header and one row: nothing else went into it.
  if (fs::exists(dir + "/run/s.csv")) {
    const std::string summary = readFile(dir + "/run/s.csv");
    EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), 2) << summary.substr(0, 300);
    EXPECT_EQ(summary.rfind("version,mode,seed,", 0), 0u) << summary.substr(0, 300);
  }
  for (const auto& entry : fs::directory_iterator(dir + "/run")) {
    EXPECT_EQ(entry.path().filename().string().find(".csv."), std::string::npos) << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClosedStandardDescriptor,
    ::testing::Values(
        ClosedCase{"IndividualsOnClosedOutput",
                   "\"$2\" --mode ca2 --seed 1 --steps 50 --set gridRows=300 "
                   "--set gridColumns=300 --individuals - --summary s.csv >&-",
                   1, "zirpenchor-batch: cannot write standard output: Bad file descriptor"},
        ClosedCase{"EventsOnClosedOutput",
                   "\"$2\" --mode line --seed 1 --chirps 200 --summary s.csv >&-", 1,
                   "zirpenchor-batch: cannot write standard output: Bad file descriptor"},
        ClosedCase{"SummaryWithClosedInputAndError",
                   "\"$2\" --mode line --seed 1 --chirps 200 --events none --summary s.csv "
                   "<&- 2>&1 >/dev/null",
                   0, ""},
        ClosedCase{"BatchHelp", "\"$2\" --help >&-", 1,
                   "zirpenchor-batch: cannot write standard output: Bad file descriptor"},
        ClosedCase{"ProgramHelp", "\"$1\" --help >&-", 1,
                   "zirpenchor: cannot write standard output: Bad file descriptor"},
        ClosedCase{"SweepPlotHelp", "\"$3\" --help >&-", 1,
                   "zirpenchor-sweep-plot: cannot write standard output: Bad file descriptor"}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

}  // namespace
}  // namespace zirp::e2e
