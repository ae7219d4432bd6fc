// A seeded start of a run checked number for number against reference_model.py, an
// independent implementation of the same rules: the order of the draws is part of
// the result.
#include <gtest/gtest.h>

#include "model/draws.hpp"
#include "model/oscillator.hpp"
#include "model_fixture.hpp"

namespace zirp {
namespace {

using ReferenceRunTest = ModelTest;

TEST_F(ReferenceRunTest, ScatterAndRandomStartOfSeedOne) {
  struct Expected {
    std::int32_t period;
    std::int16_t x, y;
    std::int32_t offset;
  };
  // Sixteen rows match the default count of individuals, and row 0 belongs to individual 1.
  const Expected expected[16] = {
      {2079, 257, 159, 49},   {1871, 110, 202, 189},  {2027, 28, 9, 552},    {2097, 248, 61, 1254},
      {2176, 144, 216, 1224}, {2039, 10, 233, 1810},  {2129, 164, 148, 948}, {1852, 29, 182, 892},
      {2025, 107, 37, 1115},  {1815, 116, 174, 1024}, {2116, 226, 54, 1173}, {1923, 135, 186, 210},
      {2047, 59, 152, 1744},  {1863, 27, 121, 1113},  {1996, 112, 91, 566},  {2193, 174, 88, 461},
  };
  seedRandom(1);
  Population population{};
  layoutScattered({170, 50, 450, 290}, population, simSettings(), randomState());
  const Millis now = clockMillis();
  // The offsets are drawn after the whole layout, one pass over the individuals following another.
  // Mixing the two passes would change these numbers.
  setStartTimes(population, simSettings(), randomState(), now);
  for (int i = 1; i <= 16; ++i) {
    const Expected& e = expected[i - 1];
    EXPECT_EQ(population[i].period, e.period) << i;
    EXPECT_EQ(population[i].x, e.x) << i;
    EXPECT_EQ(population[i].y, e.y) << i;
    // The table holds the time since the cycle began: an offset of 49 means a cycleStart 49 ms
    // before now.
    EXPECT_EQ(now - population[i].cycleStart, e.offset) << i;
  }
}

TEST_F(ReferenceRunTest, NoisyResponsesOfSeedSeven) {
  seedRandom(7);
  struct Expected {
    Millis chirp;
    Millis cycleStart;
  };
  // The three hearers draw from one continuing sequence, so the order of the rows matters. Without
  // noise the results would be 192, -373 and 0; the default spreads of 0.02 move them to 187, -347
  // and 43.
  for (const Expected e : {Expected{1000, 187}, Expected{1500, -347}, Expected{100, 43}}) {
    Oscillator hearer;
    hearer.period = 2000;
    applyPhaseResponse(simSettings(), randomState(), hearer, e.chirp);
    EXPECT_EQ(hearer.cycleStart, e.cycleStart) << e.chirp;
  }
}

}  // namespace
}  // namespace zirp
