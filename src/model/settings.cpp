// The process's one settings record and the reset of the oscillator settings (command D).
#include "model/settings.hpp"

namespace zirp {

constinit SimSettings theSimSettings{};

void resetOscillatorDefaults() {
  const SimSettings defaults;
  SimSettings& s = simSettings();
  s.chirpDuration = defaults.chirpDuration;
  s.jumpPhase = defaults.jumpPhase;
  s.belowJump = defaults.belowJump;
  s.aboveJump = defaults.aboveJump;
}

}  // namespace zirp
