// Simulated and clock time in milliseconds, and the one way to do arithmetic on it.
//
// Times are 32-bit signed, as the clock reading that starts a run: every sum and
// difference wraps as two's complement, so a run may cross the 2^31 ms wrap without
// undefined behaviour. Comparisons stay plain signed comparisons of the wrapped values,
// as the scheduler's rules compare them.
#pragma once

#include <cstdint>

namespace zirp {

using Millis = std::int32_t;

// a + b, wrapping at 32 bits.
constexpr Millis wrappingAdd(Millis a, std::int32_t b) {
  return static_cast<Millis>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// a - b, wrapping at 32 bits.
constexpr Millis wrappingSubtract(Millis a, Millis b) {
  return static_cast<Millis>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace zirp
