// Keys, virtual time and waits in a headless machine: the rules that make every
// scripted run reproducible.
#include <gtest/gtest.h>

#include "machine_fixture.hpp"
#include "platform/clock.hpp"
#include "platform/heap.hpp"
#include "platform/keyboard.hpp"
#include "platform/speaker.hpp"

namespace zirp {
namespace {

using KeyboardClockTest = MachineTest;

TEST_F(KeyboardClockTest, ExtendedKeysArriveAsZeroAndScanCode) {
  typeKeys("a<Up><F12>");
  EXPECT_EQ(readKey(), 'a');
  EXPECT_EQ(readKey(), 0);
  EXPECT_EQ(readKey(), scan::Up);
  // Looking for a key does not consume it: the next read still returns the zero that starts F12.
  EXPECT_TRUE(keyPressed());
  EXPECT_EQ(readKey(), 0);
  EXPECT_EQ(readKey(), scan::F12);
}

TEST_F(KeyboardClockTest, ReadingPastTheScriptEndsTheProgramWithCodeThree) {
  typeKeys("");
  try {
    // With no key left, a read can never be satisfied, so it throws instead of waiting forever.
    // Catching it by hand lets the test check both code and message.
    readKey();
    FAIL() << "readKey returned";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 3);
    EXPECT_EQ(e.message, "key script ended");
  }
}

TEST_F(KeyboardClockTest, EmptyPollsAdvanceVirtualTimeByTheQuantum) {
  typeKeys("<wait 25>x");
  EXPECT_EQ(platformMillis(), 0);
  int polls = 0;
  while (!keyPressed()) ++polls;
  EXPECT_EQ(polls, 25);             // 1 ms per poll that finds no key
  EXPECT_EQ(platformMillis(), 20);  // read in steps of 10 ms
}

TEST_F(KeyboardClockTest, BlockingReadJumpsToTheEndOfAWait) {
  typeKeys("<wait 1234>x");
  EXPECT_EQ(readKey(), 'x');
  // The frontend's clock has the full resolution, which the 10 ms steps of platformMillis would
  // hide.
  EXPECT_EQ(frontend.nowMicros(), 1234000);
}

TEST_F(KeyboardClockTest, WaitForKeyOrMillisStopsAtTheDeadlineOrAKey) {
  typeKeys("<wait 500>k");
  waitForKeyOrMillis(200);
  EXPECT_EQ(platformMillis(), 200);
  // The key is not due until 500 ms, so nothing has been queued yet.
  EXPECT_FALSE(machine().keys.size());
  // The scripted wait keeps running across calls: the key comes at 500 ms from the start, not 500
  // ms after the first call returned.
  waitForKeyOrMillis(900);
  EXPECT_EQ(platformMillis(), 500);  // the scripted key came first
  EXPECT_EQ(readKey(), 'k');
}

TEST_F(KeyboardClockTest, DelayAdvancesTimeAndTonesAreHeard) {
  typeKeys("");
  soundOn(1000);
  delayMs(150);
  soundOff();
  ASSERT_EQ(frontend.toneLog.size(), 2u);
  // Each entry pairs a time in microseconds with a pitch in hertz; pitch 0 records the silence.
  EXPECT_EQ(frontend.toneLog[0], (std::pair<std::int64_t, int>{0, 1000}));
  EXPECT_EQ(frontend.toneLog[1], (std::pair<std::int64_t, int>{150000, 0}));
}

TEST_F(KeyboardClockTest, AllocationBudgetAndFreeMemoryOverride) {
  // The budget counts allocations, not bytes: one int succeeds and the next request gets null.
  setAllocationBudget(1);
  int* first = tryAllocate<int>(1);
  int* second = tryAllocate<int>(2);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  delete first;
  setFreeMemoryOverride(5'000'000'000LL);
  // The result is capped at the largest 32-bit int; five billion would not fit.
  EXPECT_EQ(freeMemoryBytes(), 2147483647);
  setFreeMemoryOverride(100000);
  EXPECT_EQ(freeMemoryBytes(), 100000);
}

}  // namespace
}  // namespace zirp
