// The batch runner's options for its research outputs (summary, timeline, table of
// individuals, plot), their help text, and the checks across them that no validator of
// the command line can make.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

namespace zirp {

struct ResearchOptions {
  // "-", "none" or a file; empty: not given, standard output unless another output is.
  std::string events;
  std::string summary;  // empty: none
  bool noHeader = false;
  std::string timeline;
  std::string individuals;
  std::string pairs;
  std::string plot;
  std::string plotSize = "1200x800";
  std::int64_t sampleMs = 100;
  std::int64_t windowMs = 100;
  std::string syncLevel = "0.9";
  std::int64_t burnInMs = 0;
  std::int64_t syncHoldMs = -1;  // -1: one mean period
  // The most threads the statistics of a run may use, the run's own included: 1 computes
  // them on the run's thread, 2 adds the worker, 3 the timeline's writer, 4 the phase
  // sums, 5 their second lane, 6 the sorting apart from the rest of the bookkeeping. 0: as
  // many as the CPUs this process may run on. Changes no output.
  int threads = 0;
};

// The most --threads.
constexpr int kMaxThreads = 256;

// The largest --sample and --window: a day of simulated time.
constexpr std::int64_t kMaxStatsMs = 86'400'000;
// The largest --burn-in and --sync-hold: the longest time a run can reach.
constexpr std::int64_t kMaxRunMs = 2'147'483'647;

void addResearchOptions(CLI::App& app, ResearchOptions& options);
// --threads, for the batch runner alone: the other callers keep the default.
void addThreadsOption(CLI::App& app, ResearchOptions& options);
// The exact definitions of the statistics, for --help.
std::string researchHelp();

// The options as the outputs use them.
struct CheckedResearchOptions {
  ResearchOptions options;  // --events gives way to another output on standard output
  double syncLevel = 0.9;
  int plotWidth = 0, plotHeight = 0;
};
// Reads the texts no validator has read (--sync-level, --plot-size), checks the plot's
// format and that one output at most goes to standard output, and sets a --threads not
// given to the CPUs this process may run on. False with one line in `error`.
bool checkResearchOptions(const ResearchOptions& given, CheckedResearchOptions& checked,
                          std::string& error);

}  // namespace zirp
