// The event scheduler of the real-time chorus: the two chirp queues, the run-state
// record, and the rules that pick the next sender and its hearers. These are plain
// procedures over the record so that each rule can be checked on its own and the batch
// runner drives exactly the code the screen does.
#pragma once

#include <array>
#include <cstdint>

#include "model/oscillator.hpp"
#include "model/settings.hpp"
#include "realtime/realtime.hpp"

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

// The scheduler stops topping up once the onset queue holds this many events and one more.
constexpr std::int32_t kOnsetLookahead = 300;

struct RealtimeRun {
  RealtimeMode mode = AllTogether;
  ScreenRect area{};
  Population population{};
  int count = 0;  // individuals 1..count are in use
  int side = 0;   // plane modes: the grid has side rows and side columns
  ChirpQueue onsetQueue;
  ChirpQueue endQueue;
  Millis now = 0;                    // the clock reading of the last pass
  std::int64_t scheduledChirps = 0;  // onsets that went through the scheduler
};

bool queueEmpty(const ChirpQueue& queue);
// Number of events minus one: tail sequence - head sequence in 32-bit two's complement.
std::int32_t queueSpan(const ChirpQueue& queue);
// Allocates and appends an event; ends the program (ProgramExit with a non-zero code)
// when no memory is left, since the run cannot go on without it.
void appendEvent(ChirpQueue& queue, Millis time, int index, int x, int y);
// Unlinks the head and gives its node back for reuse; the queue must not be empty.
void removeHead(ChirpQueue& queue);
void freeQueue(ChirpQueue& queue);

// The individual whose next chirp is due first, ties to the lowest number; `best` gets
// its due time.
int chooseSender(const Population& population, int count, Millis& best);
// All together: a chirp at `onset` is heard by nobody while some individual's last chirp
// (counted from its cycle start) may still be sounding.
bool chirpMasked(const Population& population, int count, Millis onset);

// Both rules from one pass over individuals 1..count (at least one): chooseSender's
// choice and the latest end of a last chirp, which masks any onset up to it.
struct SenderScan {
  int sender = 0;
  Millis due = 0;
  Millis latestEnd = 0;  // the largest cycleStart + chirpDuration, 32-bit wrapped
  bool masks(Millis onset) const { return latestEnd >= onset; }
};
SenderScan scanForSender(const Population& population, int count);
// The same four individuals at a time, as processors without AVX2 scan: scanForSender
// takes eight at a time where it can, and a test holds both to the plain rules.
SenderScan scanForSenderInFours(const Population& population, int count);

struct HearerList {
  std::array<std::int16_t, kPopulationCapacity> numbers{};
  int count = 0;
};
// Who hears a chirp of `sender`, in the order they respond (masking not applied).
HearerList hearersOf(RealtimeMode mode, int sender, int count, int side);

// Picks the sender, lets its hearers respond, moves its cycle start and queues the onset.
void scheduleOneChirp(RealtimeRun& run);
// Whether the onset queue wants topping up in this pass.
bool refillNeeded(const RealtimeRun& run);
// Tops the onset queue up when it wants it: at least one chirp, and until it holds more
// than `count` events.
void refillOnsets(RealtimeRun& run);

}  // namespace zirp
