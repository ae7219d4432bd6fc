// The random draws and the phase-response rule: values, clipping, and how many numbers
// of the random sequence each call uses.
#include "model/draws.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include "model_fixture.hpp"
#include "platform/clock.hpp"

namespace zirp {
namespace {

using DrawsTest = ModelTest;

TEST(RoundHalfAway, RoundsHalvesAwayFromZeroAndSaturates) {
  struct Case {
    double value;
    std::int32_t expected;
  };
  const Case cases[] = {
      {0.5, 1},
      {-0.5, -1},
      {1.5, 2},
      {2.5, 3},
      {-2.5, -3},
      {192.15, 192},
      {-372.9, -373},
      // The largest double below 0.5: adding 0.5 to it would round up to 1.
      {0.49999999999999994, 0},
      {-0.49999999999999994, 0},
      {2147483646.5, 2147483647},
      {-2147483648.4, std::numeric_limits<std::int32_t>::min()},
      {1e12, std::numeric_limits<std::int32_t>::max()},
      {-1e12, std::numeric_limits<std::int32_t>::min()},
      {std::nan(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(roundHalfAway(c.value), c.expected) << c.value;
}

TEST(RoundHalfAway, AgreesWithTheLibraryRoundNextToEveryHalf) {
  for (double base : {0.0, 1.0, 1e3, 1e6, 1e9, 2147483000.0}) {
    for (int k = -200; k <= 200; ++k) {
      for (double half : {-0.5, 0.5}) {
        const double exact = base + k + half;
        for (double v : {std::nextafter(exact, -1e300), exact, std::nextafter(exact, 1e300)}) {
          for (double signed_v : {v, -v}) {
            ASSERT_EQ(roundHalfAway(signed_v), static_cast<std::int32_t>(std::round(signed_v)))
                << std::hexfloat << signed_v;
          }
        }
      }
    }
  }
}

TEST_F(DrawsTest, NormalDrawUsesTwelveNumbersAndStaysWithinSixSpreads) {
  EXPECT_EQ(numbersUsedBy([] { normalDraw(randomState(), 0.0, 1.0); }), 12);
  EXPECT_EQ(numbersUsedBy([] { normalDraw(randomState(), 5.0, 0.0); }), 12);
  for (int i = 0; i < 2000; ++i) {
    const double value = normalDraw(randomState(), 10.0, 2.0);
    EXPECT_GE(value, -2.0);
    EXPECT_LT(value, 22.0);
  }
  EXPECT_EQ(normalDraw(randomState(), 0.7, 0.0), 0.7);
}

TEST_F(DrawsTest, NormalDrawIsTheShiftedSumOfTwelveUniforms) {
  const RandomState start = randomState();
  double sum = 0.0;
  for (int i = 0; i < 12; ++i) sum = sum + uniformReal(randomState());
  randomState() = start;
  EXPECT_EQ(normalDraw(randomState(), 3.0, 0.5), (sum - 6.0) * 0.5 + 3.0);
}

// normalDraw sums whole numbers and scales once; that must give the bits of the plain sum
// of reals for every state, including sums that round.
TEST_F(DrawsTest, NormalDrawMatchesThePlainSumOfRealsOverManyDraws) {
  for (std::uint64_t seed : {0ULL, 1ULL, 99ULL, 0xFFFFFFFFFFFFFFFFULL}) {
    seedRandom(seed);
    for (int i = 0; i < 100000; ++i) {
      // Spreads of every kind: zero, the dialog's, huge, negative, and below 2^-969.
      static const double kSpreads[] = {0.0,   0.02,   0.5,    100.0,    1e300,
                                        -0.25, 1e-300, 5e-324, 0x1p-969, -0x1p-970};
      const double mean = (i % 7 - 3) * 300.5, spread = kSpreads[i % 10];
      const RandomState start = randomState();
      double sum = 0.0;
      for (int k = 0; k < 12; ++k) sum = sum + uniformReal(randomState());
      randomState() = start;
      ASSERT_EQ(normalDraw(randomState(), mean, spread), (sum - 6.0) * spread + mean)
          << seed << " " << i;
    }
  }
}

// The loop over many hearers against one call per hearer: hearers early, late and past
// their cycle, a zero period (NaN phase), noise wide enough to push phases out of the
// cycle (12 numbers instead of 24), and both halves of the curve.
TEST_F(DrawsTest, ResponsesOfManyHearersMatchOneCallEach) {
  simSettings().phaseSpread = 0.5;
  simSettings().shiftSpread = 0.3;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    seedRandom(seed);
    Population population{};
    std::vector<std::int16_t> hearers;
    const int count = static_cast<int>(seed * 5 % 200);
    for (int i = 1; i <= count; ++i) {
      population[i].period = i % 23 == 0 ? 0 : 500 + uniformInt(randomState(), 4000);
      population[i].cycleStart = uniformInt(randomState(), 6000) - 3000;
      if (i % 3 != 0) hearers.push_back(static_cast<std::int16_t>(i));
    }
    const Millis chirpTime = uniformInt(randomState(), 3000);
    Population expected = population;
    const RandomState start = randomState();
    for (const std::int16_t h : hearers)
      applyPhaseResponse(simSettings(), randomState(), expected[h], chirpTime);
    const RandomState expectedEnd = randomState();
    randomState() = start;
    applyPhaseResponses(simSettings(), randomState(), population, hearers.data(),
                        static_cast<int>(hearers.size()), chirpTime);
    for (int i = 1; i <= count; ++i) {
      ASSERT_EQ(population[i].cycleStart, expected[i].cycleStart) << seed << " " << i;
    }
    EXPECT_EQ(std::memcmp(randomState().s, expectedEnd.s, sizeof expectedEnd.s), 0) << seed;
  }
}

TEST_F(DrawsTest, UniformPeriodsCoverMeanPlusMinusSpreadWithOneNumberEach) {
  simSettings().gaussianPeriods = false;
  EXPECT_EQ(numbersUsedBy([] { drawPeriod(simSettings(), randomState()); }), 1);
  std::set<std::int32_t> seen;
  for (int i = 0; i < 201 * 100; ++i) {
    const std::int32_t period = drawPeriod(simSettings(), randomState());
    ASSERT_GE(period, 1900);
    ASSERT_LE(period, 2100);
    seen.insert(period);
  }
  EXPECT_EQ(seen.size(), 201u);
}

TEST_F(DrawsTest, GaussianPeriodsUseTwelveNumbersAndStayWithinSixSpreads) {
  EXPECT_EQ(numbersUsedBy([] { drawPeriod(simSettings(), randomState()); }), 12);
  std::int32_t low = 1 << 30, high = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::int32_t period = drawPeriod(simSettings(), randomState());
    low = std::min(low, period);
    high = std::max(high, period);
  }
  EXPECT_GE(low, 1400);
  EXPECT_LE(high, 2600);
  // Most of the mass lies within two spreads; a draw that ignored the spread would not.
  EXPECT_LT(low, 1800);
  EXPECT_GT(high, 2200);
}

TEST_F(DrawsTest, ZeroSpreadGivesTheMeanPeriodForBothDistributions) {
  simSettings().periodSpread = 0;
  simSettings().meanPeriod = 1234;
  for (bool gaussian : {true, false}) {
    simSettings().gaussianPeriods = gaussian;
    for (int i = 0; i < 100; ++i)
      ASSERT_EQ(drawPeriod(simSettings(), randomState()), 1234) << gaussian;
  }
}

TEST_F(DrawsTest, PeriodsBelowOneMillisecondAreDrawnAgain) {
  // Wide enough that about one draw in forty falls below 1 ms.
  simSettings().meanPeriod = 1000;
  simSettings().periodSpread = 500;
  int redrawn = 0;
  for (int i = 0; i < 5000; ++i) {
    const int used = numbersUsedBy([] { ASSERT_GE(drawPeriod(simSettings(), randomState()), 1); });
    ASSERT_EQ(used % 12, 0);
    redrawn += used > 12;
  }
  EXPECT_GT(redrawn, 0);

  simSettings().gaussianPeriods = false;
  simSettings().meanPeriod = 100;
  for (int i = 0; i < 2000; ++i) {
    const std::int32_t period = drawPeriod(simSettings(), randomState());
    ASSERT_GE(period, 1);
    ASSERT_LE(period, 600);
  }
}

TEST_F(DrawsTest, AnImpossibleDistributionStillEndsWithOneMillisecond) {
  simSettings().meanPeriod = -50;
  simSettings().periodSpread = 0;
  for (bool gaussian : {true, false}) {
    simSettings().gaussianPeriods = gaussian;
    EXPECT_EQ(drawPeriod(simSettings(), randomState()), 1);
  }
}

TEST_F(DrawsTest, DefaultCurveMatchesTheTableAndClips) {
  struct Case {
    double phase;
    double shift;
  };
  const Case cases[] = {
      {0.05, 0.0},  // -0.0155 clipped: early chirps never advance
      {0.1, 0.0079},   {0.3, 0.0537},   {0.5, 0.0961}, {std::nextafter(0.72, 0.0), 0.2552},
      {0.72, -0.2128},                                // the jump itself belongs to the upper branch
      {0.75, -0.1865}, {0.95, -0.0111}, {0.97, 0.0},  // 0.0065 clipped: late chirps never delay
  };
  for (const Case& c : cases)
    EXPECT_NEAR(phaseResponseCurve(simSettings(), c.phase), c.shift, 5e-5) << c.phase;
}

TEST_F(DrawsTest, CurveValuesAreBitExact) {
  // Doubles from the independent implementation in reference_model.py; a fused
  // multiply-add or another order of the terms changes the last bits.
  struct Case {
    double phase;
    double shift;
  };
  const Case cases[] = {
      {0.1, 0x1.02fde141ced77p-7},   {0.3, 0x1.b7a7363a4eb0ap-5},   {0.5, 0x1.8985f06f69448p-4},
      {0.75, -0x1.7e00d1b717590p-3}, {0.95, -0x1.6a93f290abb80p-7},
  };
  for (const Case& c : cases)
    EXPECT_EQ(phaseResponseCurve(simSettings(), c.phase), c.shift) << c.phase;
}

TEST_F(DrawsTest, CurveClipsOnlyInsideItsWindows) {
  // A curve that is negative everywhere is kept from 0.4 on, one positive everywhere
  // up to 0.8.
  simSettings().belowJump = {-0.1, 0, 0, 0};
  simSettings().aboveJump = {-0.1, 0, 0, 0};
  EXPECT_EQ(phaseResponseCurve(simSettings(), 0.39), 0.0);
  EXPECT_EQ(phaseResponseCurve(simSettings(), 0.4), -0.1);
  simSettings().belowJump = {0.1, 0, 0, 0};
  simSettings().aboveJump = {0.1, 0, 0, 0};
  EXPECT_EQ(phaseResponseCurve(simSettings(), 0.8), 0.1);
  EXPECT_EQ(phaseResponseCurve(simSettings(), 0.81), 0.0);
}

TEST_F(DrawsTest, NoiseFreeResponsesAreExactAndStillUseTheirNumbers) {
  simSettings().phaseSpread = 0;
  simSettings().shiftSpread = 0;
  struct Case {
    std::int32_t period;
    Millis chirp;
    Millis cycleStart;  // after the response; the hearer starts at 0
    int numbers;
  };
  const Case cases[] = {
      {2000, 1000, 192, 24},   // 0.0961 * 2000 = 192.15
      {2000, 1500, -373, 24},  // above the jump: brought forward
      {2000, 100, 0, 24},      // negative shift clipped to 0, still noised
      {2000, 0, 0, 12},        // phase 0: no response
      {2000, 2000, 0, 12},     // phase 1: no response
      {2000, 2500, 0, 12},    {2000, -10, 0, 12},
      {2100, 2000, -19, 24},  // phase 0.9524, shift -0.0090
  };
  for (const Case& c : cases) {
    Oscillator hearer;
    hearer.period = c.period;
    EXPECT_EQ(
        numbersUsedBy([&] { applyPhaseResponse(simSettings(), randomState(), hearer, c.chirp); }),
        c.numbers)
        << c.chirp;
    EXPECT_EQ(hearer.cycleStart, c.cycleStart) << c.chirp;
    EXPECT_EQ(hearer.period, c.period);
  }
}

TEST_F(DrawsTest, ShiftNoiseAppliesAlsoWhenTheCurveWasClipped) {
  simSettings().phaseSpread = 0;
  simSettings().shiftSpread = 0.02;
  int moved = 0;
  for (int i = 0; i < 50; ++i) {
    Oscillator hearer;
    hearer.period = 2000;
    applyPhaseResponse(simSettings(), randomState(), hearer,
                       100);  // phase 0.05: curve clipped to 0
    moved += hearer.cycleStart != 0;
    EXPECT_LT(std::abs(hearer.cycleStart), 6 * 0.02 * 2000 + 1);
  }
  EXPECT_GT(moved, 40);
}

TEST_F(DrawsTest, ResponseArithmeticWrapsAtThirtyTwoBits) {
  simSettings().phaseSpread = 0;
  simSettings().shiftSpread = 0;
  Oscillator hearer;
  hearer.period = 2000;
  hearer.cycleStart = std::numeric_limits<std::int32_t>::max() - 500;
  const Millis chirp = static_cast<Millis>(static_cast<std::uint32_t>(hearer.cycleStart) + 1000u);
  applyPhaseResponse(simSettings(), randomState(), hearer, chirp);
  EXPECT_EQ(hearer.cycleStart, std::numeric_limits<std::int32_t>::max() - 308);
}

TEST_F(DrawsTest, ClockReadsTheMachineClockInStepsOfTen) {
  EXPECT_EQ(clockMillis() % 10, 0);
  const Millis before = clockMillis();
  delayMs(125);
  const Millis after = clockMillis();
  EXPECT_EQ(after % 10, 0);
  EXPECT_GE(after - before, 120);
  EXPECT_LE(after - before, 140);
}

}  // namespace
}  // namespace zirp
