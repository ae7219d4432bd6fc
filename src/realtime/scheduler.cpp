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
#include "platform/cpu_features.hpp"
#include "platform/heap.hpp"
#include "platform/machine.hpp"

namespace zirp {

namespace {

constexpr int kOutOfMemoryExitCode = 1;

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

static_assert(sizeof(Oscillator) == 16 && offsetof(Oscillator, period) == 0 &&
                  offsetof(Oscillator, cycleStart) == 4,
              "the scan reads an individual's period and cycle start from its 16-byte record");

// GCC's vector extensions: SSE2 registers for four lanes, AVX2 ones for eight.
template <int Width>
struct LaneTypes;
template <>
struct LaneTypes<4> {
  using Lanes = std::int32_t __attribute__((vector_size(16)));
  using UnsignedLanes = std::uint32_t __attribute__((vector_size(16)));
  using Floats = float __attribute__((vector_size(16)));
};
template <>
struct LaneTypes<8> {
  using Lanes = std::int32_t __attribute__((vector_size(32)));
  using UnsignedLanes = std::uint32_t __attribute__((vector_size(32)));
  using Floats = float __attribute__((vector_size(32)));
};

// One pass over the population for both rules of a chirp: the earliest due time (ties to
// the lowest number) and the latest end of a last chirp. `Width` individuals (4 or 8) go
// through at once without a branch; each lane keeps its own earliest and latest, and
// since a lane sees its individuals in rising order, a strict comparison keeps the lowest
// number. Inlined into each caller, so that it is built for that caller's processor.
template <int Width>
[[gnu::always_inline]] inline SenderScan scanInLanes(const Population& population, int count,
                                                     std::int32_t duration) {
  using Lanes = typename LaneTypes<Width>::Lanes;
  using UnsignedLanes = typename LaneTypes<Width>::UnsignedLanes;
  using Floats = typename LaneTypes<Width>::Floats;
  Lanes durations, steps, offsets;
  for (int lane = 0; lane < Width; ++lane) {
    durations[lane] = duration;
    steps[lane] = Width;
    // The lane each of the group's individuals lands in (see `group`).
    offsets[lane] = Width == 4 ? lane : lane % 4 / 2 * 4 + lane % 2 * 2 + lane / 4;
  }
  // Due times and chirp ends of individuals i..i + Width - 1, in the lanes of `offsets`.
  // The transposition is done on floats, one shufps per shuffle (each stays within its
  // 16-byte half); it only moves bits.
  auto group = [&](int i, Lanes& due, Lanes& end) {
    UnsignedLanes periods, starts;
    if constexpr (Width == 4) {
      Floats r0, r1, r2, r3;  // one record each
      std::memcpy(&r0, &population[i], sizeof r0);
      std::memcpy(&r1, &population[i + 1], sizeof r1);
      std::memcpy(&r2, &population[i + 2], sizeof r2);
      std::memcpy(&r3, &population[i + 3], sizeof r3);
      const Floats low01 = __builtin_shufflevector(r0, r1, 0, 1, 4, 5);
      const Floats low23 = __builtin_shufflevector(r2, r3, 0, 1, 4, 5);
      periods = reinterpret_cast<UnsignedLanes>(__builtin_shufflevector(low01, low23, 0, 2, 4, 6));
      starts = reinterpret_cast<UnsignedLanes>(__builtin_shufflevector(low01, low23, 1, 3, 5, 7));
    } else {
      Floats r0, r1, r2, r3;  // two records each
      std::memcpy(&r0, &population[i], sizeof r0);
      std::memcpy(&r1, &population[i + 2], sizeof r1);
      std::memcpy(&r2, &population[i + 4], sizeof r2);
      std::memcpy(&r3, &population[i + 6], sizeof r3);
      // Period and cycle start of i, i + 2 | i + 1, i + 3 (and of i + 4, i + 6 | i + 5, i + 7).
      const Floats low02 = __builtin_shufflevector(r0, r1, 0, 1, 8, 9, 4, 5, 12, 13);
      const Floats low46 = __builtin_shufflevector(r2, r3, 0, 1, 8, 9, 4, 5, 12, 13);
      periods = reinterpret_cast<UnsignedLanes>(
          __builtin_shufflevector(low02, low46, 0, 2, 8, 10, 4, 6, 12, 14));
      starts = reinterpret_cast<UnsignedLanes>(
          __builtin_shufflevector(low02, low46, 1, 3, 9, 11, 5, 7, 13, 15));
    }
    // Unsigned lanes add as the model's 32-bit two's complement times wrap.
    due = reinterpret_cast<Lanes>(starts + periods);
    end = reinterpret_cast<Lanes>(starts + reinterpret_cast<UnsignedLanes>(durations));
  };
  SenderScan scan{0, 0, INT32_MIN};
  int i = 1;
  if (count >= Width) {
    Lanes bestDue, latestEnd;
    group(1, bestDue, latestEnd);
    Lanes index = offsets + 1;
    Lanes bestIndex = index;
    for (i = 1 + Width; i + Width - 1 <= count; i += Width) {
      index += steps;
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
    for (int lane = 1; lane < Width; ++lane) {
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

SenderScan scanInFours(const Population& population, int count, std::int32_t duration) {
  return scanInLanes<4>(population, count, duration);
}

[[gnu::target("avx2")]] SenderScan scanInEights(const Population& population, int count,
                                                std::int32_t duration) {
  return scanInLanes<8>(population, count, duration);
}

}  // namespace

SenderScan scanForSenderInFours(const Population& population, int count) {
  assert(count >= 1);
  return scanInFours(population, count, simSettings().chirpDuration);
}

SenderScan scanForSender(const Population& population, int count) {
  assert(count >= 1);
  const std::int32_t duration = simSettings().chirpDuration;
  return gProcessorHasAvx2 ? scanInEights(population, count, duration)
                           : scanInFours(population, count, duration);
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
    case SequenceAll:
      for (int i = 1; i <= count; ++i) {
        if (i != o) add(i);
      }
      break;
    case Line:
    case SequenceLine:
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
    case Automaton:  // cells hear through the grid's own links
      break;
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
