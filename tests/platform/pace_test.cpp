// Pacing of stepping views: what the option accepts, and how much wall-clock (here:
// virtual) time each step takes.
#include "platform/pace.hpp"

#include <gtest/gtest.h>

#include <string>

#include "machine_fixture.hpp"
#include "platform/clock.hpp"
#include "platform/keyboard.hpp"

namespace zirp {
namespace {

// The first test reads pace options from text into a factor, where 0 means no waiting and 1 means
// real time. The others set the factor in the machine directly and call paceSimulatedStep,
// measuring with platformMicros how far the virtual clock moves. Between steps the machine keeps a
// due time, and most of the tests are about how that schedule behaves when drawing, a key or a
// long stall comes between two steps.
TEST(PaceSettingTest, AcceptsFreeRealAndPlainDecimalFactors) {
  struct Case {
    const char* text;
    bool accepted;
    double factor;
  };
  const Case cases[] = {
      {"free", true, 0.0}, {"real", true, 1.0},   {"10", true, 10.0},
      {"0.5", true, 0.5},  {"0.01", true, 0.01},  {"1000000", true, 1000000.0},
      {"0.009", false, 0}, {"1000001", false, 0}, {"0", false, 0},
      {"-2", false, 0},    {"+2", false, 0},      {"1e3", true, 1000.0},
      {"0x10", false, 0},  {".5", false, 0},      {"5.", false, 0},
      {"01", false, 0},    {"1.2.3", false, 0},   {"", false, 0},
      {"Real", false, 0},  {" 10", false, 0},     {"10 ", false, 0},
      {"nan", false, 0},
  };
  for (const Case& c : cases) {
    // No accepted text yields -1, so the value shows whether a refused text wrote to the setting.
    PaceSetting pace{-1.0};
    std::string error;
    EXPECT_EQ(parsePaceSetting(c.text, pace, error), c.accepted) << '"' << c.text << '"';
    if (c.accepted) {
      EXPECT_DOUBLE_EQ(pace.factor, c.factor) << c.text;
    } else {
      EXPECT_EQ(pace.factor, -1.0) << c.text << ": a refused text changes nothing";
      EXPECT_NE(error.find("free, real"), std::string::npos) << c.text;
    }
  }
}

class PaceTest : public MachineTest {
 protected:
  void setPace(double factor) { machine().pace.factor = factor; }
  // Virtual time taken by `steps` paced steps of `stepMs` each.
  std::int64_t microsFor(int steps, std::int32_t stepMs) {
    // The clock is read before and after, so the result does not depend on where earlier steps
    // left it.
    const std::int64_t start = platformMicros();
    for (int i = 0; i < steps; ++i) paceSimulatedStep(stepMs);
    return platformMicros() - start;
  }
};

TEST_F(PaceTest, FreePaceNeverWaits) {
  typeKeys("");
  EXPECT_EQ(microsFor(50, 100), 0);
}

TEST_F(PaceTest, RealPaceLetsEachStepTakeItsSimulatedTime) {
  typeKeys("");
  setPace(1.0);
  // At factor 1 simulated and virtual time agree: 10 steps of 100 ms take 1,000,000 microseconds.
  EXPECT_EQ(microsFor(10, 100), 1'000'000);
  EXPECT_EQ(microsFor(3, 7), 21'000);
}

TEST_F(PaceTest, FactorDividesTheTimeWithoutDrift) {
  typeKeys("");
  setPace(3.0);
  // A third of 10 ms is not a whole microsecond; the due time is kept unrounded.
  EXPECT_NEAR(static_cast<double>(microsFor(300, 10)), 1'000'000.0, 1.0);
  setPace(0.5);
  // Half speed doubles the time: 2 steps of 100 ms take 400 ms.
  EXPECT_EQ(microsFor(2, 100), 400'000);
}

TEST_F(PaceTest, TimeSpentBetweenStepsCountsTowardsThePace) {
  typeKeys("");
  setPace(1.0);
  paceSimulatedStep(100);
  frontend.waitUntil(platformMicros() + 60'000);  // drawing took 60 ms
  const std::int64_t before = platformMicros();
  paceSimulatedStep(100);
  // The step is due 100 ms after the previous one, and 60 ms of that have gone by, so only 40 ms
  // are left to wait.
  EXPECT_EQ(platformMicros() - before, 40'000);
}

TEST_F(PaceTest, AKeyEndsTheWaitAndTheNextStepKeepsTheSchedule) {
  typeKeys("<wait 30>x");
  setPace(1.0);
  paceSimulatedStep(100);
  // The key arrives at 30 ms and ends the wait there, but the step stays due at 100 ms.
  EXPECT_EQ(platformMicros(), 30'000);
  ASSERT_TRUE(keyPressed());
  // The key is read before the second step, which then finds none waiting.
  EXPECT_EQ(readKey(), 'x');
  typeKeys("");
  paceSimulatedStep(100);
  // The second step is due at 200 ms, 100 after the first one's due time and not after the key. It
  // therefore waits 170 ms and makes up what the key cut off.
  EXPECT_EQ(platformMicros(), 200'000);
}

TEST_F(PaceTest, ALongStallStartsPacingAfreshInsteadOfRacing) {
  typeKeys("");
  setPace(1.0);
  paceSimulatedStep(100);
  frontend.waitUntil(platformMicros() + 5'000'000);  // a page waited for a key
  const std::int64_t before = platformMicros();
  paceSimulatedStep(100);
  // After 5 s the old schedule lies far behind, and keeping it would let many steps pass without
  // any wait. The step takes its full 100 ms instead, unlike the short delay of 60 ms above, which
  // is counted.
  EXPECT_EQ(platformMicros() - before, 100'000);
}

TEST_F(PaceTest, ResetMachineReturnsToFreePace) {
  setPace(1.0);
  paceSimulatedStep(100);
  resetMachine(&frontend);
  EXPECT_EQ(machine().pace.factor, 0.0);
  // The due time must go along with the factor, or a later paced run would begin on the schedule
  // of the old one.
  EXPECT_FALSE(machine().paceDueMicros);
}

}  // namespace
}  // namespace zirp
