// The batch runner's outputs beyond the chirps themselves: a summary row of the run's
// statistics, the order parameter over time, a table per individual, a plot, and a
// progress line on a terminal (options in research_options.hpp, the worker thread in
// onset_worker.hpp, the summary's columns in summary_columns.hpp). Every mode hands its onsets to
// the sink made here; the statistics are those of stats/chorus_stats.hpp.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "batch/batch_run.hpp"
#include "batch/grid_batch.hpp"
#include "batch/onset_worker.hpp"
#include "batch/progress.hpp"
#include "batch/research_options.hpp"
#include "model/settings.hpp"
#include "platform/output_file.hpp"
#include "stats/chorus_stats.hpp"

namespace zirp {

struct RunPlot;  // plot/run_plot.hpp

struct RunDescription {
  RunMode runMode = AllTogether;
  std::string mode;
  std::uint64_t seed = 0;
  std::int64_t length = 0;  // the run's --chirps, or --steps in mode ca2
  // Recorded onsets (zirpenchor-stats) rather than a run: no mode, seed, length or
  // settings, so their columns stay empty.
  bool recorded = false;
  std::string source;  // the recording's file, for the plot's title
  // The recording's neighbours (index 0 unused); empty: everyone hears everyone.
  std::vector<std::vector<std::int32_t>> neighbours;
};

// Lane 1's complete samples on their way to lane 0's thread: handed under the mutex, with
// the number below which lane 1 has handed every one.
struct LaneHandOver {
  std::mutex mutex;
  std::vector<LaneSample> handed;  // not yet taken by lane 0
  std::int64_t handedBelow = std::numeric_limits<std::int64_t>::min();
  std::vector<LaneSample> filling;  // lane 1's own, not yet handed
  LaneSamples waiting;              // lane 0's side
};

struct ResearchOutputs {
  ResearchOptions options;
  RunDescription run;
  SimSettings settings;  // the run's, taken when it starts: the outputs read no global
  int plotWidth = 0, plotHeight = 0;
  double syncLevel = 0.9;
  OutputFile events, summary;
  // The timeline and the statistics change on the worker's thread (if any), the rest on
  // the run's: each on cache lines of its own, so that neither slows the other.
  alignas(64) OutputFile timeline;
  alignas(64) ChorusStats stats;
  alignas(64) OutputFile individuals;
  EngineFacts facts;  // filled by the engine's run; empty for recorded onsets
  OutputFile pairs;
  std::unique_ptr<RunPlot> plot;
  std::int64_t onsets = 0;
  bool feedStats = false;  // some output is made of the statistics
  // The automaton's onsets of a step, when no worker sorts them in.
  std::vector<ChorusStats::Onset> stepOnsets;
  Progress progress;
  // The threads beside the run, as many as options.threads allows, in this order. The
  // timeline's writer comes third: its numbers' shortest texts cost about as much as the
  // statistics of an onset. Before the worker, which hands it rows, so that it is
  // destroyed after it.
  RowWorkerPtr<OrderSample> timelineWriter;
  // Fourth, the phase sums and what is made of the samples go on in `phases` on a thread
  // of their own behind the worker's bookkeeping (which is `stats`); after the timeline's
  // writer, which it hands samples, and before the worker.
  alignas(64) ChorusStats phases;
  // Fifth, when no pairs need every phase, the phase sums are shared by two lanes (see
  // kLaneSamples): `phases` is lane 0, which hands on the samples of both in order, and
  // this is lane 1, each on a thread of the phase worker.
  alignas(64) ChorusStats secondLane;
  LaneHandOver lanes;
  RowWorkerPtr<PhaseStep> phaseWorker;
  // Sixth, the worker only sorts the onsets into time order, and the rest of the
  // bookkeeping goes on in `booking` on a thread of its own, which hands the phase sums
  // their steps (`stats` takes its results at the end); stopped after the worker, before
  // the phase sums.
  alignas(64) ChorusStats booking;
  RowWorkerPtr<ChorusStats::Onset> releaseWorker;
  // Second, and first beside the run: the statistics and the plot.
  OnsetWorkerPtr worker;
  ResearchOutputs();
  ~ResearchOutputs();
};

// Checks the options that no validator of the command line can (the plot's format, one
// output at most on standard output) and opens every output. False with one line in
// `error`; then nothing is left behind.
bool openResearchOutputs(ResearchOutputs& outputs, const ResearchOptions& options,
                         const RunDescription& run, std::string& error);
// What runBatchRows hands the run to: `started` once the settings are in place, then
// `onset` for every row (false once an output has failed).
struct ResearchSink {
  OnsetSink onset;
  std::function<void()> started;
  EngineFacts* facts = nullptr;  // for the run to fill
};
ResearchSink researchSink(ResearchOutputs& outputs);
// What `started` does with the process's settings record, for a caller that holds the
// run's settings itself (runs on several threads, as the Python module has them).
void startResearch(ResearchOutputs& outputs, const SimSettings& settings);
// Instead of `started`, for recorded onsets of individuals 1..individualCount: the
// statistics begin on this thread (the onsets come as fast as they can be read).
void startRecordedOnsets(ResearchOutputs& outputs, int individualCount);
// The same for the automaton (ca2): its chirp starts are the events and the onsets of the
// statistics (cell (row, column) is individual (row - 1) * gridColumns + column), whose
// measures are those of every other mode; the plot counts the cells chirping.
struct ResearchGridSink {
  GridBatchSink grid;
  std::function<void()> started;
};
ResearchGridSink researchGridSink(ResearchOutputs& outputs);
void startResearchGrid(ResearchOutputs& outputs, const SimSettings& settings);
// After the run: sorts in the last onsets, writes the summary, the table and the plot,
// and puts every file in place. False with `error` when an output could not be written.
bool finishResearchOutputs(ResearchOutputs& outputs, std::string& error);
// After a refused or failed run: removes every file begun.
void discardResearchOutputs(ResearchOutputs& outputs);

}  // namespace zirp
