// The scheduler of the real-time chorus.
//
// It runs ahead of the clock: each scheduled chirp is the earliest one due, its hearers
// respond at once (the phase response is computed when the chirp is scheduled, not when
// it is shown), and its onset goes to the tail of the onset queue. The display side only
// takes events off the queues; it never touches the population.
#include "realtime/scheduler.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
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

namespace {

// Four 32-bit lanes; GCC's vector extensions give SSE2 here and the like elsewhere.
using Lanes = std::int32_t __attribute__((vector_size(16)));

static_assert(sizeof(Oscillator) == 16 && offsetof(Oscillator, period) == 0 &&
                  offsetof(Oscillator, cycleStart) == 4,
              "the scan reads an individual's period and cycle start as one 16-byte record");

Lanes loadRecord(const Oscillator& o) {
  Lanes lanes;
  std::memcpy(&lanes, &o, sizeof lanes);
  return lanes;
}

// One pass over the population for both rules of a chirp: the earliest due time (ties to
// the lowest number) and the latest end of a last chirp. Four individuals go through at
// once without a branch; each lane keeps its own earliest and latest, and since a lane
// sees its individuals in rising order, a strict comparison keeps the lowest number.
SenderScan scanPopulation(const Population& population, int count, std::int32_t duration) {
  const Lanes durations = {duration, duration, duration, duration};
  // Due times and chirp ends of individuals i..i + 3.
  auto group = [&](int i, Lanes& due, Lanes& end) {
    const Lanes r0 = loadRecord(population[i]), r1 = loadRecord(population[i + 1]);
    const Lanes r2 = loadRecord(population[i + 2]), r3 = loadRecord(population[i + 3]);
    // Transposed: the four periods in one vector, the four cycle starts in another.
    const Lanes low01 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5);
    const Lanes low23 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);
    const Lanes periods = __builtin_shufflevector(low01, low23, 0, 1, 4, 5);
    const Lanes starts = __builtin_shufflevector(low01, low23, 2, 3, 6, 7);
    // Unsigned lanes add as the model's 32-bit two's complement times wrap.
    using Unsigned = std::uint32_t __attribute__((vector_size(16)));
    due = reinterpret_cast<Lanes>(reinterpret_cast<Unsigned>(starts) +
                                  reinterpret_cast<Unsigned>(periods));
    end = reinterpret_cast<Lanes>(reinterpret_cast<Unsigned>(starts) +
                                  reinterpret_cast<Unsigned>(durations));
  };
  SenderScan scan{0, 0, INT32_MIN};
  int i = 1;
  if (count >= 4) {
    Lanes bestDue, latestEnd;
    group(1, bestDue, latestEnd);
    Lanes bestIndex = {1, 2, 3, 4};
    Lanes index = bestIndex;
    const Lanes four = {4, 4, 4, 4};
    for (i = 5; i + 3 <= count; i += 4) {
      index += four;
      Lanes due, end;
      group(i, due, end);
      const Lanes earlier = due < bestDue;
      bestDue = earlier ? due : bestDue;
      bestIndex = earlier ? index : bestIndex;
      const Lanes later = end > latestEnd;
      latestEnd = later ? end : latestEnd;
    }
    scan.sender = bestIndex[0];
    scan.due = bestDue[0];
    scan.latestEnd = latestEnd[0];
    for (int lane = 1; lane < 4; ++lane) {
      if (bestDue[lane] < scan.due ||
          (bestDue[lane] == scan.due && bestIndex[lane] < scan.sender)) {
        scan.due = bestDue[lane];
        scan.sender = bestIndex[lane];
      }
      scan.latestEnd = std::max(scan.latestEnd, latestEnd[lane]);
    }
  }
  // The last few, above every number the lanes saw.
  for (; i <= count; ++i) {
    const Millis due = dueTime(population[i]);
    if (scan.sender == 0 || due < scan.due) {
      scan.due = due;
      scan.sender = i;
    }
    scan.latestEnd = std::max(scan.latestEnd, wrappingAdd(population[i].cycleStart, duration));
  }
  return scan;
}

}  // namespace

SenderScan scanForSender(const Population& population, int count) {
  assert(count >= 1);
  return scanPopulation(population, count, simSettings().chirpDuration);
}

int chooseSender(const Population& population, int count, Millis& best) {
  const SenderScan scan = scanForSender(population, count);
  best = scan.due;
  return scan.sender;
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
  const SenderScan scan = scanForSender(population, run.count);
  const int sender = scan.sender;
  const Millis best = scan.due;
  if (run.mode == AllTogether) {
    // Everyone else hears it, in number order, as hearersOf lists them.
    if (!scan.masks(best))
      applyPhaseResponsesToAllBut(simSettings(), population, run.count, sender, best);
  } else {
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
