// Shared set-up of the real-time tests: a fresh machine and settings, and a run record
// whose events are freed after each case.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine_fixture.hpp"
#include "model/settings.hpp"
#include "onset_fixture.hpp"
#include "realtime/realtime.hpp"

namespace zirp {

class RealtimeTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    simSettings() = SimSettings{};
  }
  void TearDown() override {
    finishRealtimeRun(run);
    simSettings() = SimSettings{};
    MachineTest::TearDown();
  }

  static std::vector<Onset> queued(const ChirpQueue& queue) { return queuedOnsets(queue); }

  RealtimeRun run;
};

}  // namespace zirp
