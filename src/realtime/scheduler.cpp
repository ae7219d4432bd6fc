// The scheduler of the real-time chorus.
//
// It runs ahead of the clock: each scheduled chirp is the earliest one due, its hearers
// respond at once (the phase response is computed when the chirp is scheduled, not when
// it is shown), and its onset goes to the tail of the onset queue. The display side only
// takes events off the queues; it never touches the population.
#include "realtime/scheduler.hpp"

#include <cassert>
#include <memory>
#include <new>
#include <vector>

#include "model/draws.hpp"
#include "platform/heap.hpp"
#include "platform/machine.hpp"

namespace zirp {

namespace {

constexpr int kOutOfMemoryExitCode = 1;

// 32-bit two's complement, as the model's times and sequence numbers are defined.
std::int32_t wrappingAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t wrappingSubtract(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

Millis dueTime(const Oscillator& o) {
  return wrappingAdd(o.cycleStart, o.period);
}

// Events come from a free list that grows a block at a time and takes back every event
// removed: a chirp costs no trip to the system's allocator, and a run of any length
// keeps reusing the nodes of its largest queues. Each event taken still counts as one
// allocation of the emulated heap, so a heap that refuses ends a run where it did.
constexpr int kEventBlock = 256;
constinit ChirpEvent* freeEvents = nullptr;
std::vector<std::unique_ptr<ChirpEvent[]>> eventBlocks;

bool growEventPool() {
  std::unique_ptr<ChirpEvent[]> block(new (std::nothrow) ChirpEvent[kEventBlock]);
  if (!block) return false;
  try {
    eventBlocks.push_back(nullptr);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int k = 0; k < kEventBlock; ++k) {
    block[k].next = freeEvents;
    freeEvents = &block[k];
  }
  eventBlocks.back() = std::move(block);
  return true;
}

ChirpEvent* takeEvent() {
  if (!allocationAllowed()) return nullptr;
  if (freeEvents == nullptr && !growEventPool()) return nullptr;
  ChirpEvent* event = freeEvents;
  freeEvents = event->next;
  return event;
}

void giveBackEvent(ChirpEvent* event) {
  event->next = freeEvents;
  freeEvents = event;
}

}  // namespace

bool queueEmpty(const ChirpQueue& queue) {
  return queue.head == nullptr;
}

std::int32_t queueSpan(const ChirpQueue& queue) {
  assert(!queueEmpty(queue));
  return wrappingSubtract(queue.tail->sequence, queue.head->sequence);
}

void appendEvent(ChirpQueue& queue, Millis time, int index, int x, int y) {
  ChirpEvent* event = takeEvent();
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

void removeHead(ChirpQueue& queue) {
  assert(!queueEmpty(queue));
  ChirpEvent* head = queue.head;
  queue.head = head->next;
  if (queue.head == nullptr) queue.tail = nullptr;
  giveBackEvent(head);
}

void freeQueue(ChirpQueue& queue) {
  while (!queueEmpty(queue)) removeHead(queue);
}

int chooseSender(const Population& population, int count, Millis& best) {
  int sender = 1;
  best = dueTime(population[1]);
  for (int i = 2; i <= count; ++i) {
    const Millis due = dueTime(population[i]);
    if (due < best) {
      sender = i;
      best = due;
    }
  }
  return sender;
}

bool chirpMasked(const Population& population, int count, Millis onset) {
  const std::int32_t duration = simSettings().chirpDuration;
  for (int i = 1; i <= count; ++i) {
    if (wrappingAdd(population[i].cycleStart, duration) >= onset) return true;
  }
  return false;
}

HearerList hearersOf(RealtimeMode mode, int sender, int count, int side) {
  HearerList list;
  auto add = [&list](int n) { list.numbers[list.count++] = static_cast<std::int16_t>(n); };
  const int o = sender;
  switch (mode) {
    case AllTogether:
      for (int i = 1; i <= count; ++i) {
        if (i != o) add(i);
      }
      break;
    case Line:
      if (o > 1) add(o - 1);
      if (o < count) add(o + 1);
      break;
    case PlaneFour:
    case PlaneEight: {
      auto row = [side](int n) { return (n - 1) / side; };
      const bool left = o > 1 && row(o - 1) == row(o);
      const bool right = row(o + 1) == row(o);
      const bool up = o > side;
      const bool down = o + side <= side * side;
      if (left) add(o - 1);
      if (right) add(o + 1);
      if (up) add(o - side);
      if (down) add(o + side);
      if (mode == PlaneEight) {
        if (left && up) add(o - side - 1);
        if (up && right) add(o - side + 1);
        if (right && down) add(o + side + 1);
        if (down && left) add(o + side - 1);
      }
      break;
    }
  }
  return list;
}

void scheduleOneChirp(RealtimeRun& run) {
  Population& population = run.population;
  Millis best = 0;
  const int sender = chooseSender(population, run.count, best);
  if (run.mode != AllTogether || !chirpMasked(population, run.count, best)) {
    const HearerList hearers = hearersOf(run.mode, sender, run.count, run.side);
    applyPhaseResponses(simSettings(), population, hearers.numbers.data(), hearers.count, best);
  }
  Oscillator& chirper = population[sender];
  chirper.cycleStart = best;
  appendEvent(run.onsetQueue, best, sender, chirper.x, chirper.y);
  ++run.scheduledChirps;
}

bool refillNeeded(const RealtimeRun& run) {
  return queueEmpty(run.onsetQueue) || queueSpan(run.onsetQueue) < kOnsetLookahead;
}

void refillOnsets(RealtimeRun& run) {
  if (!refillNeeded(run)) return;
  do {
    scheduleOneChirp(run);
  } while (queueSpan(run.onsetQueue) < run.count);
}

}  // namespace zirp
