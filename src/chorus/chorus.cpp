// The chorus engine: the start of a run, the scheduler's rules and its refill.
//
// The scheduler runs ahead of its consumer: each scheduled chirp is the earliest one
// due, its hearers respond at once (the phase response is computed when the chirp is
// scheduled, not when it is shown), and its onset goes to the tail of the onset queue.
// The consumer only takes events off the queues; it never touches the population.
#include "chorus/chorus.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>

#include "platform/cpu_features.hpp"

namespace zirp {

namespace {

Millis dueTime(const Oscillator& o) {
  return wrappingAdd(o.cycleStart, o.period);
}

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

// The key of an individual in the sender order: the due time with its sign bit flipped
// above the number, so that comparing keys as unsigned numbers compares due times as
// signed 32-bit ones, and ties by number.
std::uint64_t senderKey(const Oscillator& o, int number) {
  const auto due = static_cast<std::uint32_t>(dueTime(o)) ^ 0x80000000u;
  return std::uint64_t{due} << 32 | static_cast<std::uint32_t>(number);
}
int keyNumber(std::uint64_t key) {
  return static_cast<int>(key & 0xffffffffu);
}
Millis keyDue(std::uint64_t key) {
  return static_cast<Millis>(static_cast<std::uint32_t>(key >> 32) ^ 0x80000000u);
}

static_assert(SenderOrder::kCapacity > 2 * kPopulationCapacity, "room to run on");

Millis latestChirpEnd(const Population& population, int count, std::int32_t duration) {
  Millis latest = wrappingAdd(population[1].cycleStart, duration);
  for (int i = 2; i <= count; ++i) {
    latest = std::max(latest, wrappingAdd(population[i].cycleStart, duration));
  }
  return latest;
}

// The order built afresh from the population. The key before the front is always 0,
// below every key (numbers start at 1): the walk of an insertion stops there unasked.
void buildSenderOrder(ChorusRun& run) {
  SenderOrder& order = run.senders;
  const int count = run.count;
  order.keys[0] = 0;
  for (int k = 1; k <= count; ++k) order.keys[k] = senderKey(run.population[k], k);
  std::sort(order.keys.begin() + 1, order.keys.begin() + 1 + count);
  order.head = 1;
  order.count = count;
  order.latestEnd = latestChirpEnd(run.population, count, run.settings.chirpDuration);
  order.valid = true;
}

// Takes the front off; it becomes the 0 before the new front.
void popFront(SenderOrder& order) {
  order.keys[order.head] = 0;
  ++order.head;
  --order.count;
}

// Puts `key` in, walking from the back towards the front past every larger key. When the
// keys have run on to the end of the array, they move back to its start first (once in
// some 1,800 chirps).
void insertFromBack(SenderOrder& order, std::uint64_t key) {
  if (order.head + static_cast<unsigned>(order.count) == SenderOrder::kCapacity) {
    std::memmove(&order.keys[1], &order.keys[order.head],
                 static_cast<std::size_t>(order.count) * sizeof order.keys[0]);
    order.keys[0] = 0;
    order.head = 1;
  }
  std::uint64_t* at = &order.keys[order.head + static_cast<unsigned>(order.count)];
  while (at[-1] > key) {
    *at = at[-1];
    --at;
  }
  *at = key;
  ++order.count;
}

}  // namespace

ScreenRect populationArea(RunMode mode) {
  switch (mode) {
    case AllTogether:
      return {170, 50, 450, 290};
    case Line:
      return {10, 200, 610, 250};
    default:  // the plane couplings
      break;
  }
  return {200, 50, 420, 270};
}

RunMode chorusCoupling(RunMode mode) {
  switch (mode) {
    case SequenceAll:
      return AllTogether;
    case SequenceLine:
      return Line;
    default:
      return mode;
  }
}

PrcScatter startChorus(ChorusRun& run, RunMode mode, const SimSettings& settings,
                       const RandomState& random, Millis startMillis) {
  assert(isRealtimeMode(mode) || isSequenceMode(mode));
  finishChorus(run);
  run.mode = mode;
  run.settings = settings;
  run.random = random;
  run.population = Population{};
  run.count = populationCount(settings);
  run.side = 0;
  run.scheduledChirps = 0;
  run.heardChirpsOf = {};
  run.maskedChirpsOf = {};
  run.runStartMillis = startMillis;
  populationChanged(run);
  PrcScatter scatter;
  if (isSequenceMode(mode)) {
    run.area = ScreenRect{};
    initSequencePopulation(run.population, run.settings, run.random);
  } else {
    run.area = populationArea(mode);
    switch (mode) {
      case AllTogether:
        layoutScattered(run.area, run.population, run.settings, run.random);
        break;
      case Line:
        layoutLine(run.area, run.population, run.settings, run.random);
        break;
      default:  // the plane couplings
        assert(isPlaneMode(mode));
        layoutSquareGrid(run.area, run.population, run.settings, run.random);
        run.side = wholeSquareRoot(run.count);
        break;
    }
    scatter = drawPrcPerceptions(run.settings, run.random);
  }
  setStartTimes(run.population, run.settings, run.random, startMillis);
  for (int i = 1; i <= run.count; ++i) {
    const Oscillator& o = run.population[i];
    if (o.chirping) appendEvent(run.events, run.onsetQueue, o.cycleStart, i, o.x, o.y);
  }
  return scatter;
}

void chorusFacts(const ChorusRun& run, EngineFacts& facts) {
  const RunMode coupling = chorusCoupling(run.mode);
  facts.place = isSequenceMode(run.mode) ? EngineFacts::Place::None : EngineFacts::Place::Screen;
  facts.masking = coupling == AllTogether;
  facts.individuals.assign(static_cast<std::size_t>(run.count) + 1, IndividualFacts{});
  std::int64_t allHeard = 0, allMasked = 0;
  for (int i = 1; i <= run.count; ++i) {
    allHeard += run.heardChirpsOf[i];
    allMasked += run.maskedChirpsOf[i];
  }
  for (int i = 1; i <= run.count; ++i) {
    const Oscillator& o = run.population[i];
    IndividualFacts& f = facts.individuals[static_cast<std::size_t>(i)];
    f.period = o.period;
    f.x = run.area.x1 + o.x;
    f.y = run.area.y1 + o.y;
    if (facts.masking) {
      f.heard = allHeard - run.heardChirpsOf[i];
      f.masked = allMasked - run.maskedChirpsOf[i];
    } else {
      // Hearing is mutual on the line and the plane, and never masked there.
      const HearerList neighbours = hearersOf(coupling, i, run.count, run.side);
      for (int k = 0; k < neighbours.count; ++k)
        f.heard += run.heardChirpsOf[neighbours.numbers[k]];
    }
  }
}

void finishChorus(ChorusRun& run) {
  populationChanged(run);
  freeQueue(run.events, run.onsetQueue);
  freeQueue(run.events, run.endQueue);
}

SenderScan scanForSenderInFours(const Population& population, int count, std::int32_t duration) {
  assert(count >= 1);
  return scanInFours(population, count, duration);
}

SenderScan scanForSender(const Population& population, int count, std::int32_t duration) {
  assert(count >= 1);
  return gProcessorHasAvx2 ? scanInEights(population, count, duration)
                           : scanInFours(population, count, duration);
}

int chooseSender(const Population& population, int count, Millis& best) {
  assert(count >= 1);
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

bool chirpMasked(const Population& population, int count, std::int32_t duration, Millis onset) {
  for (int i = 1; i <= count; ++i) {
    if (wrappingAdd(population[i].cycleStart, duration) >= onset) return true;
  }
  return false;
}

HearerList hearersOf(RunMode mode, int sender, int count, int side) {
  HearerList list;
  auto add = [&list](int n) { list.numbers[list.count++] = static_cast<std::int16_t>(n); };
  const int o = sender;
  switch (chorusCoupling(mode)) {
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
    default:  // the automaton's cells hear through the grid's own links
      break;
  }
  return list;
}

void populationChanged(ChorusRun& run) {
  run.senders.valid = false;
  run.senders.maskedInARow = 0;
}

namespace {

// The line and the plane: a few hearers move far in any order at every chirp, so the
// scan costs less than keeping one.
void scheduleNeighbourChirp(ChorusRun& run, RunMode coupling) {
  Population& population = run.population;
  const SimSettings& s = run.settings;
  const SenderScan scan = scanForSender(population, run.count, s.chirpDuration);
  const HearerList hearers = hearersOf(coupling, scan.sender, run.count, run.side);
  applyPhaseResponses(s, run.random, population, hearers.numbers.data(), hearers.count, scan.due);
  Oscillator& chirper = population[scan.sender];
  chirper.cycleStart = scan.due;
  appendEvent(run.events, run.onsetQueue, scan.due, scan.sender, chirper.x, chirper.y);
  ++run.heardChirpsOf[scan.sender];
  ++run.scheduledChirps;
}

}  // namespace

void scheduleOneChirp(ChorusRun& run) {
  assert(run.count >= 1);
  SenderOrder& order = run.senders;
  Population& population = run.population;
  const SimSettings& s = run.settings;
  const RunMode coupling = chorusCoupling(run.mode);
  if (coupling != AllTogether) {
    scheduleNeighbourChirp(run, coupling);
    return;
  }
  if (order.valid && order.count != run.count) order.valid = false;
  int sender = 0;
  Millis best = 0;
  bool masked = false;
  if (order.valid) {
    const std::uint64_t front = order.keys[order.head];
    sender = keyNumber(front);
    best = keyDue(front);
    assert(best == dueTime(population[sender]));
    masked = order.latestEnd >= best;
  } else {
    const SenderScan scan = scanForSender(population, run.count, s.chirpDuration);
    sender = scan.sender;
    best = scan.due;
    masked = scan.masks(best);
  }
  Oscillator& chirper = population[sender];
  if (!masked) {
    // Everyone else hears it, in number order, as hearersOf lists them, and moves: the
    // order is given up until chirps go unheard again, which only the sender moves.
    applyPhaseResponsesToAllBut(s, run.random, population, run.count, sender, best);
    chirper.cycleStart = best;
    order.valid = false;
    order.maskedInARow = 0;
    ++run.heardChirpsOf[sender];
  } else if (order.valid) {
    // The latest chirp end can only grow unless the 32-bit time wrapped.
    const Millis oldEnd = wrappingAdd(chirper.cycleStart, s.chirpDuration);
    chirper.cycleStart = best;
    popFront(order);
    insertFromBack(order, senderKey(chirper, sender));
    ++run.maskedChirpsOf[sender];
    const Millis newEnd = wrappingAdd(best, s.chirpDuration);
    if (newEnd >= order.latestEnd) {
      order.latestEnd = newEnd;
    } else if (oldEnd == order.latestEnd) {
      order.latestEnd = latestChirpEnd(population, run.count, s.chirpDuration);
    }
  } else {
    chirper.cycleStart = best;
    ++run.maskedChirpsOf[sender];
    if (++order.maskedInARow >= SenderOrder::kMaskedBeforeOrder) buildSenderOrder(run);
  }
  appendEvent(run.events, run.onsetQueue, best, sender, chirper.x, chirper.y);
  ++run.scheduledChirps;
}

bool refillNeeded(const ChorusRun& run) {
  return queueEmpty(run.onsetQueue) || queueSpan(run.onsetQueue) < kOnsetLookahead;
}

void refillOnsets(ChorusRun& run) {
  if (!refillNeeded(run)) return;
  do {
    scheduleOneChirp(run);
  } while (queueSpan(run.onsetQueue) < run.count);
}

}  // namespace zirp
