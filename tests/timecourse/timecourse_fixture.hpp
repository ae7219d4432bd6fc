// Shared set-up of the time-course tests: a fresh machine and settings, a graphics
// screen, and a run record whose events are freed after each case.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "machine_fixture.hpp"
#include "model/settings.hpp"
#include "onset_fixture.hpp"
#include "platform/canvas.hpp"
#include "platform/random.hpp"
#include "timecourse/timecourse.hpp"

namespace zirp {

class TimeCourseTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    simSettings() = SimSettings{};
    seedRandom(5);
    openGraphics();
  }
  void TearDown() override {
    finishTimeCourse(run);
    simSettings() = SimSettings{};
    MachineTest::TearDown();
  }

  // A run over individuals with the given periods and cycle starts, built directly.
  void buildRun(int mode, const std::vector<std::pair<std::int32_t, Millis>>& individuals) {
    run.mode = mode;
    run.count = static_cast<int>(individuals.size());
    for (int i = 1; i <= run.count; ++i) {
      run.population[i].period = individuals[i - 1].first;
      run.population[i].cycleStart = individuals[i - 1].second;
    }
    simSettings().individualCount = static_cast<std::int16_t>(run.count);
  }

  // Computes one onset, takes it off the queue again, and says how many random numbers
  // the hearers' responses used (24 per hearer).
  Onset computeOne(int* numbersUsed = nullptr) {
    const RandomState before = randomState();
    computeSequenceOnset(run);
    if (numbersUsed != nullptr) *numbersUsed = numbersSince(before);
    const Onset onset{run.onsetQueue.tail->index, run.onsetQueue.tail->time};
    removeHead(run.onsetQueue);
    return onset;
  }

  static int numbersSince(const RandomState& before) {
    const RandomState after = randomState();
    randomState() = before;
    for (int n = 0; n <= 200 * 24; ++n) {
      if (std::memcmp(randomState().s, after.s, sizeof after.s) == 0) return n;
      nextRandom();
    }
    randomState() = after;
    return -1;
  }

  static std::vector<Onset> queued(const ChirpQueue& queue) { return queuedOnsets(queue); }

  static int pixel(int x, int y) { return canvas().pixels[y * kCanvasWidth + x]; }

  SequenceRun run;
};

}  // namespace zirp
