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
#include "timecourse/sequence_view.hpp"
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

  // Mode 0 is S, 1 is E, as the menu numbers them.
  static RunMode sequenceMode(int mode) { return mode == 0 ? SequenceAll : SequenceLine; }

  // A run over individuals with the given periods and cycle starts, built directly, with
  // the process's settings and generator state as they are now.
  void buildRun(int mode, const std::vector<std::pair<std::int32_t, Millis>>& individuals) {
    ChorusRun& chorus = run.chorus;
    chorus.mode = sequenceMode(mode);
    chorus.count = static_cast<int>(individuals.size());
    for (int i = 1; i <= chorus.count; ++i) {
      chorus.population[i].period = individuals[i - 1].first;
      chorus.population[i].cycleStart = individuals[i - 1].second;
    }
    simSettings().individualCount = static_cast<std::int16_t>(chorus.count);
    chorus.settings = simSettings();
    chorus.random = randomState();
    populationChanged(chorus);
  }

  // No noise, in the process's settings and in the run's.
  void noiseOff() {
    zirp::noiseOff();
    run.chorus.settings.phaseSpread = 0;
    run.chorus.settings.shiftSpread = 0;
  }

  // Computes one onset, takes it off the queue again, and says how many random numbers
  // the hearers' responses used (24 per hearer).
  Onset computeOne(int* numbersUsed = nullptr) {
    ChorusRun& chorus = run.chorus;
    const RandomState before = chorus.random;
    scheduleOneChirp(chorus);
    if (numbersUsed != nullptr) *numbersUsed = numbersSince(before, chorus.random);
    const Onset onset{chorus.onsetQueue.tail->index, chorus.onsetQueue.tail->time};
    removeHead(chorus.events, chorus.onsetQueue);
    return onset;
  }

  // Numbers of the sequence from `before` to `after`.
  static int numbersSince(const RandomState& before, const RandomState& after) {
    RandomState state = before;
    for (int n = 0; n <= 200 * 24; ++n) {
      if (std::memcmp(state.s, after.s, sizeof after.s) == 0) return n;
      nextRandom(state);
    }
    return -1;
  }

  static std::vector<Onset> queued(const ChirpQueue& queue) { return queuedOnsets(queue); }

  static int pixel(int x, int y) { return canvas().pixels[y * kCanvasWidth + x]; }

  SequenceRun run;
};

}  // namespace zirp
