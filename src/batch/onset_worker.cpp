// The worker thread behind the run: full blocks go over under a mutex, emptied ones come
// back to be filled again, so that a long run allocates a handful of blocks.
#include "batch/onset_worker.hpp"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#if defined(__SSE2__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "stats/chorus_stats.hpp"

namespace zirp {

namespace {

// Onsets handed to the worker at once, and blocks that may wait for it at most.
constexpr std::size_t kWorkerBlock = 4096;
constexpr std::size_t kWorkerBlocksWaiting = 4;

}  // namespace

// One block of rows: storage for kWorkerBlock of them, `count` written.
template <class Row>
struct RowBlock {
  std::unique_ptr<Row[]> rows;
  std::size_t count = 0;
};

namespace {

template <class Row>
RowBlock<Row> newRowBlock() {
  return {std::make_unique<Row[]>(kWorkerBlock), 0};
}

// The run writes each row with stores that pass the cache by: the worker's core reads the
// block next, and a plain store to a line that core last held waits for the line to come
// back, which cost the run about as much as its own work.
template <class Row>
void storeRow(Row* to, const Row& row) {
#if defined(__SSE2__) && defined(__x86_64__)
  static_assert(sizeof(Row) % 8 == 0);
  long long words[sizeof(Row) / 8];
  std::memcpy(words, &row, sizeof(Row));
  for (std::size_t k = 0; k < sizeof(Row) / 8; ++k) {
    _mm_stream_si64(reinterpret_cast<long long*>(to) + k, words[k]);
  }
#else
  *to = row;
#endif
}

// Such stores are not ordered with the hand-over that follows them unless fenced.
void fenceRows() {
#if defined(__SSE2__) && defined(__x86_64__)
  _mm_sfence();
#endif
}

}  // namespace

template <class Row>
struct RowWorker {
  RowBlockConsumer<Row> consume;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<RowBlock<Row>> handed;  // full blocks, oldest first
  std::vector<RowBlock<Row>> spare;  // emptied blocks, to be filled again
  bool closing = false;              // no more blocks come
  bool cancelled = false;            // and those waiting are not wanted
  RowBlock<Row> filling;             // the run's side: the block being filled
  std::atomic<bool> outputFailed{false};
  std::exception_ptr failure;  // read once the thread has ended
  std::thread thread;
};

namespace {

template <class Row>
void workOnBlocks(RowWorker<Row>& w) {
  for (;;) {
    RowBlock<Row> block;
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
        if (!w.consume(std::span<const Row>(block.rows.get(), block.count))) {
          w.outputFailed.store(true, std::memory_order_relaxed);
        }
      } catch (...) {
        w.failure = std::current_exception();
      }
    }
    block.count = 0;
    std::lock_guard lock(w.mutex);
    w.spare.push_back(std::move(block));
  }
}

template <class Row>
void handOverBlock(RowWorker<Row>& w) {
  RowBlock<Row> next;
  fenceRows();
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
  if (!next.rows) next = newRowBlock<Row>();
  next.count = 0;
  w.filling = std::move(next);
}

}  // namespace

template <class Row>
RowWorkerPtr<Row> startRowWorker(RowBlockConsumer<Row> consume) {
  RowWorkerPtr<Row> worker(new RowWorker<Row>);
  worker->consume = std::move(consume);
  worker->filling = newRowBlock<Row>();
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
  storeRow(w.filling.rows.get() + w.filling.count, row);
  if (++w.filling.count == kWorkerBlock) handOverBlock(w);
}

template <class Row>
bool rowWorkerFailed(const RowWorker<Row>& w) {
  return w.outputFailed.load(std::memory_order_relaxed);
}

template <class Row>
void stopRowWorker(RowWorkerPtr<Row>& worker, bool cancel) {
  if (!worker) return;
  RowWorker<Row>& w = *worker;
  if (!cancel && w.filling.count != 0) handOverBlock(w);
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
