// The sound of a shown chirp.
#include "realtime/realtime_sound.hpp"

#include <algorithm>

namespace zirp {

// Copies index and duration, takes the pitch from the index alone, and outside Line pans by x over
// the area's width, clamped to 0..1.
ChirpSound chirpSoundFor(RunMode mode, const ScreenRect& area, int index, int x, int durationMs) {
  ChirpSound sound;
  sound.index = index;
  sound.pitchHz = chirpPitchHz(index);
  sound.durationMs = durationMs;
  if (mode != Line && area.x2 > area.x1) {
    sound.pan = std::clamp(static_cast<double>(x) / (area.x2 - area.x1), 0.0, 1.0);
  }
  return sound;
}

}  // namespace zirp
