// The chirp mixer on plain buffers: one chirp's shape and length, that overlapping chirps
// add up, that the limiter keeps any chorus below full scale and leaves quiet sound alone,
// and the pan law.
#include "platform/chirp_mixer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace zirp {
namespace {

constexpr int kRate = 48000;

ChirpSound chirpOf(int index, double pan, int durationMs) {
  ChirpSound s;
  s.index = index;
  s.pitchHz = chirpPitchHz(index);
  s.pan = pan;
  s.durationMs = durationMs;
  return s;
}

// Mixes `frames` frames of the given chirps, all started at the first frame.
std::vector<float> mixed(const std::vector<ChirpSound>& chirps, int frames) {
  ChirpMixer mixer;
  initChirpMixer(mixer, kRate, 16);
  for (const ChirpSound& c : chirps) startChirp(mixer, c);
  std::vector<float> out(2 * static_cast<std::size_t>(frames), 0.0f);
  // In uneven blocks, as an audio device asks for them.
  int done = 0;
  for (int block = 100; done < frames; block = block * 3 % 1000 + 37) {
    const int n = std::min(block, frames - done);
    mixChirps(mixer, out.data() + 2 * done, n);
    done += n;
  }
  EXPECT_TRUE(mixer.voices.empty() || frames < 2 * kRate);
  return out;
}

float peak(const std::vector<float>& stereo, int channel) {
  float p = 0;
  for (std::size_t i = channel; i < stereo.size(); i += 2) p = std::max(p, std::fabs(stereo[i]));
  return p;
}

TEST(ChirpMixer, OneChirpSoundsForItsDurationInPulsesAndStops) {
  const int frames = kRate / 2;
  const std::vector<float> out = mixed({chirpOf(1, 0.5, 250)}, frames);
  const int end = 250 * kRate / 1000;
  int lastSound = -1;
  for (int f = 0; f < frames; ++f) {
    if (out[2 * f] != 0.0f) lastSound = f;
  }
  EXPECT_LT(lastSound, end);
  EXPECT_GT(lastSound, end - static_cast<int>(kPulseMs * kRate / 1000));
  // Silent gaps between pulses: the last third of the first pulse.
  const int pulse = static_cast<int>(kPulseMs * kRate / 1000);
  for (int f = pulse * 2 / 3; f < pulse; ++f) ASSERT_EQ(out[2 * f], 0.0f) << f;
  EXPECT_GT(peak(out, 0), 0.9f * kChirpAmplitude * std::sqrt(0.5f));
  EXPECT_LE(peak(out, 0), kChirpAmplitude);
  // Centred: the same on both sides.
  EXPECT_FLOAT_EQ(peak(out, 0), peak(out, 1));
}

// Over a whole second the samples stay on the plain formula: a carrier sine at the pitch
// under sin² pulses, at the pan's gain.
TEST(ChirpMixer, SamplesFollowTheCarrierUnderThePulseEnvelope) {
  const ChirpSound sound = chirpOf(11, 0.3, 1000);
  const std::vector<float> out = mixed({sound}, kRate);
  float left = 0, right = 0;
  panGains(0.3, left, right);
  const int pulse = static_cast<int>(kPulseMs * kRate / 1000), on = pulse * 2 / 3;
  double worst = 0;
  for (int f = 0; f < kRate; ++f) {
    const int inPulse = f % pulse;
    const double envelope =
        inPulse < on ? std::pow(std::sin(std::numbers::pi * inPulse / on), 2) : 0;
    const double expected =
        kChirpAmplitude * envelope * std::sin(2 * std::numbers::pi * sound.pitchHz * f / kRate);
    worst = std::max({worst, std::fabs(out[2 * f] - expected * left),
                      std::fabs(out[2 * f + 1] - expected * right)});
  }
  EXPECT_LT(worst, 1e-6);
}

TEST(ChirpMixer, OverlappingChirpsAddUp) {
  const int frames = kRate / 5;
  const ChirpSound a = chirpOf(3, 0.2, 150), b = chirpOf(8, 0.9, 100);
  const std::vector<float> alone1 = mixed({a}, frames), alone2 = mixed({b}, frames);
  const std::vector<float> both = mixed({a, b}, frames);
  for (std::size_t i = 0; i < both.size(); ++i) {
    ASSERT_FLOAT_EQ(both[i], alone1[i] + alone2[i]) << i;
  }
}

// Mixes and limits in uneven blocks, as the audio device asks for them: `chorus` chirps all
// start together every `everyFrames` before `frames` / 6 * 5, and `lone` once at `loneAt`,
// for `frames` in all.
// Returns the limited stereo frames and, in `raw`, the sum before the limiter.
std::vector<float> limitedChorus(const std::vector<ChirpSound>& chorus, int everyFrames,
                                 const ChirpSound* lone, int loneAt, int frames,
                                 std::vector<float>& raw) {
  ChirpMixer mixer;
  initChirpMixer(mixer, kRate, 256);
  std::vector<float> out(2 * static_cast<std::size_t>(frames), 0.0f);
  raw.assign(out.size(), 0.0f);
  int done = 0;
  for (int block = 100; done < frames; block = block * 3 % 1000 + 37) {
    int n = std::min(block, frames - done);
    // Chirps start at a block's first frame, as they do on the device.
    const int chorusUntil = frames / 6 * 5;
    const int nextChorus = done >= chorusUntil ? frames : (done / everyFrames + 1) * everyFrames;
    if (done < chorusUntil && done % everyFrames == 0) {
      for (const ChirpSound& c : chorus) startChirp(mixer, c);
    }
    if (lone && done == loneAt) startChirp(mixer, *lone);
    n = std::min(n, nextChorus - done);
    if (lone && done < loneAt) n = std::min(n, loneAt - done);
    float* block0 = out.data() + 2 * done;
    mixChirps(mixer, block0, n);
    std::copy(block0, block0 + 2 * n, raw.begin() + 2 * done);
    limitMix(mixer.limiter, block0, n);
    done += n;
  }
  return out;
}

// The 16-bit sample the device plays.
int deviceSample(float x) {
  return static_cast<int>(std::clamp(std::round(x * 32768.0f), -32768.0f, 32767.0f));
}

TEST(ChirpLimiter, QuietSoundPassesUnchangedALookAheadLater) {
  std::vector<float> raw;
  const ChirpSound lone[] = {chirpOf(3, 0.3, 200), chirpOf(4, 0.8, 200)};
  const std::vector<ChirpSound> pair(std::begin(lone), std::end(lone));
  const std::vector<float> out = limitedChorus(pair, kRate, nullptr, 0, kRate / 2, raw);
  const int delay = kRate * static_cast<int>(kLimiterLookAheadMs) / 1000 - 1;
  ASSERT_GT(peak(raw, 0), 0.1f);
  for (std::size_t i = 0; i + 2 * delay < out.size(); ++i) {
    ASSERT_EQ(out[i + 2 * delay], raw[i]) << i;
  }
}

// 200 individuals chirping in lock step for 5 s, spread across the stereo field or all on
// one side: the sum goes far past full scale; what the device plays never reaches it, is
// still loud, and a lone chirp after the chorus comes out as it went in.
TEST(ChirpLimiter, SynchronousChorusOf200StaysBelowFullScale) {
  for (const bool oneSide : {false, true}) {
    SCOPED_TRACE(oneSide ? "all on the left" : "spread");
    std::vector<ChirpSound> chorus;
    for (int i = 1; i <= 200; ++i) chorus.push_back(chirpOf(i, oneSide ? 0.0 : i / 200.0, 80));
    const ChirpSound lone = chirpOf(7, 0.5, 80);
    const int frames = 6 * kRate, loneAt = 5 * kRate + kRate / 2;
    std::vector<float> raw;
    const std::vector<float> out = limitedChorus(chorus, kRate / 2, &lone, loneAt, frames, raw);
    EXPECT_GT(peak(raw, 0), 5.0f);
    int atFullScale = 0, loudest = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(2 * loneAt); ++i) {
      const int s = std::abs(deviceSample(out[i]));
      atFullScale += s >= 32767;
      loudest = std::max(loudest, s);
    }
    EXPECT_EQ(atFullScale, 0);
    EXPECT_LE(loudest, deviceSample(kLimiterCeiling));
    EXPECT_GT(loudest, deviceSample(0.8f));
    const int delay = kRate * static_cast<int>(kLimiterLookAheadMs) / 1000 - 1;
    for (std::size_t i = 2 * loneAt; i + 2 * delay < out.size(); ++i) {
      ASSERT_EQ(out[i + 2 * delay], raw[i]) << i;
    }
  }
}

TEST(ChirpMixer, EqualPowerPanFromLeftToRight) {
  const struct {
    double pan;
    float left, right;
  } cases[] = {{0.0, 1.0f, 0.0f},
               {0.5, static_cast<float>(std::sqrt(0.5)), static_cast<float>(std::sqrt(0.5))},
               {1.0, 0.0f, 1.0f},
               {-3.0, 1.0f, 0.0f},
               {7.0, 0.0f, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pan);
    float left = -1, right = -1;
    panGains(c.pan, left, right);
    EXPECT_NEAR(left, c.left, 1e-6);
    EXPECT_NEAR(right, c.right, 1e-6);
    EXPECT_NEAR(left * left + right * right, 1.0, 1e-6);
  }
  const std::vector<float> left = mixed({chirpOf(5, 0.0, 100)}, kRate / 10);
  EXPECT_GT(peak(left, 0), 0.0f);
  EXPECT_EQ(peak(left, 1), 0.0f);
}

TEST(ChirpMixer, NeighboursHaveDifferentPitchesNearFourKilohertz) {
  for (int i = 1; i < 200; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(chirpPitchHz(i), chirpPitchHz(i + 1));
    EXPECT_GT(chirpPitchHz(i), 4000 * std::exp2(-0.21));
    EXPECT_LT(chirpPitchHz(i), 4000 * std::exp2(0.21));
  }
}

}  // namespace
}  // namespace zirp
