// The chorus engine: one run of a population of oscillators that hear each other, as the
// real-time views (all together, line, plane) and the time course (all together, line)
// run it. It knows no screen, key or clock: a run's start is handed its settings, its
// generator state and its start time, and its steps hand the chirps to the consumer
// (a view, the batch runner, the Python module) through the queues and a replay.
//
// A scheduler picks the individual whose next chirp is due first (ties to the lowest
// number), lets its hearers respond at once, moves its cycle start and queues the onset;
// the run keeps more than `count` and at most 301 onsets ahead of the consumer. In the
// all-together couplings a chirp is heard by nobody while some individual's last chirp,
// counted from its cycle start, may still sound.
//
// Everything a run changes lives in its record, so two runs proceed on two threads at
// once with the results each gives alone.
#pragma once

#include <array>
#include <cstdint>

#include "chorus/chirp_queue.hpp"
#include "model/draws.hpp"
#include "model/individual_facts.hpp"
#include "model/oscillator.hpp"
#include "model/run_mode.hpp"
#include "model/settings.hpp"
#include "platform/random.hpp"

namespace zirp {

// The scheduler stops topping up once the onset queue holds this many events and one more.
constexpr std::int32_t kOnsetLookahead = 300;

// All together, the individuals in the order in which they are due: a sorted run of
// keys (the due time, then the number, so ties go to the lowest number), whose front is
// the next sender. A chirp that nobody hears (in a large chorus, nearly every chirp) pops
// the front and inserts the sender again from the back, where its next due time nearly
// always belongs: a third of the cost of a scan over every individual
// (BM_ScheduleChirps/mode:0). A chirp that everyone hears moves everyone: the scheduler
// then scans until a few chirps in a row go unheard and sorting pays again.
// chooseSender and chirpMasked are the plain rules a test holds both paths to.
struct SenderOrder {
  static constexpr int kCapacity = 2048;  // the keys run on through it and move back at its end
  static constexpr int kMaskedBeforeOrder = 64;
  std::array<std::uint64_t, kCapacity> keys{};
  unsigned head = 1;  // where the front is
  int count = 0;
  bool valid = false;    // false: the scheduler scans, and builds the order when it pays
  int maskedInARow = 0;  // unheard chirps since the order was last given up
  Millis latestEnd = 0;  // the largest cycleStart + chirpDuration, 32-bit wrapped
};

struct ChorusRun {
  RunMode mode = AllTogether;  // a real-time coupling, SequenceAll or SequenceLine
  SimSettings settings{};      // what the run reads, copied at its start
  RandomState random{};        // the run's generator, advanced by every draw of the run
  ScreenRect area{};           // the population area of a real-time coupling
  Population population{};
  int count = 0;  // individuals 1..count are in use
  int side = 0;   // plane couplings: the grid has side rows and side columns
  Millis runStartMillis = 0;
  ChirpQueue onsetQueue;
  ChirpQueue endQueue;
  EventPool events;
  SenderOrder senders;               // kept by the scheduler; see populationChanged
  std::int64_t scheduledChirps = 0;  // onsets that went through the scheduler
  // Per sender, its scheduled chirps that were heard and that were masked: one count per
  // chirp, from which chorusFacts works out what each hearer heard.
  std::array<std::int64_t, kPopulationCapacity + 1> heardChirpsOf{};
  std::array<std::int64_t, kPopulationCapacity + 1> maskedChirpsOf{};
};

// Code that changes the population's periods or cycle starts other than through the
// scheduler (tests, benchmarks) calls this before the next chirp.
void populationChanged(ChorusRun& run);

// The fixed population area of a real-time coupling.
ScreenRect populationArea(RunMode mode);
// Who hears whom: the time course's modes hear as the real-time couplings all together
// and line do.
RunMode chorusCoupling(RunMode mode);

// Starts a run of `mode` at `startMillis` (the clock reading of a real-time run, 0 in the
// time course) from `settings` and the generator state `random`, making every draw in
// the fixed order: the layout (periods, then places), in the real-time couplings the 500
// perceptions of the scatter plot, which it returns for the display to draw (none in the
// time course), then the start phases. Queues the starting onsets, which nobody hears.
PrcScatter startChorus(ChorusRun& run, RunMode mode, const SimSettings& settings,
                       const RandomState& random, Millis startMillis);
// Each individual's period and place as the start drew them, and the chirps of others it
// heard and had masked among the chirps scheduled so far (the starting onsets are heard by
// nobody). The time course's modes have no place.
void chorusFacts(const ChorusRun& run, EngineFacts& facts);
// Frees every event still queued.
void finishChorus(ChorusRun& run);

// Both rules from one pass over individuals 1..count (at least one): chooseSender's
// choice and the latest end of a last chirp, which masks any onset up to it. The lanes
// scan eight individuals at a time where the processor has AVX2, four elsewhere; the
// line and the plane, whose hearers move far in any order at every chirp, scan always.
struct SenderScan {
  int sender = 0;
  Millis due = 0;
  Millis latestEnd = 0;  // the largest cycleStart + chirpDuration, 32-bit wrapped
  bool masks(Millis onset) const { return latestEnd >= onset; }
};
SenderScan scanForSender(const Population& population, int count, std::int32_t duration);
// The same four individuals at a time, as processors without AVX2 scan.
SenderScan scanForSenderInFours(const Population& population, int count, std::int32_t duration);

// The plain rules, as a scan over individuals 1..count (at least one). The individual
// whose next chirp is due first, ties to the lowest number; `best` gets its due time.
int chooseSender(const Population& population, int count, Millis& best);
// All together: a chirp at `onset` is heard by nobody while some individual's last chirp
// (counted from its cycle start, lasting `duration`) may still be sounding.
bool chirpMasked(const Population& population, int count, std::int32_t duration, Millis onset);

struct HearerList {
  std::array<std::int16_t, kPopulationCapacity> numbers{};
  int count = 0;
};
// Who hears a chirp of `sender`, in the order they respond (masking not applied).
HearerList hearersOf(RunMode mode, int sender, int count, int side);

// Picks the sender, lets its hearers respond, moves its cycle start and queues the onset.
void scheduleOneChirp(ChorusRun& run);
// Whether the onset queue wants topping up: empty, or 300 events or fewer.
bool refillNeeded(const ChorusRun& run);
// Tops the onset queue up when it wants it: at least one chirp, and until it holds more
// than `count` events.
void refillOnsets(ChorusRun& run);

// Takes off the queues what time `now` has reached: first every chirp end due, then every
// onset due, whose end is queued chirpDuration later. `shown` is told of each, in that
// order: chirpEnded(const ChirpEvent&) and chirpStarted(const ChirpEvent&).
template <class Shown>
void replayDueEvents(ChorusRun& run, Millis now, Shown&& shown) {
  ChirpQueue& ends = run.endQueue;
  while (!queueEmpty(ends) && ends.head->time <= now) {
    shown.chirpEnded(*ends.head);
    removeHead(run.events, ends);
  }
  ChirpQueue& onsets = run.onsetQueue;
  const std::int32_t duration = run.settings.chirpDuration;
  while (!queueEmpty(onsets) && onsets.head->time <= now) {
    const ChirpEvent& head = *onsets.head;
    shown.chirpStarted(head);
    appendEvent(run.events, ends, wrappingAdd(head.time, duration), head.index, head.x, head.y);
    removeHead(run.events, onsets);
  }
}

}  // namespace zirp
