// The worker thread behind the run: full blocks go over under a mutex, emptied ones come
// back to be filled again, so that a long run allocates a handful of blocks.
#include "batch/onset_worker.hpp"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "stats/chorus_stats.hpp"

namespace zirp {

namespace {

// Onsets handed to the worker at once, and blocks that may wait for it at most.
constexpr std::size_t kWorkerBlock = 4096;
constexpr std::size_t kWorkerBlocksWaiting = 4;

}  // namespace

template <class Row>
struct RowWorker {
  RowBlockConsumer<Row> consume;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::vector<Row>> handed;  // full blocks, oldest first
  std::vector<std::vector<Row>> spare;  // emptied blocks, to be filled again
  bool closing = false;                 // no more blocks come
  bool cancelled = false;               // and those waiting are not wanted
  std::vector<Row> filling;             // the run's side: the block being filled
  std::atomic<bool> outputFailed{false};
  std::exception_ptr failure;  // read once the thread has ended
  std::thread thread;
};

namespace {

template <class Row>
void workOnBlocks(RowWorker<Row>& w) {
  for (;;) {
    std::vector<Row> block;
    {
      std::unique_lock lock(w.mutex);
      w.changed.wait(lock, [&w] { return !w.handed.empty() || w.closing; });
      if (w.cancelled || w.handed.empty()) return;
      block = std::move(w.handed.front());
      w.handed.pop_front();
    }
    w.changed.notify_all();
    if (!w.failure) {
      try {
        if (!w.consume(block)) w.outputFailed.store(true, std::memory_order_relaxed);
      } catch (...) {
        w.failure = std::current_exception();
      }
    }
    block.clear();
    std::lock_guard lock(w.mutex);
    w.spare.push_back(std::move(block));
  }
}

template <class Row>
void handOverBlock(RowWorker<Row>& w) {
  std::vector<Row> next;
  {
    std::unique_lock lock(w.mutex);
    w.changed.wait(lock, [&w] { return w.handed.size() < kWorkerBlocksWaiting; });
    w.handed.push_back(std::move(w.filling));
    if (!w.spare.empty()) {
      next = std::move(w.spare.back());
      w.spare.pop_back();
    }
  }
  w.changed.notify_all();
  next.reserve(kWorkerBlock);
  w.filling = std::move(next);
}

}  // namespace

template <class Row>
RowWorkerPtr<Row> startRowWorker(RowBlockConsumer<Row> consume) {
  RowWorkerPtr<Row> worker(new RowWorker<Row>);
  worker->consume = std::move(consume);
  worker->filling.reserve(kWorkerBlock);
  try {
    RowWorker<Row>* const w = worker.get();
    worker->thread = std::thread([w] { workOnBlocks(*w); });
  } catch (const std::system_error&) {
    return nullptr;  // no thread to be had
  }
  return worker;
}

template <class Row>
void handRow(RowWorker<Row>& w, const Row& row) {
  w.filling.push_back(row);
  if (w.filling.size() == kWorkerBlock) handOverBlock(w);
}

template <class Row>
bool rowWorkerFailed(const RowWorker<Row>& w) {
  return w.outputFailed.load(std::memory_order_relaxed);
}

template <class Row>
void stopRowWorker(RowWorkerPtr<Row>& worker, bool cancel) {
  if (!worker) return;
  RowWorker<Row>& w = *worker;
  if (!cancel && !w.filling.empty()) handOverBlock(w);
  {
    std::lock_guard lock(w.mutex);
    w.closing = true;
    w.cancelled = cancel;
  }
  w.changed.notify_all();
  w.thread.join();
  const std::exception_ptr failure = w.failure;
  worker.reset();
  if (failure && !cancel) std::rethrow_exception(failure);
}

template <class Row>
void RowWorkerDeleter<Row>::operator()(RowWorker<Row>* worker) const {
  if (worker->thread.joinable()) {
    {
      std::lock_guard lock(worker->mutex);
      worker->closing = worker->cancelled = true;
    }
    worker->changed.notify_all();
    worker->thread.join();
  }
  delete worker;
}

// The kinds handed over: the run's onsets, the released onsets to the phase sums, and the
// timeline's samples to their writer.
#define ZIRP_ROW_WORKER(Row)                                             \
  template struct RowWorkerDeleter<Row>;                                 \
  template RowWorkerPtr<Row> startRowWorker<Row>(RowBlockConsumer<Row>); \
  template void handRow<Row>(RowWorker<Row>&, const Row&);               \
  template bool rowWorkerFailed<Row>(const RowWorker<Row>&);             \
  template void stopRowWorker<Row>(RowWorkerPtr<Row>&, bool);
ZIRP_ROW_WORKER(OnsetRow)
ZIRP_ROW_WORKER(PhaseStep)
ZIRP_ROW_WORKER(OrderSample)
#undef ZIRP_ROW_WORKER

}  // namespace zirp
