// A fresh machine and default settings for each model test, and a counter of the
// random numbers a call consumes.
#pragma once

#include <cstring>
#include <functional>

#include "machine_fixture.hpp"
#include "model/settings.hpp"
#include "platform/random.hpp"

namespace zirp {

class ModelTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    simSettings() = SimSettings{};
    seedRandom(1);
  }
  void TearDown() override {
    simSettings() = SimSettings{};
    MachineTest::TearDown();
  }

  // How many numbers of the random sequence `call` used (-1 if more than 1000): the
  // call's end state is matched against the start state advanced one number at a time.
  static int numbersUsedBy(const std::function<void()>& call) {
    const RandomState before = randomState();
    call();
    const RandomState after = randomState();
    const RandomState afterCall = after;
    randomState() = before;
    for (int n = 0; n <= 1000; ++n) {
      if (std::memcmp(randomState().s, afterCall.s, sizeof afterCall.s) == 0) {
        randomState() = after;
        return n;
      }
      nextRandom();
    }
    randomState() = after;
    return -1;
  }
};

}  // namespace zirp
