// The true floor of the benchmarks' ratios and the way a ratio is measured.
//
// The floor is the same work done by the simplest code there is, written out here and
// inlined: xoshiro256** on a state held in local variables (so in registers for the
// whole round), each number turned into a real and summed as the model sums them. It
// never calls into the program's own code, so a slow generator cannot hide in it.
//
// A ratio times the call and its floor in alternating rounds and keeps the fastest round
// of each, so that load on the machine between them does not skew it. Both sides run out
// of line, each on its own cache line: copies inlined into each benchmark ran up to a
// tenth faster or slower depending only on where the linker put them.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>

namespace zirp::bench {

// Any state but all zeros; the floor's cost does not depend on the numbers.
struct FloorGenerator {
  std::uint64_t s0 = 0x9E3779B97F4A7C15ULL, s1 = 0xBF58476D1CE4E5B9ULL, s2 = 0x94D049BB133111EBULL,
                s3 = 0x2545F4914F6CDD1DULL;
};
inline FloorGenerator floorGenerator;

inline std::uint64_t floorRotl(std::uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

// `count` (a multiple of 12) uniform reals drawn and summed, twelve to a group as
// normalDraw sums them.
[[gnu::noinline, gnu::aligned(64)]] inline double floorSumOfDraws(int count) {
  std::uint64_t s0 = floorGenerator.s0, s1 = floorGenerator.s1, s2 = floorGenerator.s2,
                s3 = floorGenerator.s3;
  double sum = 0.0;
  for (int k = 0; k < count; k += 12) {
#pragma GCC unroll 12
    for (int j = 0; j < 12; ++j) {
      const std::uint64_t result = floorRotl(s1 * 5, 7) * 9;
      const std::uint64_t t = s1 << 17;
      s2 ^= s0;
      s3 ^= s1;
      s1 ^= s2;
      s0 ^= s3;
      s2 ^= t;
      s3 = floorRotl(s3, 45);
      sum = sum + static_cast<double>(result >> 11) * 0x1.0p-53;
    }
  }
  floorGenerator = {s0, s1, s2, s3};
  return sum;
}

// `count` uniform reals drawn, their bits folded by xor: unlike a sum, whose additions
// wait on each other, this leaves the generator's own chain as the critical path.
[[gnu::noinline, gnu::aligned(64)]] inline std::uint64_t floorXorOfDraws(int count) {
  std::uint64_t s0 = floorGenerator.s0, s1 = floorGenerator.s1, s2 = floorGenerator.s2,
                s3 = floorGenerator.s3;
  std::uint64_t folded = 0;
  for (int k = 0; k < count; ++k) {
    const std::uint64_t result = floorRotl(s1 * 5, 7) * 9;
    const std::uint64_t t = s1 << 17;
    s2 ^= s0;
    s3 ^= s1;
    s1 ^= s2;
    s0 ^= s3;
    s2 ^= t;
    s3 = floorRotl(s3, 45);
    folded ^= std::bit_cast<std::uint64_t>(static_cast<double>(result >> 11) * 0x1.0p-53);
  }
  floorGenerator = {s0, s1, s2, s3};
  return folded;
}

using BenchClock = std::chrono::steady_clock;

// Seconds taken by `calls` calls of `work`.
template <typename Work>
[[gnu::noinline, gnu::aligned(64)]] double timeRound(Work& work, int calls) {
  const auto start = BenchClock::now();
  for (int i = 0; i < calls; ++i) work(i);
  return std::chrono::duration<double>(BenchClock::now() - start).count();
}

// Fastest round of `call` over fastest round of `floor`, in alternating rounds.
template <typename Call, typename Floor>
double ratioOfRounds(Call call, Floor floor, int callsPerRound, int rounds = 40) {
  double callBest = 1e30, floorBest = 1e30;
  for (int round = 0; round < rounds; ++round) {
    callBest = std::min(callBest, timeRound(call, callsPerRound));
    floorBest = std::min(floorBest, timeRound(floor, callsPerRound));
  }
  return callBest / floorBest;
}

// A call over `count` inlined draws and their sum.
template <typename Call>
double ratioToDraws(Call call, int count, int callsPerRound = 20000) {
  auto floor = [count](int) { benchmark::DoNotOptimize(floorSumOfDraws(count)); };
  return ratioOfRounds(call, floor, callsPerRound);
}

}  // namespace zirp::bench
