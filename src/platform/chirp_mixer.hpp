// The mixer of audible chirps: voices of a few milliseconds to a second, each a carrier of
// the individual's pitch cut into short pulses, panned by an equal-power law, summed into
// a stereo buffer and limited so that a whole chorus chirping at once never clips. Plain
// data and procedures without SDL, so that the sums can be tested on buffers.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/chirp_sound.hpp"

namespace zirp {

// Peak amplitude of one chirp: two overlapping chirps still add up exactly (below the
// limiter's knee); a dozen and more are compressed.
constexpr float kChirpAmplitude = 0.2f;
// Below this magnitude the limiter passes samples unchanged.
constexpr float kLimiterKnee = 0.5f;
// A chirp is a train of pulses of this period (the carrier sounds for the first
// two thirds of each); a shorter chirp is one pulse.
constexpr double kPulseMs = 24.0;

// The carrier and the pulse envelope are rotating unit vectors, turned by one sample's
// angle per sample: two multiplications instead of a sine each.
struct Rotor {
  double cos = 1, sin = 0;          // the current angle
  double stepCos = 1, stepSin = 0;  // one sample's turn
};

struct ChirpVoice {
  std::int64_t sample = 0;  // samples played so far
  std::int64_t length = 0;  // samples in all
  std::int64_t pulseLength = 0;
  std::int64_t pulseOn = 0;  // sounding samples at the start of each pulse
  Rotor carrier;             // at the individual's pitch
  Rotor envelope;            // once round per sounding part of a pulse
  float gainLeft = 0, gainRight = 0;
};

struct ChirpMixer {
  int sampleRate = 48000;
  std::vector<ChirpVoice> voices;  // reserved ahead so that mixing never allocates
};

// Prepares an empty mixer; `maxVoices` chirps can sound at once before more allocate.
void initChirpMixer(ChirpMixer& mixer, int sampleRate, int maxVoices);
// Starts a chirp with the next mixed sample.
void startChirp(ChirpMixer& mixer, const ChirpSound& sound);
// Adds `frames` stereo frames of every voice to `stereo` (interleaved left, right), then
// drops the voices that have ended. Does not limit.
void mixChirps(ChirpMixer& mixer, float* stereo, int frames);
// The soft limiter: unchanged up to kLimiterKnee, then bending smoothly towards 1 without
// reaching it.
float limitSample(float x);
// Equal-power pan: the left and right gains of a pan from 0 (left) to 1 (right).
void panGains(double pan, float& left, float& right);

}  // namespace zirp
