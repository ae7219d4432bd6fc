// A fresh headless machine for each test, with helpers to type a key script.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless_frontend.hpp"
#include "platform/key_script.hpp"
#include "platform/machine.hpp"

namespace zirp {

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { resetMachine(&frontend); }
  void TearDown() override { resetMachine(nullptr); }

  // Replaces the key script; the script syntax is that of --keys.
  void typeKeys(const std::string& script) {
    std::string error;
    auto parsed = parseKeyScript(script, error);
    ASSERT_TRUE(parsed) << error;
    machine().script = *parsed;
  }

  // Number of beeps (tones switched on) heard so far.
  int beepCount() const {
    int count = 0;
    for (const auto& [time, hz] : frontend.toneLog) count += hz != 0;
    return count;
  }

  HeadlessFrontend frontend;
};

}  // namespace zirp
