// The statistics of a run cost about half as much as the run itself. Where a second core
// is free, a thread computes them beside the run from blocks of onsets handed over in
// order, so that they come out the same; the run waits (it does not spin) when the thread
// falls behind by more than a few blocks, so memory stays bounded.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace zirp {

struct OnsetRow {
  std::int64_t timeMs;
  int individual;    // from 1, or kActivityRow
  double value = 0;  // the fraction of the automaton's cells chirping, in a kActivityRow
};
// Not an onset: the plot's activity of the automaton's step at timeMs.
constexpr int kActivityRow = 0;

// Takes one block of onsets on the worker's thread; false once an output it writes has
// failed.
using OnsetBlockConsumer = std::function<bool(std::span<const OnsetRow>)>;

struct OnsetWorker;
// Deleting a worker that was not stopped cancels it first.
struct OnsetWorkerDeleter {
  void operator()(OnsetWorker* worker) const;
};
using OnsetWorkerPtr = std::unique_ptr<OnsetWorker, OnsetWorkerDeleter>;

// A worker that hands every block to `consume`, or null when no thread can be had (then
// the caller consumes the onsets itself).
OnsetWorkerPtr startOnsetWorker(OnsetBlockConsumer consume);
// Queues one onset; a full block goes to the worker.
void handOnset(OnsetWorker& worker, OnsetRow onset);
// Whether the consumer has reported a failed output.
bool onsetWorkerFailed(const OnsetWorker& worker);
// Waits until the worker has taken every onset queued (or, `cancel`, only for it to
// stop), then ends it; an exception the consumer threw is thrown here, unless cancelled.
void stopOnsetWorker(OnsetWorkerPtr& worker, bool cancel);

}  // namespace zirp
