// The mixer of audible chirps: voices of a few milliseconds to a second, each a carrier of
// the individual's pitch cut into short pulses, panned by an equal-power law, summed into
// a stereo buffer and limited so that a whole chorus chirping at once never clips. Plain
// data and procedures without SDL, so that the sums can be tested on buffers.
//
// The limiter looks ahead: the sound leaves it a couple of milliseconds late, and its gain
// has fallen smoothly below what the loudest sample of that stretch needs before the
// sample leaves. A sum at or below the ceiling passes unchanged, however many voices.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/chirp_sound.hpp"

namespace zirp {

// Peak amplitude of one chirp: four overlapping chirps still add up exactly (below the
// limiter's ceiling); more are turned down together.
constexpr float kChirpAmplitude = 0.2f;
// No sample leaves the limiter louder than this: full scale is 1, and a little room
// below it keeps the 16-bit rounding clear of it too.
constexpr float kLimiterCeiling = 0.9f;
// How far the limiter looks ahead, and how fast its gain comes back up afterwards.
constexpr double kLimiterLookAheadMs = 2.0;
constexpr double kLimiterReleaseMs = 150.0;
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

// The look-ahead limiter's state: the frames not yet played, the gains their peaks need,
// and the smoothed gain's running sum. Every ring has `lookAhead` entries.
struct ChirpLimiter {
  int lookAhead = 1;
  int at = 0;                  // the ring position of the frame that comes in next
  std::vector<float> delayed;  // stereo frames, interleaved
  std::vector<float> needed;   // the gain each frame's peak needs (1 for quiet ones)
  std::vector<float> held;     // the gain after the release, averaged into the output's
  double heldSum = 0;          // the sum of `held`
  int heldBelowOne = 0;        // entries of `held` below 1: none means a gain of exactly 1
  float release = 1;           // how much the held gain may rise per frame
};

struct ChirpMixer {
  int sampleRate = 48000;
  std::vector<ChirpVoice> voices;  // reserved ahead so that mixing never allocates
  ChirpLimiter limiter;
};

// Prepares an empty mixer; `maxVoices` chirps can sound at once before more allocate.
void initChirpMixer(ChirpMixer& mixer, int sampleRate, int maxVoices);
// Starts a chirp with the next mixed sample.
void startChirp(ChirpMixer& mixer, const ChirpSound& sound);
// Adds `frames` stereo frames of every voice to `stereo` (interleaved left, right), then
// drops the voices that have ended. Does not limit.
void mixChirps(ChirpMixer& mixer, float* stereo, int frames);
// Limits `frames` stereo frames in place: each frame that comes out is the one that went in
// lookAhead - 1 frames before, times a gain that keeps it at or below kLimiterCeiling.
void limitMix(ChirpLimiter& limiter, float* stereo, int frames);
// Equal-power pan: the left and right gains of a pan from 0 (left) to 1 (right).
void panGains(double pan, float& left, float& right);

}  // namespace zirp
