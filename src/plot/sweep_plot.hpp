// The figure of a parameter sweep: one column of a joined summary table against another,
// every run as a dot and the mean of the runs at each value with its standard deviation.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "plot/run_plot.hpp"

namespace zirp {

// One run of the sweep: only the two columns drawn are kept, so that a table of millions
// of rows costs 16 bytes a row.
struct SweepRun {
  double x = 0, y = 0;
};

// Reads a CSV table with a header row (rows of zirpenchor-batch --summary) into its runs
// of column `xName` against `yName`, in increasing x and, at the same x, in the table's
// order; rows whose y is empty are skipped, and counted in `emptyY` when given (a measure
// such as time_to_sync_ms is empty for the runs that never reached it, so leaving them
// out silently would bias the means). False with one line in `error` when a column is
// missing or a value is not a finite number.
bool readSweepTable(std::istream& in, const std::string& xName, const std::string& yName,
                    std::vector<SweepRun>& runs, std::string& error,
                    std::int64_t* emptyY = nullptr);

// Student's t quantile at 0.975 for df >= 1 degrees of freedom, to three decimals: the
// half-width of a 95 % interval of a mean of n runs is t(n - 1) sd / sqrt(n).
double tQuantile975(std::size_t df);

struct SweepLabels {
  std::string title, xName, yName;
};
// `runs` as readSweepTable gives them.
bool writeSweepPlot(const std::vector<SweepRun>& runs, const std::string& path, int width,
                    int height, const SweepLabels& labels, const PlotWriter& write);

// A heatmap of a sweep over two settings: the mean of column `zName` at every pair of
// values of `xName` and `yName`, one cell each. Rows whose z is empty are counted in
// `emptyZ`; a missing column or a value that is no finite number is refused.
struct HeatCell {
  double x = 0, y = 0, sum = 0;
  std::int64_t runs = 0;
};
bool readHeatTable(std::istream& in, const std::string& xName, const std::string& yName,
                   const std::string& zName, std::vector<HeatCell>& cells, std::string& error,
                   std::int64_t& emptyZ);
struct HeatLabels {
  std::string title, xName, yName, zName;
};
// The cells as readHeatTable gives them: the distinct x values as columns and the y values
// as rows, in increasing order, each cell coloured by its mean from dark blue (the lowest
// mean) to yellow (the highest), with the mean and the number of runs written in it where
// it is large enough; pairs without a run stay grey.
bool writeHeatmap(const std::vector<HeatCell>& cells, const std::string& path, int width,
                  int height, const HeatLabels& labels, const PlotWriter& write);

}  // namespace zirp
