// The chirp events of a chorus run: onsets and ends in first-in-first-out queues, taken
// from the run's own pool of nodes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/millis.hpp"

namespace zirp {

struct ChirpEvent {
  Millis time = 0;
  std::int16_t index = 0;  // individual number, 1..individualCount
  std::int16_t x = 0, y = 0;
  std::int32_t sequence = 0;  // tail's number + 1, or 1 in an empty queue
  ChirpEvent* next = nullptr;
};

// First in, first out; an empty queue has no head and no tail.
struct ChirpQueue {
  ChirpEvent* head = nullptr;
  ChirpEvent* tail = nullptr;
};

// The nodes of one run's queues: a free list that grows a block at a time and takes back
// every event removed, so a chirp costs no trip to the system's allocator and a run of
// any length keeps reusing the nodes of its largest queues. Each event taken still
// counts as one allocation of the run's heap: `allocationBudget` events more may be
// taken (negative: no limit), so that a heap that refuses ends a run where it did.
struct EventPool {
  ChirpEvent* freeEvents = nullptr;
  std::vector<std::unique_ptr<ChirpEvent[]>> blocks;
  std::int64_t allocationBudget = -1;
};

inline bool queueEmpty(const ChirpQueue& queue) {
  return queue.head == nullptr;
}
// Number of events minus one: tail sequence - head sequence in 32-bit two's complement.
std::int32_t queueSpan(const ChirpQueue& queue);

// An event from `pool` when it must grow or count the allocation against its budget;
// ends the program (ProgramExit with a non-zero code) when no memory is left, since the
// run cannot go on without it. Out of line: the common case takes a free node inline.
ChirpEvent* takeEventFromHeap(EventPool& pool);

// Takes an event from `pool` and appends it; ends the program as takeEventFromHeap does.
inline void appendEvent(EventPool& pool, ChirpQueue& queue, Millis time, int index, int x, int y) {
  ChirpEvent* event = pool.freeEvents;
  if (event == nullptr || pool.allocationBudget >= 0) [[unlikely]] {
    event = takeEventFromHeap(pool);
  } else {
    pool.freeEvents = event->next;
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

// Unlinks the head and gives its node back to `pool`; the queue must not be empty.
inline void removeHead(EventPool& pool, ChirpQueue& queue) {
  ChirpEvent* head = queue.head;
  queue.head = head->next;
  if (queue.head == nullptr) queue.tail = nullptr;
  head->next = pool.freeEvents;
  pool.freeEvents = head;
}
void freeQueue(EventPool& pool, ChirpQueue& queue);

}  // namespace zirp
