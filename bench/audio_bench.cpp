// Cost of hearing the chorus (--sound): one 512-frame audio buffer with every individual
// of a full population chirping at once, the worst moment of a synchronised chorus.
// "audio_percent" is the buffer's time over the 512 / 48000 s it plays for, in per cent:
// the share of a core the audio thread needs then. Run:
//   build/release/zirp_bench --benchmark_filter='MixChirps|LimitMix'
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "platform/chirp_mixer.hpp"

namespace zirp {
namespace {

constexpr int kRate = 48000, kFrames = 512;

void BM_MixChirps(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  ChirpMixer mixer;
  initChirpMixer(mixer, kRate, voices);
  std::vector<float> buffer(2 * kFrames);
  for (auto _ : state) {
    state.PauseTiming();
    if (mixer.voices.empty()) {
      for (int i = 1; i <= voices; ++i) {
        ChirpSound sound;
        sound.index = i;
        sound.pitchHz = chirpPitchHz(i);
        sound.pan = static_cast<double>(i) / voices;
        sound.durationMs = 1000;
        startChirp(mixer, sound);
      }
    }
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    state.ResumeTiming();
    mixChirps(mixer, buffer.data(), kFrames);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  // Time per iteration over (kFrames / kRate / 100) s.
  state.counters["audio_percent"] = benchmark::Counter(
      static_cast<double>(kFrames) / kRate / 100,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixChirps)->Arg(16)->Arg(200);

// The look-ahead limiter over one buffer of a chorus far past full scale, which it turns
// down; its cost does not depend on the number of voices.
void BM_LimitMix(benchmark::State& state) {
  ChirpMixer mixer;
  initChirpMixer(mixer, kRate, 1);
  std::vector<float> buffer(2 * kFrames);
  for (auto _ : state) {
    state.PauseTiming();
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = (i % 7) * 2.0f - 6.0f;
    state.ResumeTiming();
    limitMix(mixer.limiter, buffer.data(), kFrames);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.counters["audio_percent"] = benchmark::Counter(
      static_cast<double>(kFrames) / kRate / 100,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LimitMix);

}  // namespace
}  // namespace zirp
