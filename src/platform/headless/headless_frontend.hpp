// The headless front end: no window, no audio, no display server. Time is virtual
// (or the real monotonic clock), keys come only from the key script, and running out
// of keys ends the program with exit code 3.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/frontend.hpp"

namespace zirp {

// Virtual time advanced by one key test that finds no key.
constexpr std::int64_t kPollQuantumMicros = 1000;

class HeadlessFrontend : public Frontend {
 public:
  explicit HeadlessFrontend(bool realClock = false);

  std::int64_t nowMicros() override;
  void pump(KeyQueue& keys) override;
  void waitUntil(std::int64_t deadlineMicros) override;
  void onEmptyPoll() override;
  void onKeysExhausted() override;
  void tone(int frequencyHz) override;

  // Every tone switched on or off, with its virtual time: what a test hears.
  std::vector<std::pair<std::int64_t, int>> toneLog;

 private:
  bool realClock_;
  std::int64_t virtualMicros_ = 0;
  std::int64_t realStart_ = 0;
};

}  // namespace zirp
