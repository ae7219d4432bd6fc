// Shared set-up of the real-time tests: a fresh machine and settings, and a run record
// whose events are freed after each case.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine_fixture.hpp"
#include "model/settings.hpp"
#include "onset_fixture.hpp"
#include "realtime/scheduler.hpp"

namespace zirp {

struct Individual {
  std::int32_t period;
  Millis cycleStart;
};

class RealtimeTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    simSettings() = SimSettings{};
  }
  void TearDown() override {
    freeQueue(run.onsetQueue);
    freeQueue(run.endQueue);
    simSettings() = SimSettings{};
    MachineTest::TearDown();
  }

  // A run over the given individuals, built directly (no layout, no screen).
  void buildRun(RealtimeMode mode, const std::vector<Individual>& individuals, int side = 0) {
    run.mode = mode;
    run.count = static_cast<int>(individuals.size());
    run.side = side;
    for (int i = 1; i <= run.count; ++i) {
      run.population[i].period = individuals[i - 1].period;
      run.population[i].cycleStart = individuals[i - 1].cycleStart;
    }
    simSettings().individualCount = static_cast<std::int16_t>(run.count);
  }

  // Schedules `n` chirps and returns them, taking each off the queue again.
  std::vector<Onset> schedule(int n) {
    std::vector<Onset> onsets;
    for (int k = 0; k < n; ++k) {
      scheduleOneChirp(run);
      onsets.push_back({run.onsetQueue.tail->index, run.onsetQueue.tail->time});
      removeHead(run.onsetQueue);
    }
    return onsets;
  }

  static std::vector<Onset> queued(const ChirpQueue& queue) { return queuedOnsets(queue); }

  RealtimeRun run;
};

}  // namespace zirp
