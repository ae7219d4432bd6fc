// Headless front end: virtual time moves only when the program waits or polls.
#include "platform/headless/headless_frontend.hpp"

#include <chrono>
#include <thread>

#include "platform/machine.hpp"

namespace zirp {

namespace {
std::int64_t steadyMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

HeadlessFrontend::HeadlessFrontend(bool realClock) : realClock_(realClock) {
  // Real time is reported relative to this moment, so both clocks start near 0.
  if (realClock_) realStart_ = steadyMicros();
}

std::int64_t HeadlessFrontend::nowMicros() {
  return realClock_ ? steadyMicros() - realStart_ : virtualMicros_;
}

void HeadlessFrontend::pump(KeyQueue&) {}

void HeadlessFrontend::waitUntil(std::int64_t deadlineMicros) {
  if (realClock_) {
    const std::int64_t left = deadlineMicros - nowMicros();
    // The sleep may overrun the deadline but does not end before it.
    if (left > 0) std::this_thread::sleep_for(std::chrono::microseconds(left));
  } else if (deadlineMicros > virtualMicros_) {
    // Virtual time jumps straight to the deadline; one already past changes nothing, so the clock
    // never runs backwards.
    virtualMicros_ = deadlineMicros;
  }
}

void HeadlessFrontend::onEmptyPoll() {
  // Without this step a loop that polls until a time is reached would never end. Ten empty polls
  // make 10 ms.
  if (!realClock_) virtualMicros_ += kPollQuantumMicros;
}

void HeadlessFrontend::onKeysExhausted() {
  throw ProgramExit{3, "key script ended"};
}

void HeadlessFrontend::tone(int frequencyHz) {
  toneLog.emplace_back(nowMicros(), frequencyHz);
}

}  // namespace zirp
