// The window's Pause key: it freezes the program's time. The front end's clock is the
// raw wall clock minus every pause so far, and stands still during a pause, so every view
// (real-time loop, stepping views, waits, key scripts) stops and goes on where it was,
// with the same results, only later on the wall clock.
#pragma once

#include <cstdint>

namespace zirp {

struct PauseClock {
  bool paused = false;
  std::int64_t pausedAtMicros = 0;     // raw time of the press that paused
  std::int64_t pausedTotalMicros = 0;  // raw time spent in pauses that have ended
};

// The program's time at raw time `rawMicros` (not earlier than the last toggle).
std::int64_t programMicros(const PauseClock& clock, std::int64_t rawMicros);
// A press of the Pause key at raw time `rawMicros`: pauses, or goes on.
void togglePause(PauseClock& clock, std::int64_t rawMicros);

}  // namespace zirp
