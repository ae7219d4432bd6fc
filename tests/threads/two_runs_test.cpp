// Runs hold all their state: runs of different modes on threads of one process at once
// give, byte for byte, the rows each gives alone. CI also runs this under the thread
// sanitizer (.ci/tsan.sh), which reports any state the runs share.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_run.hpp"
#include "batch/grid_batch.hpp"
#include "model/run_mode.hpp"
#include "model/settings.hpp"

namespace zirp {
namespace {

struct Job {
  RunMode mode;
  std::uint64_t seed;
  std::int64_t length;  // chirps, or steps of the automaton
  std::vector<std::string> settings;
};

// The rows of one run as the batch runner's CSV writes them.
std::string rowsOf(const Job& job) {
  BatchOptions options;
  options.mode = job.mode;
  options.seed = job.seed;
  options.settings = job.settings;
  SimSettings settings;
  std::string error;
  EXPECT_TRUE(batchSettingsFor(options, settings, error)) << error;
  std::ostringstream rows;
  if (job.mode == Automaton) {
    GridBatchSink sink;
    sink.row = [&rows](const GridChirpRow& r) {
      rows << r.timeMs << ',' << r.row << ',' << r.column << ',' << r.onsetMs << '\n';
      return true;
    };
    runGridBatch(settings, job.seed, job.length, sink);
  } else {
    runChorusRows(job.mode, settings, job.seed, job.length, [&rows](std::int64_t t, int i) {
      rows << t << ',' << i << '\n';
      return true;
    });
  }
  return rows.str();
}

TEST(TwoRuns, OnTwoThreadsGiveWhatEachGivesAlone) {
  const std::vector<Job> jobs{
      {AllTogether, 7, 20000, {"individualCount=200", "chirpDuration=1"}},
      {Automaton, 3, 300, {"gridRows=40", "gridColumns=30", "colourByPhase=0"}},
      {SequenceLine, 11, 20000, {"individualCount=120"}},
      {PlaneEight, 5, 20000, {"individualCount=196"}},
      {SequenceAll, 2, 20000, {}},
      {Line, 9, 20000, {"individualCount=50", "synchronousStart=1"}},
  };
  // A live process generator, so that a run that drew from it would not repeat itself.
  seedRandom(1);
  std::vector<std::string> alone;
  for (const Job& job : jobs) {
    alone.push_back(rowsOf(job));
    ASSERT_GT(alone.back().size(), 1000u) << runModeName(job.mode);
  }
  // Neighbours in the list run at once, each pair with two different modes; then all of
  // them together.
  for (std::size_t first = 0; first + 1 < jobs.size(); ++first) {
    std::string a, b;
    std::thread one([&] { a = rowsOf(jobs[first]); });
    std::thread two([&] { b = rowsOf(jobs[first + 1]); });
    one.join();
    two.join();
    EXPECT_EQ(a, alone[first]) << runModeName(jobs[first].mode);
    EXPECT_EQ(b, alone[first + 1]) << runModeName(jobs[first + 1].mode);
  }
  std::vector<std::string> together(jobs.size());
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    threads.emplace_back([&, k] { together[k] = rowsOf(jobs[k]); });
  }
  for (std::thread& t : threads) t.join();
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    EXPECT_EQ(together[k], alone[k]) << runModeName(jobs[k].mode);
  }
}

// The process's settings and generator are the window program's; a run of the batch
// engines neither reads nor changes them.
TEST(TwoRuns, LeaveTheProcessSettingsAndGeneratorAlone) {
  simSettings() = SimSettings{};
  simSettings().individualCount = 3;
  seedRandom(99);
  const RandomState before = randomState();
  const std::string rows = rowsOf({AllTogether, 7, 500, {"individualCount=40"}});
  EXPECT_EQ(rowsOf({AllTogether, 7, 500, {"individualCount=40"}}), rows);
  EXPECT_EQ(simSettings().individualCount, 3);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(randomState().s[k], before.s[k]);
  simSettings() = SimSettings{};
}

}  // namespace
}  // namespace zirp
