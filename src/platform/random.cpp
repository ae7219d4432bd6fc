// The generator's state and its seeding through splitmix64: small, fast, and easy to
// reproduce in any language, which is what checking a run against an independent
// implementation needs.
#include "platform/random.hpp"

namespace zirp {

constinit RandomState theRandomState{};

RandomState seededRandom(std::uint64_t seed) {
  RandomState state{};
  std::uint64_t x = seed;
  for (auto& word : state.s) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    word = z ^ (z >> 31);
  }
  return state;
}

void seedRandom(std::uint64_t seed) {
  theRandomState = seededRandom(seed);
}

}  // namespace zirp
