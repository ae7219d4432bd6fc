// Shared by the fuzz targets: a headless front end whose virtual time is bounded, so that
// no input can keep a target running (a run that waits or polls past the bound ends as
// if the user had stopped it), and a fresh machine for every input.
#pragma once

#include <cstdint>
#include <string>

#include "model/settings.hpp"
#include "platform/headless/headless_frontend.hpp"
#include "platform/machine.hpp"
#include "platform/random.hpp"

namespace zirp::fuzz {

// Thrown past the bound; the targets catch it with every other ProgramExit.
constexpr int kTimeBoundExitCode = 99;

class BoundedFrontend : public HeadlessFrontend {
 public:
  explicit BoundedFrontend(std::int64_t boundMicros) : boundMicros_(boundMicros) {}
  std::int64_t nowMicros() override {
    const std::int64_t now = HeadlessFrontend::nowMicros();
    if (now > boundMicros_) throw ProgramExit{kTimeBoundExitCode, "virtual time bound"};
    return now;
  }

 private:
  std::int64_t boundMicros_;
};

// The input's bytes as key bytes of the script, exactly as typed keys arrive.
inline KeyScript rawKeys(const std::uint8_t* data, std::size_t size) {
  KeyScript script;
  script.keys.assign(data, data + size);
  return script;
}

inline void freshMachine(Frontend* frontend, std::uint64_t seed) {
  resetMachine(frontend);
  simSettings() = SimSettings{};
  seedRandom(seed);
}

}  // namespace zirp::fuzz
