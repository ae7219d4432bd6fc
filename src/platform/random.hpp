// The process's one random generator: xoshiro256** whose state is the first four
// outputs of splitmix64 started at the seed. Every draw of the program comes from it,
// so a run is reproducible from its seed.
#pragma once

#include <cstdint>

namespace zirp {

struct RandomState {
  std::uint64_t s[4];
};

RandomState& randomState();
void seedRandom(std::uint64_t seed);
std::uint64_t nextRandom();
// (next() >> 11) * 2^-53: a uniform real in [0, 1).
double uniformReal();
// Whole part of uniformReal() * n: a uniform integer in [0, n), one number of the sequence.
std::int32_t uniformInt(std::int32_t n);

}  // namespace zirp
