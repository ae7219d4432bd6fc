// Mixing of audible chirps.
#include "platform/chirp_mixer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zirp {

namespace {

Rotor rotorTurning(double turnsPerSample) {
  Rotor r;
  r.stepCos = std::cos(2 * std::numbers::pi * turnsPerSample);
  r.stepSin = std::sin(2 * std::numbers::pi * turnsPerSample);
  return r;
}

void turn(Rotor& r) {
  const double c = r.cos * r.stepCos - r.sin * r.stepSin;
  r.sin = r.sin * r.stepCos + r.cos * r.stepSin;
  r.cos = c;
}

// Rounding makes a rotor's length creep; once per block puts it back on the unit circle.
void renormalise(Rotor& r) {
  const double length = std::hypot(r.cos, r.sin);
  r.cos /= length;
  r.sin /= length;
}

}  // namespace

double chirpPitchHz(int index) {
  // Steps of 1/60 octave in a cycle of 25, so individuals with near numbers differ.
  const int step = ((index * 7) % 25 + 25) % 25 - 12;
  return 4000.0 * std::exp2(step / 60.0);
}

void initChirpMixer(ChirpMixer& mixer, int sampleRate, int maxVoices) {
  mixer.sampleRate = sampleRate;
  mixer.voices.clear();
  mixer.voices.reserve(static_cast<std::size_t>(maxVoices));
  ChirpLimiter& limiter = mixer.limiter;
  limiter = ChirpLimiter{};
  limiter.lookAhead = std::max(1, static_cast<int>(sampleRate * kLimiterLookAheadMs / 1000));
  limiter.delayed.assign(2 * static_cast<std::size_t>(limiter.lookAhead), 0.0f);
  limiter.needed.assign(static_cast<std::size_t>(limiter.lookAhead), 1.0f);
  limiter.held.assign(static_cast<std::size_t>(limiter.lookAhead), 1.0f);
  limiter.heldSum = limiter.lookAhead;
  limiter.release = static_cast<float>(1000 / (kLimiterReleaseMs * sampleRate));
}

void panGains(double pan, float& left, float& right) {
  const double angle = std::clamp(pan, 0.0, 1.0) * std::numbers::pi / 2;
  left = static_cast<float>(std::cos(angle));
  right = static_cast<float>(std::sin(angle));
}

void startChirp(ChirpMixer& mixer, const ChirpSound& sound) {
  ChirpVoice voice;
  voice.length =
      std::max<std::int64_t>(1, std::int64_t{sound.durationMs} * mixer.sampleRate / 1000);
  const auto pulse = static_cast<std::int64_t>(kPulseMs * mixer.sampleRate / 1000);
  voice.pulseLength = std::min(voice.length, pulse);
  // The sounding part of a pulse: two thirds of it, or all of a chirp of one pulse.
  voice.pulseOn = voice.pulseLength == voice.length ? voice.length : voice.pulseLength * 2 / 3;
  voice.carrier = rotorTurning(sound.pitchHz / mixer.sampleRate);
  voice.envelope = rotorTurning(1.0 / static_cast<double>(voice.pulseOn));
  panGains(sound.pan, voice.gainLeft, voice.gainRight);
  mixer.voices.push_back(voice);
}

void mixChirps(ChirpMixer& mixer, float* stereo, int frames) {
  for (ChirpVoice& v : mixer.voices) {
    const std::int64_t end = std::min<std::int64_t>(v.length, v.sample + frames);
    for (std::int64_t s = v.sample; s < end; ++s) {
      const std::int64_t inPulse = s % v.pulseLength;
      if (inPulse == 0) {
        v.envelope.cos = 1;
        v.envelope.sin = 0;
      }
      if (inPulse < v.pulseOn) {
        // A smooth rise and fall, so that a pulse starts and stops without a click:
        // sin² over half a turn is (1 − cos) / 2 over a whole one.
        const double envelope = 0.5 - 0.5 * v.envelope.cos;
        const auto value = static_cast<float>(kChirpAmplitude * envelope * v.carrier.sin);
        float* frame = stereo + 2 * (s - v.sample);
        frame[0] += value * v.gainLeft;
        frame[1] += value * v.gainRight;
        turn(v.envelope);
      }
      turn(v.carrier);
    }
    renormalise(v.carrier);
    renormalise(v.envelope);
    v.sample = end;
  }
  std::erase_if(mixer.voices, [](const ChirpVoice& v) { return v.sample >= v.length; });
}

// A frame's peak p needs the gain ceiling / p. The gain held at each frame is the least
// that any of the last lookAhead frames needs (rising again only at the release rate), and
// the gain applied is the mean of the last lookAhead held gains. A frame leaves lookAhead
// - 1 frames after it came in; every held gain averaged into its gain was held while it
// was in the delay, so none is above what it needs, nor is their mean.
void limitMix(ChirpLimiter& limiter, float* stereo, int frames) {
  const auto n = static_cast<std::size_t>(limiter.lookAhead);
  for (int f = 0; f < frames; ++f) {
    float* frame = stereo + 2 * f;
    const auto at = static_cast<std::size_t>(limiter.at);
    const float peak = std::max(std::fabs(frame[0]), std::fabs(frame[1]));
    limiter.needed[at] = peak > kLimiterCeiling ? kLimiterCeiling / peak : 1.0f;
    float least = 1.0f;
    for (const float g : limiter.needed) least = std::min(least, g);
    const std::size_t oldest = (at + 1) % n;
    const float released = std::min(1.0f, limiter.held[at == 0 ? n - 1 : at - 1] + limiter.release);
    const float held = std::min(least, released);
    limiter.heldBelowOne += (held < 1.0f) - (limiter.held[at] < 1.0f);
    limiter.heldSum += static_cast<double>(held) - limiter.held[at];
    limiter.held[at] = held;
    // Summed afresh once per round, so that rounding in the running sum cannot creep.
    if (at == 0) {
      limiter.heldSum = 0;
      for (const float g : limiter.held) limiter.heldSum += g;
    }
    const double gain =
        limiter.heldBelowOne == 0 ? 1.0 : std::min(1.0, limiter.heldSum / static_cast<double>(n));
    const float left = limiter.delayed[2 * oldest], right = limiter.delayed[2 * oldest + 1];
    limiter.delayed[2 * at] = frame[0];
    limiter.delayed[2 * at + 1] = frame[1];
    frame[0] = static_cast<float>(left * gain);
    frame[1] = static_cast<float>(right * gain);
    limiter.at = static_cast<int>(oldest);
  }
}

}  // namespace zirp
