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

ChirpEvent* takeEvent(EventPool& pool) {
  if (!allocationAllowed(pool.allocationBudget)) return nullptr;
  if (pool.freeEvents == nullptr && !growEventPool(pool)) return nullptr;
  ChirpEvent* event = pool.freeEvents;
  pool.freeEvents = event->next;
  return event;
}

}  // namespace

bool queueEmpty(const ChirpQueue& queue) {
  return queue.head == nullptr;
}

std::int32_t queueSpan(const ChirpQueue& queue) {
  assert(!queueEmpty(queue));
  return wrappingSubtract(queue.tail->sequence, queue.head->sequence);
}

void appendEvent(EventPool& pool, ChirpQueue& queue, Millis time, int index, int x, int y) {
  ChirpEvent* event = takeEvent(pool);
  if (event == nullptr) {
    // Going on without the event would show a wrong history; ending quietly with code 0
    // would report the failure as success.
    throw ProgramExit{kOutOfMemoryExitCode, "zirpenchor: out of memory for a chirp event"};
  }
  event->time = time;
  event->index = static_cast<std::int16_t>(index);
  event->x = static_cast<std::int16_t>(x);
  event->y = static_cast<std::int16_t>(y);
  event->next = nullptr;
  if (queueEmpty(queue)) {
    event->sequence = 1;
    queue.head = event;
  } else {
    event->sequence = wrappingAdd(queue.tail->sequence, 1);
    queue.tail->next = event;
  }
  queue.tail = event;
}

void removeHead(EventPool& pool, ChirpQueue& queue) {
  assert(!queueEmpty(queue));
  ChirpEvent* head = queue.head;
  queue.head = head->next;
  if (queue.head == nullptr) queue.tail = nullptr;
  head->next = pool.freeEvents;
  pool.freeEvents = head;
}

void freeQueue(EventPool& pool, ChirpQueue& queue) {
  while (!queueEmpty(queue)) removeHead(pool, queue);
}

}  // namespace zirp
