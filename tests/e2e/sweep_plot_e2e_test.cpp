// The sweep's figure from tables no sweep of ours would write: any finite values end in a
// figure, in bounded time and memory, with nothing left beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "run_program.hpp"

namespace zirp::e2e {
namespace {

namespace fs = std::filesystem;

struct ExtremeTableCase {
  const char* what;
  const char* table;
  const char* x;
  const char* y;
  const char* figure;
};

void PrintTo(const ExtremeTableCase& c, std::ostream* os) {
  *os << c.what;
}

class SweepPlotOfExtremes : public ::testing::TestWithParam<ExtremeTableCase> {};

// A figure that does not end within the bound counts as a hang (timeout's 124).
TEST_P(SweepPlotOfExtremes, DrawsAFigureAndEnds) {
  const ExtremeTableCase& c = GetParam();
  const std::string dir = scratchDir(std::string("sweep_extreme_") + c.what);
  std::ofstream(dir + "/t.csv") << c.table;
  const RunResult result = runExecutable("/usr/bin/timeout",
                                         {"60", ZIRP_SWEEP_PLOT_BINARY, dir + "/t.csv", "--x", c.x,
                                          "--y", c.y, "--plot", dir + "/" + c.figure},
                                         RunOptions{}, dir);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string figure = readFile(dir + "/" + c.figure);
  const bool png = std::string(c.figure).ends_with(".png");
  EXPECT_EQ(figure.substr(0, png ? 4 : 5), png ? "\x89PNG" : "<?xml") << c.what;
  // Ticks that ran on would have made a figure of gigabytes.
  EXPECT_LT(result.peakRssKb, 256 * 1024) << c.what;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  for (const std::string& name : names) {
    EXPECT_TRUE(name == "t.csv" || name == c.figure || name == "run" || name == "stdout.txt" ||
                name == "stderr.txt")
        << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SweepPlotOfExtremes,
    ::testing::Values(
        ExtremeTableCase{"LargestSeed", "seed,mean_order_parameter\n18446744073709551615,0.4\n",
                         "seed", "mean_order_parameter", "s.png"},
        ExtremeTableCase{"Subnormal", "shiftSpread,mean_order_parameter\n4e-324,0.1\n0,0.2\n",
                         "shiftSpread", "mean_order_parameter", "s.png"},
        ExtremeTableCase{"OppositeHugeSvg",
                         "shiftSpread,mean_order_parameter\n1e308,0.1\n-1e308,0.2\n", "shiftSpread",
                         "mean_order_parameter", "i.svg"},
        ExtremeTableCase{"HugeSingleX", "x,y\n6666666666666666666666.1,3333166666\n", "x", "y",
                         "s.png"},
        // cairo refuses text that is not UTF-8; a name in Latin-1 must not lose the figure.
        ExtremeTableCase{"Latin1ColumnName",
                         "x,gr\xf6\xdf"
                         "e\n1,2\n",
                         "x",
                         "gr\xf6\xdf"
                         "e",
                         "s.png"},
        ExtremeTableCase{"HugeYs", "x,y\n1,1e308\n1,-1e308\n1,1.7e308\n2,-1.7e308\n", "x", "y",
                         "s.svg"}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

}  // namespace
}  // namespace zirp::e2e
