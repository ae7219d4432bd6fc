// The queues of chirp events and the pool their nodes come from.
#include "chorus/chirp_queue.hpp"

#include <cassert>
#include <new>

#include "platform/heap.hpp"
#include "platform/machine.hpp"

namespace zirp {

namespace {

constexpr int kOutOfMemoryExitCode = 1;
constexpr int kEventBlock = 256;

bool growEventPool(EventPool& pool) {
  std::unique_ptr<ChirpEvent[]> block(new (std::nothrow) ChirpEvent[kEventBlock]);
  if (!block) return false;
  try {
    pool.blocks.push_back(nullptr);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int k = 0; k < kEventBlock; ++k) {
    block[k].next = pool.freeEvents;
    pool.freeEvents = &block[k];
  }
  pool.blocks.back() = std::move(block);
  return true;
}

}  // namespace

std::int32_t queueSpan(const ChirpQueue& queue) {
  assert(!queueEmpty(queue));
  return wrappingSubtract(queue.tail->sequence, queue.head->sequence);
}

ChirpEvent* takeEventFromHeap(EventPool& pool) {
  if (!allocationAllowed(pool.allocationBudget) ||
      (pool.freeEvents == nullptr && !growEventPool(pool))) {
    // Going on without the event would show a wrong history; ending quietly with code 0
    // would report the failure as success.
    throw ProgramExit{kOutOfMemoryExitCode, "zirpenchor: out of memory for a chirp event"};
  }
  ChirpEvent* event = pool.freeEvents;
  pool.freeEvents = event->next;
  return event;
}

void freeQueue(EventPool& pool, ChirpQueue& queue) {
  while (!queueEmpty(queue)) removeHead(pool, queue);
}

}  // namespace zirp
