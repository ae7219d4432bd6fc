// What a chirp of the real-time views sounds like with --sound: the individual's own
// pitch, and in the views that spread the chorus over the screen ("Alle Zusammen",
// "Fläche") a place between the left and the right speaker by its x position.
#pragma once

#include "model/oscillator.hpp"
#include "platform/chirp_sound.hpp"
#include "realtime/realtime.hpp"

namespace zirp {

// `x` is the individual's position within `area`, as the population keeps it.
ChirpSound chirpSoundFor(RunMode mode, const ScreenRect& area, int index, int x, int durationMs);

}  // namespace zirp
