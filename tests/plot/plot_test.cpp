// The plot's bins that widen as a run grows, and the sweep table's reading.
#include <gtest/gtest.h>

#include <sstream>

#include "plot/run_plot.hpp"
#include "plot/sweep_plot.hpp"

namespace zirp {
namespace {

TEST(RunPlot, BinsWidenAndKeepWhatTheyHold) {
  RunPlot plot;
  startRunPlot(plot, 2);
  plotOnset(plot, 5, 1);
  plotOrder(plot, 5, 0.5);
  plotOrder(plot, 6, 1.0);
  EXPECT_EQ(plot.binMs, 1);
  // A time four times past the bins' end halves the resolution until it fits.
  plotOnset(plot, 4 * kPlotBins + 3, 2);
  EXPECT_EQ(plot.binMs, 8);
  EXPECT_EQ(plot.chirped[0], 1);  // individual 1's onset at 5 ms is now in bin 0
  EXPECT_EQ(plot.chirped[kPlotBins + (4 * kPlotBins + 3) / 8], 1);
  EXPECT_EQ(plot.orderCount[0], 2);
  EXPECT_DOUBLE_EQ(plot.orderSum[0], 1.5);
  int marks = 0;
  for (const std::uint8_t c : plot.chirped) marks += c;
  EXPECT_EQ(marks, 2);
  // The automaton's raster is its activity.
  startRunPlot(plot, kMaxRasterRows + 1);
  EXPECT_FALSE(plot.raster);
  EXPECT_TRUE(plot.chirped.empty());
}

TEST(PlotFormat, ByExtension) {
  EXPECT_TRUE(plotFormatKnown("a.png"));
  EXPECT_TRUE(plotFormatKnown("dir/a.SVG"));
  EXPECT_TRUE(plotFormatKnown("a.pdf"));
  EXPECT_FALSE(plotFormatKnown("a.gif"));
  EXPECT_FALSE(plotFormatKnown(".png"));
  EXPECT_FALSE(plotFormatKnown("png"));
}

TEST(SweepTable, GroupsByXInOrder) {
  std::istringstream table(
      "seed,shiftSpread,r\n"
      "1,0.1,0.5\n"
      "2,0.1,0.7\n"
      "1,0,0.9\n"
      "2,0,\n");
  std::vector<SweepPoint> points;
  std::string error;
  ASSERT_TRUE(readSweepTable(table, "shiftSpread", "r", points, error)) << error;
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].x, 0);
  EXPECT_EQ(points[0].ys, std::vector<double>{0.9});  // the empty value left out
  EXPECT_EQ(points[1].x, 0.1);
  EXPECT_EQ(points[1].ys, (std::vector<double>{0.5, 0.7}));
}

TEST(SweepTable, RefusesWhatItCannotRead) {
  struct Case {
    const char* table;
    const char* inError;
  };
  const Case cases[] = {{"", "empty"},
                        {"seed,r\n1,0.5\n", "no column shiftSpread"},
                        {"shiftSpread,r\n0.1,0.5,3\n", "row 2"},
                        {"shiftSpread,r\n0.1,high\n", "not a number"}};
  for (const Case& c : cases) {
    std::istringstream in(c.table);
    std::vector<SweepPoint> points;
    std::string error;
    EXPECT_FALSE(readSweepTable(in, "shiftSpread", "r", points, error)) << c.table;
    EXPECT_NE(error.find(c.inError), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace zirp
