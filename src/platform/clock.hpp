// Time as the program sees it: a monotonic millisecond clock read in steps of 10 ms,
// waits, and the wait for "a key or a time" that lets loops idle without burning a core.
#pragma once

#include <cstdint>

namespace zirp {

// Milliseconds since the machine started, in steps of 10 (virtual in headless runs).
std::int32_t platformMillis();
// Blocks for the given time; the window keeps presenting meanwhile.
void delayMs(int ms);
// Blocks until a key is waiting or platformMillis() >= deadline, whichever comes first.
void waitForKeyOrMillis(std::int32_t deadline);
// The same clock in microseconds, unrounded, and the same wait to a microsecond: for
// pacing, whose steps need not be multiples of 10 ms.
std::int64_t platformMicros();
void waitForKeyOrMicros(std::int64_t deadlineMicros);

}  // namespace zirp
