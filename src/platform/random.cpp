// xoshiro256** seeded through splitmix64: small, fast, and easy to reproduce in any
// language, which is what checking a run against an independent implementation needs.
#include "platform/random.hpp"

#include "platform/machine.hpp"

namespace zirp {

namespace {
std::uint64_t rotl(std::uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}
}  // namespace

RandomState& randomState() {
  return machine().random;
}

void seedRandom(std::uint64_t seed) {
  RandomState& r = randomState();
  std::uint64_t x = seed;
  for (auto& word : r.s) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    word = z ^ (z >> 31);
  }
}

std::uint64_t nextRandom() {
  std::uint64_t* s = randomState().s;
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

double uniformReal() {
  return static_cast<double>(nextRandom() >> 11) * 0x1.0p-53;
}

std::int32_t uniformInt(std::int32_t n) {
  return static_cast<std::int32_t>(uniformReal() * static_cast<double>(n));
}

}  // namespace zirp
