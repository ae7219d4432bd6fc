// --threads sets how many threads a run's statistics may use; every output is the same
// for every count.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run_program.hpp"

namespace zirp::e2e {
namespace {

// What a run writes: every output that the thread count could touch.
struct Outputs {
  std::string events, summary, timeline, individuals, pairs;
};

// With `pairs`, also the individuals and the pairs, which need every phase in one record;
// without, the phase sums may go to two lanes.
Outputs runWithThreads(const std::string& dir, const std::vector<std::string>& run, int threads,
                       bool pairs) {
  std::vector<std::string> args = run;
  args.insert(args.end(), {"--events", "e.csv", "--summary", "s.csv", "--timeline", "t.csv",
                           "--threads", std::to_string(threads)});
  if (pairs) args.insert(args.end(), {"--individuals", "i.csv", "--pairs", "p.csv"});
  const RunResult result =
      runExecutable(ZIRP_BATCH_BINARY, args, RunOptions{dir + "/run", false, {}, {}}, dir);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::string at = dir + "/run/";
  return {readFile(at + "e.csv"), readFile(at + "s.csv"), readFile(at + "t.csv"),
          readFile(at + "i.csv"), readFile(at + "p.csv")};
}

TEST(Threads, EveryCountGivesTheSameOutputs) {
  const std::vector<std::vector<std::string>> runs{
      {"--mode", "all", "--seed", "5", "--chirps", "40000", "--set", "individualCount=40"},
      {"--mode", "line", "--seed", "2", "--chirps", "20000", "--set", "individualCount=12",
       "--burn-in", "2000"},
      {"--mode", "ca2", "--seed", "3", "--steps", "1500", "--set", "gridRows=12", "--set",
       "gridColumns=10"},
  };
  for (const std::vector<std::string>& run : runs) {
    for (const bool pairs : {true, false}) {
      SCOPED_TRACE(run[1] + (pairs ? " with pairs" : " without pairs"));
      const std::string dir = scratchDir("threads_" + run[1] + (pairs ? "_pairs" : ""));
      const Outputs one = runWithThreads(dir, run, 1, pairs);
      // Outputs worth comparing: the timeline has many samples, the summary its row.
      EXPECT_GT(std::count(one.timeline.begin(), one.timeline.end(), '\n'), 50);
      EXPECT_EQ(std::count(one.summary.begin(), one.summary.end(), '\n'), 2);
      if (pairs) {
        EXPECT_GT(std::count(one.pairs.begin(), one.pairs.end(), '\n'), 10);
      }
      for (int threads : {2, 3, 4, 5, 6}) {
        SCOPED_TRACE(threads);
        const Outputs more = runWithThreads(dir, run, threads, pairs);
        EXPECT_EQ(more.events, one.events);
        EXPECT_EQ(more.summary, one.summary);
        EXPECT_EQ(more.timeline, one.timeline);
        EXPECT_EQ(more.individuals, one.individuals);
        EXPECT_EQ(more.pairs, one.pairs);
      }
    }
  }
}

}  // namespace
}  // namespace zirp::e2e
