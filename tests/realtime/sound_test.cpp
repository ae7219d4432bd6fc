// With --sound the real-time views hand every chirp they show to the front end, at the
// pass that shows it, with the individual's pitch and (all together, plane) its place
// from left to right; without --sound nothing is handed over and the run is the same.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/canvas.hpp"
#include "platform/machine.hpp"
#include "platform/random.hpp"
#include "realtime/realtime.hpp"
#include "realtime/realtime_sound.hpp"
#include "realtime_fixture.hpp"

namespace zirp {
namespace {

// Remembers every chirp with the program's time.
class ListeningFrontend : public HeadlessFrontend {
 public:
  struct Heard {
    ChirpSound sound;
    std::int64_t micros;
  };
  void chirp(const ChirpSound& sound) override { heard.push_back({sound, nowMicros()}); }
  std::vector<Heard> heard;
};

TEST(ChirpSoundFor, PitchOfTheIndividualAndPanByPlaceExceptOnTheLine) {
  const ScreenRect area{170, 50, 450, 290};
  const struct {
    RunMode mode;
    int x;
    double pan;
  } cases[] = {{AllTogether, 0, 0.0},   {AllTogether, 140, 0.5}, {AllTogether, 280, 1.0},
               {AllTogether, -5, 0.0},  {AllTogether, 290, 1.0}, {PlaneFour, 70, 0.25},
               {PlaneEight, 210, 0.75}, {Line, 0, 0.5},          {Line, 280, 0.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    const ChirpSound s = chirpSoundFor(c.mode, area, 7, c.x, 250);
    EXPECT_EQ(s.index, 7);
    EXPECT_EQ(s.pitchHz, chirpPitchHz(7));
    EXPECT_EQ(s.durationMs, 250);
    EXPECT_DOUBLE_EQ(s.pan, c.pan);
  }
}

class SoundTest : public RealtimeTest {
 protected:
  struct Result {
    std::vector<ListeningFrontend::Heard> heard;
    std::array<std::uint8_t, kCanvasWidth * kCanvasHeight> picture{};
    std::vector<Onset> onsets;
    std::int64_t scheduled = 0;
    std::int64_t shown = 0;  // onsets taken off the queue and drawn
  };
  Result run10Seconds(RunMode mode, bool sound) {
    ListeningFrontend listener;
    resetMachine(&listener);
    simSettings() = SimSettings{};
    simSettings().individualCount = 25;
    machine().chirpSounds = sound;
    seedRandom(5);
    typeKeys("<wait 10000><Esc>");
    startRealtimeRun(run, mode);
    const std::int64_t atStart = queued(run.chorus.onsetQueue).size();
    runRealtimeLoop(run);
    Result r;
    r.heard = listener.heard;
    r.picture = canvas().pixels;
    r.onsets = queued(run.chorus.onsetQueue);
    r.scheduled = run.chorus.scheduledChirps;
    r.shown = atStart + run.chorus.scheduledChirps - static_cast<std::int64_t>(r.onsets.size());
    finishRealtimeRun(run);
    resetMachine(&frontend);
    return r;
  }
};

TEST_F(SoundTest, EveryShownOnsetSoundsOnceAtItsTimeAndNothingElseChanges) {
  for (const RunMode mode : {AllTogether, Line, PlaneFour}) {
    SCOPED_TRACE(mode);
    const Result silent = run10Seconds(mode, false);
    const Result loud = run10Seconds(mode, true);
    EXPECT_TRUE(silent.heard.empty());
    EXPECT_EQ(loud.picture, silent.picture);
    EXPECT_EQ(loud.onsets, silent.onsets);
    EXPECT_EQ(loud.scheduled, silent.scheduled);

    // Ten seconds of 25 individuals of about 2 s: around 125 chirps, each individual's
    // with its pitch and a pan that follows its place.
    ASSERT_GT(loud.heard.size(), 100u);
    EXPECT_EQ(static_cast<std::int64_t>(loud.heard.size()), loud.shown);
    for (std::size_t k = 1; k < loud.heard.size(); ++k) {
      ASSERT_LE(loud.heard[k - 1].micros, loud.heard[k].micros);
    }
    std::array<int, 26> perIndividual{};
    double minPan = 1, maxPan = 0;
    for (const auto& h : loud.heard) {
      ASSERT_GE(h.sound.index, 1);
      ASSERT_LE(h.sound.index, 25);
      ++perIndividual[h.sound.index];
      EXPECT_EQ(h.sound.pitchHz, chirpPitchHz(h.sound.index));
      EXPECT_EQ(h.sound.durationMs, 250);
      minPan = std::min(minPan, h.sound.pan);
      maxPan = std::max(maxPan, h.sound.pan);
    }
    for (int i = 1; i <= 25; ++i) EXPECT_GE(perIndividual[i], 3) << i;
    if (mode == Line) {
      EXPECT_EQ(minPan, 0.5);
      EXPECT_EQ(maxPan, 0.5);
    } else {
      EXPECT_LT(minPan, 0.3);
      EXPECT_GT(maxPan, 0.7);
    }
  }
}

}  // namespace
}  // namespace zirp
