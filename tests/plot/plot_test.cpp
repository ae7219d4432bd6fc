// The plot's bins that widen as a run grows, the sweep table's reading, and axes for any
// finite data.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <sstream>

#include "plot/plot_axes.hpp"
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
  // Doubling stops at the first width that covers the time: bins of 4 ms end just before 4 *
  // kPlotBins, so 4 * kPlotBins + 3 needs 8 ms.
  EXPECT_EQ(plot.binMs, 1);
  // A time four times past the bins' end halves the resolution until it fits.
  plotOnset(plot, 4 * kPlotBins + 3, 2);
  EXPECT_EQ(plot.binMs, 8);
  EXPECT_EQ(plot.chirped[0], 1);  // individual 1's onset at 5 ms is now in bin 0
  // The marks lie row after row with kPlotBins bins each. Individuals count from 1, so individual
  // 2's row starts at kPlotBins.
  EXPECT_EQ(plot.chirped[kPlotBins + (4 * kPlotBins + 3) / 8], 1);
  // The orders at 5 and 6 ms had a bin each at 1 ms. Both now fall in bin 0, where counts and sums
  // are added, 0.5 + 1.0 = 1.5, so the mean is still that of the single values.
  EXPECT_EQ(plot.orderCount[0], 2);
  EXPECT_DOUBLE_EQ(plot.orderSum[0], 1.5);
  // Two marks in the whole raster show that widening left no stale copy in the bins the onsets
  // came from.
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
  // A name that is only an extension is refused, as is one without a dot.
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
  std::vector<SweepRun> runs;
  std::string error;
  // Starts at a value no count can have, so the check below proves that the reader set it.
  std::int64_t emptyY = -1;
  ASSERT_TRUE(readSweepTable(table, "shiftSpread", "r", runs, error, &emptyY)) << error;
  // The empty value is left out and counted; runs at one x keep the table's order.
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(emptyY, 1);
  // The row with x = 0 stands third in the table but comes first here, while 0.5 stays ahead of
  // 0.7 at x = 0.1.
  const double expected[][2] = {{0, 0.9}, {0.1, 0.5}, {0.1, 0.7}};
  for (std::size_t k = 0; k < runs.size(); ++k) {
    EXPECT_EQ(runs[k].x, expected[k][0]) << k;
    EXPECT_EQ(runs[k].y, expected[k][1]) << k;
  }
}

TEST(SweepTable, TQuantilesOfTheIntervals) {
  // Pairs of degrees of freedom and the 0.975 quantile of Student's t, which falls towards the
  // normal distribution's 1.960. The values are rounded to three decimals, so the tolerance is
  // just over half a unit of the third.
  const std::pair<std::size_t, double> cases[] = {
      {1, 12.706}, {3, 3.182}, {4, 2.776}, {30, 2.042}, {60, 2.000}, {120, 1.980}, {100000, 1.960}};
  for (const auto& [df, t] : cases) EXPECT_NEAR(tQuantile975(df), t, 6e-4) << df;
}

TEST(SweepTable, HeatmapCellsAreTheMeansOfEachPair) {
  std::istringstream table(
      "seed,a,b,z\n"
      "1,0,10,0.2\n"
      "2,0,10,0.4\n"
      "1,0,20,0.9\n"
      "1,1,10,\n"
      "2,1,10,0.5\n");
  std::vector<HeatCell> cells;
  std::string error;
  std::int64_t emptyZ = -1;
  ASSERT_TRUE(readHeatTable(table, "a", "b", "z", cells, error, emptyZ)) << error;
  EXPECT_EQ(emptyZ, 1);
  ASSERT_EQ(cells.size(), 3u);
  // Each row is x, y, mean and runs. Pair (0, 10) gives (0.2 + 0.4) / 2 = 0.3 from two runs; pair
  // (1, 10) has one empty z, which does not count as a run, so its mean is 0.5 / 1.
  const double expected[][4] = {{0, 10, 0.3, 2}, {0, 20, 0.9, 1}, {1, 10, 0.5, 1}};
  for (std::size_t k = 0; k < cells.size(); ++k) {
    EXPECT_EQ(cells[k].x, expected[k][0]) << k;
    EXPECT_EQ(cells[k].y, expected[k][1]) << k;
    EXPECT_NEAR(cells[k].sum / static_cast<double>(cells[k].runs), expected[k][2], 1e-12) << k;
    EXPECT_EQ(cells[k].runs, static_cast<std::int64_t>(expected[k][3])) << k;
  }
  std::string bytes;
  // The picture is handed over in pieces, which are joined here in memory.
  EXPECT_TRUE(writeHeatmap(cells, "h.png", 400, 300, {"t", "a", "b", "z"},
                           [&bytes](std::string_view part) { bytes += part; }));
  // A PNG begins with the byte 0x89, and the letters follow from index 1.
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  std::istringstream missing("seed,a,b\n1,0,10\n");
  EXPECT_FALSE(readHeatTable(missing, "a", "b", "z", cells, error, emptyZ));
  EXPECT_EQ(error, "the table has no column z");
}

TEST(SweepTable, RefusesWhatItCannotRead) {
  struct Case {
    const char* table;
    const char* inError;
  };
  // Rows are counted with the header as row 1, so the first data row, with a field too many, is
  // row 2. 1e309 is beyond the range of a double.
  const Case cases[] = {{"", "empty"},
                        {"seed,r\n1,0.5\n", "no column shiftSpread"},
                        {"shiftSpread,r\n0.1,0.5,3\n", "row 2"},
                        {"shiftSpread,r\n0.1,high\n", "not a finite number"},
                        {"shiftSpread,r\n1e309,0.5\n", "not a finite number"},
                        {"shiftSpread,r\nnan,0.5\n", "not a finite number"}};
  for (const Case& c : cases) {
    std::istringstream in(c.table);
    std::vector<SweepRun> runs;
    std::string error;
    EXPECT_FALSE(readSweepTable(in, "shiftSpread", "r", runs, error)) << c.table;
    EXPECT_NE(error.find(c.inError), std::string::npos) << error;
  }
}

// Any finite data gives an axis with a few ticks inside it, in increasing order, whose
// labels tell them apart: data a subnormal apart, data beyond what a difference can hold,
// one value too large for a half unit to show.
TEST(AxisTicks, AnyFiniteDataGivesTicksThatCanBeToldApart) {
  struct Case {
    const char* what;
    double low, high, padFraction;
  };
  constexpr double most = std::numeric_limits<double>::max();
  // The hard cases sit at the limits of double: 4e-324 is stored as the smallest subnormal, with
  // nothing between it and 0; 1e308 - -1e308 overflows to infinity; at 1e17 neighbouring doubles
  // are 16 apart, so the two ends have no value between them.
  const Case cases[] = {{"ordinary", 0, 0.1, 0.05},
                        {"one value", 0.3, 0.3, 0.05},
                        {"subnormal apart", 0, 4e-324, 0.05},
                        {"both subnormal", -4e-324, 4e-324, 0.05},
                        {"opposite huge", -1e308, 1e308, 0.05},
                        {"the extremes", -most, most, 0.05},
                        {"huge single", 6666666666666666666666.1, 6666666666666666666666.1, 0.05},
                        {"huge, a unit apart", 1e17, 1e17 + 16, 0.05},
                        {"seed column", 0, 18446744073709551615.0, 0.05},
                        {"y from zero to huge", 0, 3333166666, 0}};
  for (const Case& c : cases) {
    double low = c.low, high = c.high;
    // Widens low and high in place. The checks after it allow the range to grow but not to cut off
    // data.
    drawableRange(low, high, c.padFraction, 0.5);
    ASSERT_TRUE(std::isfinite(low) && std::isfinite(high) && low < high) << c.what;
    EXPECT_LE(low, c.low) << c.what;
    EXPECT_GE(high, c.high) << c.what;
    for (const int parts : {5, 8}) {
      double step = 0;
      const std::vector<double> ticks = axisTicks(low, high, parts, step);
      ASSERT_GE(ticks.size(), 2u) << c.what;
      EXPECT_LE(ticks.size(), static_cast<std::size_t>(3 * parts)) << c.what;
      std::set<std::string> labels;
      for (std::size_t k = 0; k < ticks.size(); ++k) {
        // A tick may miss the end of the range by rounding, so a millionth of a step is allowed.
        EXPECT_GE(ticks[k], low - step * 1e-6) << c.what;
        EXPECT_LE(ticks[k], high + step * 1e-6) << c.what;
        if (k > 0) {
          EXPECT_GT(ticks[k], ticks[k - 1]) << c.what;
        }
        const std::string label = tickText(ticks[k], step);
        EXPECT_LT(label.size(), 24u) << c.what << ": " << label;
        labels.insert(label);
      }
      // The set drops repeated labels, so equal sizes mean that no two ticks read the same.
      EXPECT_EQ(labels.size(), ticks.size()) << c.what;
    }
  }
}

TEST(AxisTicks, LabelsInFixedDecimalsWhereTheyFit) {
  struct Case {
    double value, step;
    const char* text;
  };
  // The step sets the decimals: 1e-17 at step 0.1 shows as 0.0. With an exponent, the step sets
  // the digits too: 2e21 at step 1e20 needs one decimal, 3e-12 at step 1e-12 none.
  const Case cases[] = {{0.2, 0.1, "0.2"},      {1e-17, 0.1, "0.0"},     {15, 5, "15"},
                        {-0.25, 0.05, "-0.25"}, {2e21, 1e20, "2.0e+21"}, {3e-12, 1e-12, "3e-12"},
                        {0, 1e300, "0"}};
  for (const Case& c : cases) EXPECT_EQ(tickText(c.value, c.step), c.text) << c.value;
}

TEST(PlotText, WhatIsNotUtf8IsReplaced) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string text, shown;
  };
  // Each offending byte gets its own replacement, so the three bytes of a surrogate give three.
  // Literals are split before "e" because it would otherwise be read as part of the hex escape.
  // The text with a zero byte needs its length given, or it would end at "a".
  const Case cases[] = {{"r_mean", "r_mean"},
                        {"Gr\xC3\xB6\xC3\x9F"
                         "e",
                         "Gr\xC3\xB6\xC3\x9F"
                         "e"},
                        {"gr\xF6\xDF"
                         "e",
                         "gr" + fffd + fffd + "e"},
                        {"\xC3", fffd},                        // cut short
                        {"\xC0\xAF", fffd + fffd},             // overlong
                        {"\xED\xA0\x80", fffd + fffd + fffd},  // a surrogate
                        {"\xF0\x9F\xA6\x97", "\xF0\x9F\xA6\x97"},
                        {std::string("a\0b", 3), "a" + fffd + "b"}};
  for (const Case& c : cases) EXPECT_EQ(printableText(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace zirp
