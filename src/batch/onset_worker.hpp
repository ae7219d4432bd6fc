// The statistics of a run cost about half as much as the run itself. Where a second core
// is free, a thread computes them beside the run from blocks of onsets handed over in
// order, so that they come out the same; the run waits (it does not spin) when the thread
// falls behind by more than a few blocks, so memory stays bounded.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace zirp {

struct OnsetRow {
  std::int64_t timeMs;
  int individual;    // from 1, or kActivityRow
  double value = 0;  // the fraction of the automaton's cells chirping, in a kActivityRow
};
// Not an onset: the plot's activity of the automaton's step at timeMs.
constexpr int kActivityRow = 0;

// A thread that takes rows of one kind in blocks, in the order handed over.
template <class Row>
struct RowWorker;
// Deleting a worker that was not stopped cancels it first.
template <class Row>
struct RowWorkerDeleter {
  void operator()(RowWorker<Row>* worker) const;
};
template <class Row>
using RowWorkerPtr = std::unique_ptr<RowWorker<Row>, RowWorkerDeleter<Row>>;
// Takes one block on the worker's thread; false once an output it writes has failed.
template <class Row>
using RowBlockConsumer = std::function<bool(std::span<const Row>)>;

// A worker that hands every block to `consume`, or null when no thread can be had (then
// the caller consumes the rows itself).
template <class Row>
RowWorkerPtr<Row> startRowWorker(RowBlockConsumer<Row> consume);
// The same with a thread for each consumer, every one given every block in order: the
// run waits for the slowest.
template <class Row>
RowWorkerPtr<Row> startRowWorkers(std::vector<RowBlockConsumer<Row>> consumers);
// Queues one row; a full block goes to the worker. One thread at a time hands rows over.
template <class Row>
void handRow(RowWorker<Row>& worker, const Row& row);
// Whether the consumer has reported a failed output.
template <class Row>
bool rowWorkerFailed(const RowWorker<Row>& worker);
// Waits until the worker has taken every row queued (or, `cancel`, only for it to stop),
// then ends it; an exception the consumer threw is thrown here, unless cancelled.
template <class Row>
void stopRowWorker(RowWorkerPtr<Row>& worker, bool cancel);

// The run's onsets, to the statistics' thread.
using OnsetWorker = RowWorker<OnsetRow>;
using OnsetWorkerPtr = RowWorkerPtr<OnsetRow>;
using OnsetBlockConsumer = RowBlockConsumer<OnsetRow>;
inline OnsetWorkerPtr startOnsetWorker(OnsetBlockConsumer consume) {
  return startRowWorker<OnsetRow>(std::move(consume));
}
inline void handOnset(OnsetWorker& worker, OnsetRow onset) {
  handRow(worker, onset);
}
inline bool onsetWorkerFailed(const OnsetWorker& worker) {
  return rowWorkerFailed(worker);
}
inline void stopOnsetWorker(OnsetWorkerPtr& worker, bool cancel) {
  stopRowWorker(worker, cancel);
}

}  // namespace zirp
