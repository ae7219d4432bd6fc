// Mixing of audible chirps.
#include "platform/chirp_mixer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zirp {

namespace {

// Sound of one pulse at `u` in [0, 1) of its sounding part: a smooth rise and fall, so a
// pulse starts and stops without a click.
double pulseEnvelope(double u) {
  const double s = std::sin(std::numbers::pi * u);
  return s * s;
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
  voice.carrierStep = sound.pitchHz / mixer.sampleRate;
  panGains(sound.pan, voice.gainLeft, voice.gainRight);
  mixer.voices.push_back(voice);
}

void mixChirps(ChirpMixer& mixer, float* stereo, int frames) {
  for (ChirpVoice& v : mixer.voices) {
    // The sounding part of a pulse: two thirds of it, or all of a chirp of one pulse.
    const std::int64_t on = v.pulseLength == v.length ? v.length : v.pulseLength * 2 / 3;
    const std::int64_t end = std::min<std::int64_t>(v.length, v.sample + frames);
    for (std::int64_t s = v.sample; s < end; ++s) {
      const std::int64_t inPulse = s % v.pulseLength;
      if (inPulse >= on) continue;
      const double carrier = std::sin(2 * std::numbers::pi * std::fmod(v.carrierStep * s, 1.0));
      const auto value = static_cast<float>(
          kChirpAmplitude * pulseEnvelope(static_cast<double>(inPulse) / on) * carrier);
      float* frame = stereo + 2 * (s - v.sample);
      frame[0] += value * v.gainLeft;
      frame[1] += value * v.gainRight;
    }
    v.sample = end;
  }
  std::erase_if(mixer.voices, [](const ChirpVoice& v) { return v.sample >= v.length; });
}

float limitSample(float x) {
  const float magnitude = std::fabs(x);
  if (magnitude <= kLimiterKnee) return x;
  const float room = 1.0f - kLimiterKnee;
  const float limited = kLimiterKnee + room * std::tanh((magnitude - kLimiterKnee) / room);
  return std::copysign(limited, x);
}

}  // namespace zirp
