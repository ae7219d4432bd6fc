// Shared set-up of the chorus engine's tests: a fresh machine and settings, and a run
// record whose events are freed after each case.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "chorus/chorus.hpp"
#include "machine_fixture.hpp"
#include "model/settings.hpp"
#include "onset_fixture.hpp"

namespace zirp {

struct Individual {
  std::int32_t period;
  Millis cycleStart;
};

class ChorusTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    simSettings() = SimSettings{};
  }
  void TearDown() override {
    finishChorus(run);
    simSettings() = SimSettings{};
    MachineTest::TearDown();
  }

  // A run over the given individuals, built directly (no layout), with the process's
  // settings and generator state as they are now.
  void buildRun(RunMode mode, const std::vector<Individual>& individuals, int side = 0) {
    finishChorus(run);
    run.mode = mode;
    run.count = static_cast<int>(individuals.size());
    run.side = side;
    for (int i = 1; i <= run.count; ++i) {
      run.population[i].period = individuals[i - 1].period;
      run.population[i].cycleStart = individuals[i - 1].cycleStart;
    }
    simSettings().individualCount = static_cast<std::int16_t>(run.count);
    run.settings = simSettings();
    run.random = randomState();
    populationChanged(run);
  }

  // Schedules `n` chirps and returns them, taking each off the queue again.
  std::vector<Onset> schedule(int n) {
    std::vector<Onset> onsets;
    for (int k = 0; k < n; ++k) {
      scheduleOneChirp(run);
      onsets.push_back({run.onsetQueue.tail->index, run.onsetQueue.tail->time});
      removeHead(run.events, run.onsetQueue);
    }
    return onsets;
  }

  static std::vector<Onset> queued(const ChirpQueue& queue) { return queuedOnsets(queue); }

  ChorusRun run;
};

}  // namespace zirp
