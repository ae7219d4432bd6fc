// The one seam between the emulated machine and whatever shows it: a window (sdl/) or
// nothing at all (headless/). The machine owns the screen data and the key queue; a
// front end only turns screen data into pixels, input events into key bytes, and
// provides time, waiting and sound. Every call comes from the program's one thread.
#pragma once

#include <cstdint>

#include "platform/chirp_sound.hpp"
#include "platform/keyboard.hpp"

namespace zirp {

class Frontend {
 public:
  virtual ~Frontend() = default;

  // Monotonic microseconds since the front end started. Called by every clock read.
  virtual std::int64_t nowMicros() = 0;

  // Called on every key test, key read and wait step: moves waiting input events into
  // `keys` and presents the current screen when it changed (at most 60 frames a second).
  // May end the program (throws ProgramExit) when the user closes the window.
  virtual void pump(KeyQueue& keys) = 0;

  // Called when the program has nothing to do until `deadlineMicros` unless a key comes:
  // the window blocks on events (presenting meanwhile); headless advances virtual time.
  // Returns at the deadline or earlier when input arrived; callers loop as needed.
  virtual void waitUntil(std::int64_t deadlineMicros) = 0;

  // Called when a key test found no key: one poll. Headless advances virtual time by its
  // poll quantum so that polling loops move on; the window does nothing.
  virtual void onEmptyPoll() = 0;

  // Called when a blocking key read finds neither a queued key nor a script item. The
  // window waits for the user (returns); headless ends the program (throws ProgramExit).
  virtual void onKeysExhausted() = 0;

  // Speaker: a tone of the given frequency, or silence for 0.
  virtual void tone(int frequencyHz) = 0;

  // An audible chirp, starting now (only with --sound). Must not block; front ends
  // without audio ignore it.
  virtual void chirp(const ChirpSound&) {}
};

}  // namespace zirp
