// The program zirpenchor-sweep-plot: draws one column of a joined table of
// zirpenchor-batch summary rows against another, for the figures of a parameter sweep.
#include <CLI/CLI.hpp>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "platform/output_file.hpp"
#include "platform/plain_decimal_option.hpp"
#include "platform/program_main.hpp"
#include "plot/sweep_plot.hpp"
#include "zirp_version.hpp"

namespace {

constexpr int kUsageExitCode = 2;

// Opens the figure's file, draws it through the writer `draw` is given and puts it in
// place; the exit code (the file is left behind on no failure).
int writeFigure(const std::string& plot, const std::function<bool(const zirp::PlotWriter&)>& draw) {
  // The bytes gather in `out` while `draw` runs, and only a drawing that reports success reaches
  // commitOutput. The writer refers to this local, so `draw` must not keep it after returning.
  zirp::OutputFile out;
  std::string error;
  if (!zirp::openOutput(out, plot, error)) {
    std::cerr << "zirpenchor-sweep-plot: " << error << "\n";
    return kUsageExitCode;
  }
  if (!draw([&out](std::string_view bytes) { zirp::csvRaw(out.csv, bytes); })) {
    zirp::discardOutput(out);
    std::cerr << "zirpenchor-sweep-plot: cannot draw " << plot << ": out of memory\n";
    return 1;
  }
  if (!zirp::commitOutput(out, error)) {
    std::cerr << "zirpenchor-sweep-plot: " << error << "\n";
    return 1;
  }
  return 0;
}

// Parses the options, checks the figure's name, reads the table and only then opens the output, so
// a bad command line or an unreadable table returns before any figure is begun. Giving --z selects
// the heatmap; without it the runs are drawn as dots with a line through their means. The result
// is the process's exit code.
int run(int argc, char** argv) {
  CLI::App app{"Draws a column of a sweep's summary table against another.",
               "zirpenchor-sweep-plot"};
  // These initial values are the defaults: CLI11 writes to a bound variable only when its option
  // is given.
  std::string table, xName = "shiftSpread", yName = "mean_order_parameter", plot, title;
  int width = 900, height = 600;
  app.add_option("table", table, "The joined summary table (CSV with its header), or -")
      ->required();
  app.add_option("--x", xName, "Column along the x axis (default shiftSpread)");
  app.add_option("--y", yName, "Column along the y axis (default mean_order_parameter)");
  std::string zName;
  app.add_option("--z", zName,
                 "A heatmap instead: the mean of this column at every pair of values of --x "
                 "and --y (two varied settings)");
  app.add_option("--plot", plot, "The figure: FILE.png, FILE.svg or FILE.pdf")->required();
  app.add_option("--title", title, "The figure's title (default: y against x)");
  zirp::addPlainDecimalOption<int>(app, "--width", width, 100, 10000,
                                   "Width in pixels or points (100 to 10000, default 900)");
  zirp::addPlainDecimalOption<int>(app, "--height", height, 100, 10000,
                                   "Height (100 to 10000, default 600)");
  app.footer(
      "Every run is a dot; the line joins the means of the runs at each x (the seeds), each\n"
      "with its 95 % t-interval (mean +- t(0.975, n - 1) sd / sqrt(n)) as a bar; with fewer\n"
      "than 5 runs at an x the interval rests on the t assumption alone (a bootstrap of so few\n"
      "is not meaningful, so none is drawn instead). Rows whose y is empty "
      "are left out, and standard error\n"
      "says how many (time_to_sync_ms, say, is empty for the runs that never synchronised).\n"
      "Exit codes: 0 done, 2 bad command line or table, 1 the figure could not be written.\n");
  app.set_version_flag("--version", std::string("zirpenchor-sweep-plot ") + ZIRP_VERSION);
  try {
    // CLI11 reports --help and --version by throwing as well. Both exception types derive from
    // ParseError, so their handlers must stand before the general one, or a request for help would
    // end as a usage error.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return zirp::printStandardOutput("zirpenchor-sweep-plot", app.help());
  } catch (const CLI::CallForVersion& version) {
    return zirp::printStandardOutput("zirpenchor-sweep-plot", std::string(version.what()) + "\n");
  } catch (const CLI::ParseError& error) {
    std::cerr << "zirpenchor-sweep-plot: " << error.what() << " (see --help)\n";
    return kUsageExitCode;
  }
  // Checked before the table is read, so a mistyped ending fails at once, even when the rows would
  // come from a slow pipe.
  if (!zirp::plotFormatKnown(plot)) {
    std::cerr << "zirpenchor-sweep-plot: --plot " << plot
              << ": the file name must end in .png, .svg or .pdf\n";
    return kUsageExitCode;
  }
  // Declared outside the branch because both readers below use it. For "-" it stays unopened and
  // std::cin is read in its place.
  std::ifstream file;
  if (table != "-") {
    file.open(table, std::ios::binary);
    if (!file) {
      std::cerr << "zirpenchor-sweep-plot: cannot read " << table << "\n";
      return kUsageExitCode;
    }
  }
  // An empty name means that --z was not given, so this whole branch returns by itself and the
  // code after it handles only the plain plot.
  if (!zName.empty()) {
    std::vector<zirp::HeatCell> cells;
    std::string error;
    std::int64_t emptyZ = 0;
    if (!zirp::readHeatTable(table == "-" ? std::cin : file, xName, yName, zName, cells, error,
                             emptyZ)) {
      std::cerr << "zirpenchor-sweep-plot: " << table << ": " << error << "\n";
      return kUsageExitCode;
    }
    // Rows without a z value are no error: the heatmap is still drawn from the others, and the
    // count goes to standard error.
    if (emptyZ > 0) {
      std::cerr << "zirpenchor-sweep-plot: left out " << emptyZ << " rows: their " << zName
                << " is empty\n";
    }
    // Without --title the heading is built from the column names, for example "mean c over a and
    // b" for --x a --y b --z c.
    const zirp::HeatLabels labels{
        title.empty() ? "mean " + zName + " over " + xName + " and " + yName : title, xName, yName,
        zName};
    // Capturing by reference is enough here, since writeFigure calls the function before it
    // returns, while cells and labels are still alive.
    return writeFigure(plot, [&](const zirp::PlotWriter& write) {
      return zirp::writeHeatmap(cells, plot, width, height, labels, write);
    });
  }
  std::vector<zirp::SweepRun> runs;
  std::string error;
  std::int64_t emptyY = 0;
  // The reader fills `runs` and counts the rows with an empty y separately, so a row left out this
  // way never becomes a zero in a mean.
  if (!zirp::readSweepTable(table == "-" ? std::cin : file, xName, yName, runs, error, &emptyY)) {
    std::cerr << "zirpenchor-sweep-plot: " << table << ": " << error << "\n";
    return kUsageExitCode;
  }
  if (emptyY > 0) {
    // Said every time: the means are of the other rows only.
    std::cerr << "zirpenchor-sweep-plot: left out " << emptyY << " of "
              << emptyY + static_cast<std::int64_t>(runs.size()) << " rows: their " << yName
              << " is empty\n";
  }
  // The default title names y first, so --x a --y b gives "b against a".
  const zirp::SweepLabels labels{title.empty() ? yName + " against " + xName : title, xName, yName};
  return writeFigure(plot, [&](const zirp::PlotWriter& write) {
    return zirp::writeSweepPlot(runs, plot, width, height, labels, write);
  });
}

}  // namespace

int main(int argc, char** argv) {
  // Hands `run` over as a callback together with the program's name, and its result becomes the
  // exit code of the process.
  return zirp::runProgram("zirpenchor-sweep-plot", argc, argv, run);
}
