// The random generator against published reference outputs, so that runs can be
// reproduced by an independent implementation.
#include "platform/random.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine_fixture.hpp"

namespace zirp {
namespace {

using RandomTest = MachineTest;

// The tests pin the generator at four stages: the state words seeding produces, the raw 64-bit
// numbers, the reals made from them and the integers made from those. They work on the one state
// that randomState returns by reference, and each call that draws moves it on. So each test sets
// the state before it draws, and the order of the draws is part of what is checked.
TEST_F(RandomTest, SplitmixSeedingMatchesReferenceOutputs) {
  // splitmix64's published outputs for this seed are the four state words.
  seedRandom(1477776061723855037ULL);
  const RandomState& r = randomState();
  EXPECT_EQ(r.s[0], 1985237415132408290ULL);
  EXPECT_EQ(r.s[1], 2979275885539914483ULL);
  EXPECT_EQ(r.s[2], 13511426838097143398ULL);
  EXPECT_EQ(r.s[3], 8488337342461049707ULL);
}

TEST_F(RandomTest, XoshiroStepMatchesReferenceOutputs) {
  // The state is set directly, which keeps seeding out of this check. The first output follows
  // from the second word: 2 times 5 is 10, rotated left by 7 bits it is 1280, and times 9 it is
  // 11520.
  randomState() = RandomState{{1, 2, 3, 4}};
  const std::vector<std::uint64_t> expected{11520ULL,
                                            0ULL,
                                            1509978240ULL,
                                            1215971899390074240ULL,
                                            1216172134540287360ULL,
                                            607988272756665600ULL};
  for (std::uint64_t value : expected) EXPECT_EQ(nextRandom(), value);
}

TEST_F(RandomTest, SeedOneGivesTheDocumentedSequence) {
  seedRandom(1);
  EXPECT_EQ(nextRandom(), 12966619160104079557ULL);
  EXPECT_EQ(nextRandom(), 9600361134598540522ULL);
  EXPECT_EQ(nextRandom(), 10590380919521690900ULL);
  EXPECT_EQ(nextRandom(), 7218738570589545383ULL);
  // Seeding again rewinds the sequence, so the reals come from the same numbers as above:
  // 12966619160104079557 divided by 2 to the power 64 is about 0.7029.
  seedRandom(1);
  EXPECT_EQ(uniformReal(randomState()), 0.7029218331588505);
  EXPECT_EQ(uniformReal(randomState()), 0.5204366199388569);
}

TEST_F(RandomTest, UniformIntUsesOneNumberAndTruncates) {
  seedRandom(1);
  const double u = uniformReal(randomState());
  const double v = uniformReal(randomState());
  seedRandom(1);
  // 0.7029 times 201 is about 141.3 and gives 141; 0.5204 times 10 gives 5. The second line would
  // fail if the first call had drawn more than one number.
  EXPECT_EQ(uniformInt(randomState(), 201), static_cast<std::int32_t>(u * 201));
  EXPECT_EQ(uniformInt(randomState(), 10), static_cast<std::int32_t>(v * 10));
}

}  // namespace
}  // namespace zirp
