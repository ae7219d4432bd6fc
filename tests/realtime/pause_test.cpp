// The Pause key freezes the program's time: a real-time run paused for a while in the
// middle schedules and shows the same chirps as one that was never paused, only later on
// the wall clock. The front end here holds the program during the pause the way the
// window does (its key test and its waits do not return until the pause ends).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/canvas.hpp"
#include "platform/machine.hpp"
#include "platform/pause_clock.hpp"
#include "platform/random.hpp"
#include "realtime/realtime.hpp"
#include "realtime_fixture.hpp"

namespace zirp {
namespace {

// Virtual wall-clock time; the Pause key is pressed at `pauseAtMicros` and again
// `pauseForMicros` later.
class PausingFrontend : public Frontend {
 public:
  PausingFrontend(std::int64_t pauseAtMicros, std::int64_t pauseForMicros)
      : pauseAt_(pauseAtMicros), pauseFor_(pauseForMicros) {}

  std::int64_t nowMicros() override { return programMicros(clock_, raw_); }
  void pump(KeyQueue&) override { holdWhilePaused(); }
  void waitUntil(std::int64_t deadlineMicros) override {
    holdWhilePaused();
    const std::int64_t now = nowMicros();
    if (deadlineMicros <= now) return;
    std::int64_t target = raw_ + (deadlineMicros - now);
    if (!pressed_ && pauseAt_ > raw_ && pauseAt_ < target) target = pauseAt_;
    raw_ = target;
    pressIfDue();
  }
  void onEmptyPoll() override {
    raw_ += 1000;
    pressIfDue();
  }
  void onKeysExhausted() override { throw ProgramExit{3, "key script ended"}; }
  void tone(int) override {}

  std::int64_t rawMicros() const { return raw_; }
  bool pausedOnce() const { return pressed_ && !clock_.paused; }

 private:
  void pressIfDue() {
    if (!pressed_ && raw_ >= pauseAt_) {
      togglePause(clock_, raw_);
      pressed_ = true;
    } else if (clock_.paused && raw_ >= pauseAt_ + pauseFor_) {
      togglePause(clock_, raw_);
    }
  }
  void holdWhilePaused() {
    pressIfDue();
    if (clock_.paused) raw_ = pauseAt_ + pauseFor_;
    pressIfDue();
  }

  PauseClock clock_;
  std::int64_t raw_ = 0;
  std::int64_t pauseAt_, pauseFor_;
  bool pressed_ = false;
};

struct RunRecord {
  std::int64_t scheduledChirps = 0;
  std::vector<Onset> onsets, ends;  // still queued when Esc ended the run
  std::vector<Millis> cycleStarts;
  std::array<std::uint8_t, kCanvasWidth * kCanvasHeight> picture{};
  Millis now = 0;
};

class PauseTest : public RealtimeTest {
 protected:
  // Alle Zusammen with 30 individuals for 20 s of program time, then Esc.
  RunRecord runFor20Seconds(Frontend& clockToUse) {
    resetMachine(&clockToUse);
    simSettings() = SimSettings{};
    simSettings().individualCount = 30;
    seedRandom(11);
    typeKeys("<wait 20000><Esc>");
    startRealtimeRun(run, AllTogether);
    runRealtimeLoop(run);
    RunRecord record;
    record.scheduledChirps = run.chorus.scheduledChirps;
    record.onsets = queued(run.chorus.onsetQueue);
    record.ends = queued(run.chorus.endQueue);
    for (int i = 1; i <= run.chorus.count; ++i)
      record.cycleStarts.push_back(run.chorus.population[i].cycleStart);
    record.picture = canvas().pixels;
    record.now = run.now;
    finishRealtimeRun(run);
    return record;
  }
};

TEST_F(PauseTest, APausedRunSchedulesTheSameChirpsOnlyLater) {
  HeadlessFrontend plain;
  const RunRecord unpaused = runFor20Seconds(plain);

  constexpr std::int64_t kPauseAt = 7'003'000, kPauseFor = 45'000'000;
  PausingFrontend pausing(kPauseAt, kPauseFor);
  const RunRecord paused = runFor20Seconds(pausing);

  ASSERT_TRUE(pausing.pausedOnce());
  EXPECT_GT(unpaused.scheduledChirps, 200);  // the run went well past the pause
  EXPECT_EQ(paused.scheduledChirps, unpaused.scheduledChirps);
  EXPECT_EQ(paused.onsets, unpaused.onsets);
  EXPECT_EQ(paused.ends, unpaused.ends);
  EXPECT_EQ(paused.cycleStarts, unpaused.cycleStarts);
  EXPECT_EQ(paused.now, unpaused.now);
  EXPECT_TRUE(paused.picture == unpaused.picture) << "the screens differ";
  // The same program time, 45 s later on the wall clock.
  EXPECT_EQ(pausing.rawMicros() - pausing.nowMicros(), kPauseFor);
  EXPECT_EQ(plain.nowMicros(), pausing.nowMicros());
}

}  // namespace
}  // namespace zirp
