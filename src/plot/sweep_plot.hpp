// The figure of a parameter sweep: one column of a joined summary table against another,
// every run as a dot and the mean of the runs at each value with its standard deviation.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "plot/run_plot.hpp"

namespace zirp {

struct SweepPoint {
  double x = 0;
  std::vector<double> ys;  // one per run with this x, in the table's order
};

// Reads a CSV table with a header row (rows of zirpenchor-batch --summary) and groups
// column `yName` by column `xName`, in increasing x; rows whose y is empty are skipped.
// False with one line in `error` when a column is missing or a value is not a number.
bool readSweepTable(std::istream& in, const std::string& xName, const std::string& yName,
                    std::vector<SweepPoint>& points, std::string& error);

struct SweepLabels {
  std::string title, xName, yName;
};
bool writeSweepPlot(const std::vector<SweepPoint>& points, const std::string& path, int width,
                    int height, const SweepLabels& labels, const PlotWriter& write);

}  // namespace zirp
