// The random generator: xoshiro256** whose state is the first four outputs of splitmix64
// started at the seed, so a run is reproducible from its seed.
//
// A run owns its generator state and every draw takes it as an argument, so that runs on
// different threads never share one. The window program has one sequence for all its
// runs, `theRandomState`, seeded once: each run starts from it and hands it back. The
// draws are inline: a draw is then a handful of instructions on state the compiler can
// keep in registers across a run of draws. resetMachine seeds the process's state with 0.
#pragma once

#include <cstdint>

namespace zirp {

struct RandomState {
  std::uint64_t s[4];
};

extern constinit RandomState theRandomState;

inline RandomState& randomState() {
  return theRandomState;
}

// The state a generator seeded with `seed` starts from.
RandomState seededRandom(std::uint64_t seed);
// Seeds the process's sequence.
void seedRandom(std::uint64_t seed);

// One step of the generator on `state`: a local copy stays in registers, and code that
// reads ahead of the sequence keeps the state of the place it has reached.
inline std::uint64_t nextRandom(RandomState& state) {
  std::uint64_t* s = state.s;
  auto rotl = [](std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); };
  const std::uint64_t result = rotl(s[1] * 5, 7) * 9;
  const std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = rotl(s[3], 45);
  return result;
}

inline std::uint64_t nextRandom() {
  return nextRandom(theRandomState);
}

// (next() >> 11) * 2^-53: a uniform real in [0, 1).
inline double uniformReal(RandomState& state) {
  return static_cast<double>(nextRandom(state) >> 11) * 0x1.0p-53;
}

// Whole part of uniformReal() * n: a uniform integer in [0, n), one number of the sequence.
inline std::int32_t uniformInt(RandomState& state, std::int32_t n) {
  return static_cast<std::int32_t>(uniformReal(state) * static_cast<double>(n));
}

}  // namespace zirp
