// Chirps to be heard (the --sound option): a view hands every chirp it shows to the front
// end, which mixes it into its audio at once. Only the window sounds; headless runs and
// runs without --sound stay silent, and nothing a view computes or draws depends on it.
#pragma once

namespace zirp {

struct ChirpSound {
  int index = 0;       // the individual, for its pitch
  double pitchHz = 0;  // carrier frequency of the chirp
  double pan = 0.5;    // 0 far left, 0.5 centre, 1 far right
  int durationMs = 0;  // the chirp duration of the run
};

// True when chirps are to be heard; views skip building sounds otherwise.
bool chirpSoundsOn();
// Hands one chirp to the front end; does nothing unless chirpSoundsOn().
void playChirp(const ChirpSound& sound);

// Each individual's own pitch: a few per cent apart between neighbouring numbers, within
// about a fifth of an octave around 4 kHz, so a chorus sounds like many animals.
double chirpPitchHz(int index);

}  // namespace zirp
