// The worker threads behind the run: full blocks go over under a mutex, and once every
// consumer has taken one it comes back to be filled again, so that a long run allocates a
// handful of blocks.
#include "batch/onset_worker.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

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
  std::vector<RowBlockConsumer<Row>> consumers;  // one thread each, each given every block
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<RowBlock<Row>> handed;  // blocks not yet taken by every consumer, oldest first
  std::uint64_t firstHanded = 0;     // the number of handed.front(), counting from 0
  std::vector<std::uint64_t> next;   // the number of the block each consumer takes next
  std::vector<RowBlock<Row>> spare;  // emptied blocks, to be filled again
  bool closing = false;              // no more blocks come
  bool cancelled = false;            // and those waiting are not wanted
  RowBlock<Row> filling;             // the run's side: the block being filled
  std::atomic<bool> outputFailed{false};
  std::vector<std::exception_ptr> failures;  // each consumer's, read once its thread ended
  std::vector<std::thread> threads;
};

namespace {

template <class Row>
void workOnBlocks(RowWorker<Row>& w, std::size_t consumer) {
  for (;;) {
    const RowBlock<Row>* block = nullptr;
    {
      std::unique_lock lock(w.mutex);
      const std::uint64_t number = w.next[consumer];
      w.changed.wait(
          lock, [&w, number] { return number < w.firstHanded + w.handed.size() || w.closing; });
      if (w.cancelled || number == w.firstHanded + w.handed.size()) return;
      // A deque's elements stay in place while others are added at its back.
      block = &w.handed[static_cast<std::size_t>(number - w.firstHanded)];
    }
    if (!w.failures[consumer]) {
      try {
        if (!w.consumers[consumer](std::span<const Row>(block->rows.get(), block->count))) {
          w.outputFailed.store(true, std::memory_order_relaxed);
        }
      } catch (...) {
        w.failures[consumer] = std::current_exception();
      }
    }
    {
      std::lock_guard lock(w.mutex);
      ++w.next[consumer];
      const std::uint64_t oldest = *std::min_element(w.next.begin(), w.next.end());
      while (w.firstHanded < oldest) {
        w.handed.front().count = 0;
        w.spare.push_back(std::move(w.handed.front()));
        w.handed.pop_front();
        ++w.firstHanded;
      }
    }
    w.changed.notify_all();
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

template <class Row>
void endWorker(RowWorker<Row>& w, bool cancel) {
  {
    std::lock_guard lock(w.mutex);
    w.closing = true;
    w.cancelled = cancel;
  }
  w.changed.notify_all();
  for (std::thread& thread : w.threads) {
    if (thread.joinable()) thread.join();
  }
}

}  // namespace

template <class Row>
RowWorkerPtr<Row> startRowWorkers(std::vector<RowBlockConsumer<Row>> consumers) {
  RowWorkerPtr<Row> worker(new RowWorker<Row>);
  RowWorker<Row>* const w = worker.get();
  w->consumers = std::move(consumers);
  w->next.assign(w->consumers.size(), 0);
  w->failures.resize(w->consumers.size());
  w->filling = newRowBlock<Row>();
  try {
    for (std::size_t k = 0; k < w->consumers.size(); ++k) {
      w->threads.emplace_back([w, k] { workOnBlocks(*w, k); });
    }
  } catch (const std::system_error&) {
    return nullptr;  // no thread to be had: the deleter ends those started
  }
  return worker;
}

template <class Row>
RowWorkerPtr<Row> startRowWorker(RowBlockConsumer<Row> consume) {
  std::vector<RowBlockConsumer<Row>> consumers;
  consumers.push_back(std::move(consume));
  return startRowWorkers<Row>(std::move(consumers));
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
  endWorker(w, cancel);
  std::exception_ptr failure;
  for (const std::exception_ptr& f : w.failures) {
    if (f && !failure) failure = f;
  }
  worker.reset();
  if (failure && !cancel) std::rethrow_exception(failure);
}

template <class Row>
void RowWorkerDeleter<Row>::operator()(RowWorker<Row>* worker) const {
  endWorker(*worker, true);
  delete worker;
}

// The kinds handed over: the run's onsets, the released onsets to the phase sums, and the
// timeline's samples to their writer.
#define ZIRP_ROW_WORKER(Row)                                                           \
  template struct RowWorkerDeleter<Row>;                                               \
  template RowWorkerPtr<Row> startRowWorker<Row>(RowBlockConsumer<Row>);               \
  template RowWorkerPtr<Row> startRowWorkers<Row>(std::vector<RowBlockConsumer<Row>>); \
  template void handRow<Row>(RowWorker<Row>&, const Row&);                             \
  template bool rowWorkerFailed<Row>(const RowWorker<Row>&);                           \
  template void stopRowWorker<Row>(RowWorkerPtr<Row>&, bool);
ZIRP_ROW_WORKER(OnsetRow)
ZIRP_ROW_WORKER(PhaseStep)
ZIRP_ROW_WORKER(OrderSample)
ZIRP_ROW_WORKER(ChorusStats::Onset)
#undef ZIRP_ROW_WORKER

}  // namespace zirp
