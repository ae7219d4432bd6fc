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

namespace zirp {

namespace {

// Onsets handed to the worker at once, and blocks that may wait for it at most.
constexpr std::size_t kWorkerBlock = 4096;
constexpr std::size_t kWorkerBlocksWaiting = 4;

}  // namespace

struct OnsetWorker {
  OnsetBlockConsumer consume;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::vector<OnsetRow>> handed;  // full blocks, oldest first
  std::vector<std::vector<OnsetRow>> spare;  // emptied blocks, to be filled again
  bool closing = false;                      // no more blocks come
  bool cancelled = false;                    // and those waiting are not wanted
  std::vector<OnsetRow> filling;             // the run's side: the block being filled
  std::atomic<bool> outputFailed{false};
  std::exception_ptr failure;  // read once the thread has ended
  std::thread thread;
};

namespace {

void workOnBlocks(OnsetWorker& w) {
  for (;;) {
    std::vector<OnsetRow> block;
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

void handOverBlock(OnsetWorker& w) {
  std::vector<OnsetRow> next;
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

OnsetWorkerPtr startOnsetWorker(OnsetBlockConsumer consume) {
  OnsetWorkerPtr worker(new OnsetWorker);
  worker->consume = std::move(consume);
  worker->filling.reserve(kWorkerBlock);
  try {
    OnsetWorker* const w = worker.get();
    worker->thread = std::thread([w] { workOnBlocks(*w); });
  } catch (const std::system_error&) {
    return nullptr;  // no thread to be had
  }
  return worker;
}

void handOnset(OnsetWorker& w, OnsetRow onset) {
  w.filling.push_back(onset);
  if (w.filling.size() == kWorkerBlock) handOverBlock(w);
}

bool onsetWorkerFailed(const OnsetWorker& w) {
  return w.outputFailed.load(std::memory_order_relaxed);
}

void stopOnsetWorker(OnsetWorkerPtr& worker, bool cancel) {
  if (!worker) return;
  OnsetWorker& w = *worker;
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

void OnsetWorkerDeleter::operator()(OnsetWorker* worker) const {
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

}  // namespace zirp
