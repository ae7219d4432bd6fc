// Which threads a run's statistics start: as many as --threads allows, in the order the
// worker, the timeline's writer, the phase sums (chorus modes only), their second lane
// (without pairs), the sorting apart from the rest; by default as many as the CPUs the
// process may run on.
#include <gtest/gtest.h>
#include <sched.h>

#include <string>
#include <thread>
#include <vector>

#include "batch/batch_run.hpp"
#include "batch/grid_batch.hpp"
#include "batch/research_outputs.hpp"
#include "platform/usable_cpus.hpp"

namespace zirp {
namespace {

struct Started {
  bool worker = false, timelineWriter = false, phaseWorker = false;
  bool lanes = false, sortingApart = false;
  bool operator==(const Started&) const = default;
};

// The threads a short run with every output but the plot (or, without `pairs`, only the
// summary and the timeline) has once it runs.
Started startedWith(RunMode mode, int threads, bool pairs = true) {
  ResearchOptions options;
  options.events = "none";
  options.summary = options.timeline = "/dev/null";
  if (pairs) options.individuals = options.pairs = "/dev/null";
  options.threads = threads;
  RunDescription run;
  run.runMode = mode;
  run.mode = std::string(runModeName(mode));
  run.length = 200;
  ResearchOutputs outputs;
  std::string error;
  EXPECT_TRUE(openResearchOutputs(outputs, options, run, error)) << error;
  Started started;
  bool seen = false;
  const auto look = [&] {
    if (seen) return;
    seen = true;
    started = {outputs.worker != nullptr, outputs.timelineWriter != nullptr,
               outputs.phaseWorker != nullptr, outputs.phases.phaseLane == 0,
               outputs.releaseWorker != nullptr};
  };
  BatchOptions batch;
  batch.mode = mode;
  batch.seed = 1;
  batch.chirps = run.length;
  if (mode == Automaton) {
    batch.settings = {"gridRows=6", "gridColumns=6"};
    ResearchGridSink sink = researchGridSink(outputs);
    const auto row = sink.grid.row;
    sink.grid.row = [&](const GridChirpRow& r) {
      look();
      return row(r);
    };
    EXPECT_TRUE(runGridBatchRows(batch, run.length, sink.grid, error, sink.started)) << error;
  } else {
    batch.settings = {"individualCount=9"};
    const ResearchSink sink = researchSink(outputs);
    const auto onset = [&](std::int64_t timeMs, int individual) {
      look();
      return sink.onset(timeMs, individual);
    };
    EXPECT_TRUE(runBatchRows(batch, onset, error, sink.started, sink.facts)) << error;
  }
  EXPECT_TRUE(seen);
  EXPECT_TRUE(finishResearchOutputs(outputs, error)) << error;
  return started;
}

TEST(ResearchThreads, StartAsManyAsAllowedInTheirOrder) {
  struct Case {
    RunMode mode;
    int threads;
    bool pairs;
    Started started;
  };
  const Case cases[] = {
      {Line, 1, true, {false, false, false}},
      {Line, 2, true, {true, false, false}},
      {Line, 3, true, {true, true, false}},
      {Line, 4, true, {true, true, true}},
      {Line, 5, true, {true, true, true}},  // the pairs need every phase in one record
      {Line, 6, true, {true, true, true, false, true}},
      {Line, 256, true, {true, true, true, false, true}},
      {Line, 4, false, {true, true, true}},
      {Line, 5, false, {true, true, true, true}},
      {Line, 6, false, {true, true, true, true, true}},
      {SequenceAll, 4, true, {true, true, true}},
      {SequenceAll, 6, false, {true, true, true, true, true}},
      {Automaton, 1, true, {false, false, false}},
      {Automaton, 2, true, {true, false, false}},
      {Automaton, 3, true, {true, true, false}},
      {Automaton, 6, false, {true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(runModeName(c.mode)) + " " + std::to_string(c.threads) +
                 (c.pairs ? " with pairs" : ""));
    EXPECT_EQ(startedWith(c.mode, c.threads, c.pairs), c.started);
  }
}

// A process confined to one CPU (a Slurm task, taskset -c 0) computes on the run's thread
// alone; the default is the count of its CPUs.
TEST(ResearchThreads, ByDefaultAsManyAsTheCpusOfTheMask) {
  ResearchOptions options;
  CheckedResearchOptions checked;
  std::string error;
  ASSERT_TRUE(checkResearchOptions(options, checked, error)) << error;
  EXPECT_EQ(checked.options.threads, usableCpuCount());
  Started confined{true, true, true};
  std::thread one([&] {
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    int first = 0;
    while (!CPU_ISSET(first, &set)) ++first;
    CPU_ZERO(&set);
    CPU_SET(first, &set);
    ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
    confined = startedWith(Line, 0);
  });
  one.join();
  EXPECT_EQ(confined, (Started{false, false, false}));
}

}  // namespace
}  // namespace zirp
