// The settings record: its defaults, its field types and the reset of the oscillator
// settings (command D).
#include "model/settings.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>

#include "model_fixture.hpp"

namespace zirp {
namespace {

using SettingsTest = ModelTest;

// The widths are part of the rules: sums and divisions of these fields wrap and
// truncate as their types do.
template <auto Member, typename Expected>
constexpr bool hasType =
    std::is_same_v<std::remove_cvref_t<decltype(std::declval<SimSettings>().*Member)>, Expected>;
// These checks run at compile time, so a changed field type stops the build before a test starts.
static_assert(hasType<&SimSettings::runStartMillis, std::int32_t>);
static_assert(hasType<&SimSettings::individualCount, std::int16_t>);
static_assert(hasType<&SimSettings::synchronousStart, bool> && sizeof(bool) == 1);
static_assert(hasType<&SimSettings::phaseSpread, double>);
static_assert(hasType<&SimSettings::shiftSpread, double>);
// Unsigned, unlike the other 16-bit fields here: it holds up to 65535, where meanPeriod ends at
// 32767.
static_assert(hasType<&SimSettings::chirpDuration, std::uint16_t>);
static_assert(hasType<&SimSettings::meanPeriod, std::int16_t>);
static_assert(hasType<&SimSettings::periodSpread, std::int16_t>);
static_assert(hasType<&SimSettings::jumpPhase, double>);
static_assert(hasType<&SimSettings::sequenceTimeStep, std::int16_t>);
static_assert(hasType<&SimSettings::gridTimeStep, std::int16_t>);
static_assert(hasType<&SimSettings::traceWidth, std::int16_t>);
static_assert(hasType<&SimSettings::shiftBandPercent, std::int32_t>);
static_assert(hasType<&SimSettings::gridRows, std::int16_t>);
static_assert(hasType<&SimSettings::gridColumns, std::int16_t>);
static_assert(hasType<&SimSettings::cellSize, std::int16_t>);
// The length is part of the array type, so adding or removing a colour fails here too.
static_assert(hasType<&SimSettings::cellColours, std::array<std::int16_t, 10>>);

TEST(SettingsDefaults, HoldFromTheStart) {
  // A record built on the spot shows the defaults of the type itself, independent of the shared
  // record that simSettings() returns.
  const SimSettings s;
  struct Whole {
    const char* name;
    // Using long lets flags and integers of different widths share one table; a flag reads as 0 or
    // 1.
    long value, expected;
  };
  const Whole wholes[] = {{"runStartMillis", s.runStartMillis, 0},
                          {"individualCount", s.individualCount, 16},
                          {"synchronousStart", s.synchronousStart, 0},
                          {"chirpDuration", s.chirpDuration, 250},
                          {"meanPeriod", s.meanPeriod, 2000},
                          {"periodSpread", s.periodSpread, 100},
                          {"fourNeighbours", s.fourNeighbours, 1},
                          {"singleTraces", s.singleTraces, 1},
                          {"gaussianPeriods", s.gaussianPeriods, 1},
                          {"sequenceTimeStep", s.sequenceTimeStep, 100},
                          {"gridTimeStep", s.gridTimeStep, 10},
                          {"traceWidth", s.traceWidth, 2},
                          {"traceBand", s.traceBand, 1},
                          {"traceColumn", s.traceColumn, 0},
                          {"shiftBandPercent", s.shiftBandPercent, 7},
                          {"gridRows", s.gridRows, 50},
                          {"gridColumns", s.gridColumns, 50},
                          {"gridTorus", s.gridTorus, 1},
                          {"colourByPhase", s.colourByPhase, 1},
                          {"cellSize", s.cellSize, 6}};
  for (const Whole& w : wholes) EXPECT_EQ(w.value, w.expected) << w.name;
  // Exact comparison is right for these doubles, since no arithmetic lies between the default and
  // the check.
  EXPECT_EQ(s.phaseSpread, 0.02);
  EXPECT_EQ(s.shiftSpread, 0.02);
  EXPECT_EQ(s.jumpPhase, 0.72);
  EXPECT_EQ(s.belowJump, (std::array<double, 4>{-0.0467, 0.7127, -1.8697, 2.0308}));
  EXPECT_EQ(s.aboveJump, (std::array<double, 4>{-0.8445, 0.8773, 0.0, 0.0}));
  EXPECT_EQ(s.cellColours, (std::array<std::int16_t, 10>{14, 12, 4, 13, 5, 1, 3, 11, 2, 10}));
}

TEST_F(SettingsTest, ResetRestoresOnlyTheCurveAndTheChirpDuration) {
  // A reference, not a copy: resetOscillatorDefaults takes no argument and changes the shared
  // record, and s has to show that change.
  SimSettings& s = simSettings();
  // Fields on both sides of the reset get values other than their defaults; a field still at its
  // default could not show whether it was reset. The fixture restores the defaults afterwards.
  s.individualCount = 49;
  s.phaseSpread = 0.1;
  s.shiftSpread = 0.2;
  s.meanPeriod = 3000;
  s.periodSpread = 7;
  s.gaussianPeriods = false;
  s.synchronousStart = true;
  s.sequenceTimeStep = 44;
  s.gridRows = 12;
  s.cellSize = 3;
  s.chirpDuration = 999;
  s.jumpPhase = 0.5;
  s.belowJump = {1, 2, 3, 4};
  s.aboveJump = {5, 6, 7, 8};
  // This copy has to be taken after the changes and before the reset. The four assignments below
  // then put in what the reset should restore: one duration, one jump phase and two sets of four
  // coefficients, ten values together.
  SimSettings expected = s;
  const SimSettings defaults;
  expected.chirpDuration = defaults.chirpDuration;
  expected.jumpPhase = defaults.jumpPhase;
  expected.belowJump = defaults.belowJump;
  expected.aboveJump = defaults.aboveJump;

  resetOscillatorDefaults();

  // Literal values are checked as well, because expected takes its values from the defaults and
  // would follow them if they changed.
  EXPECT_EQ(s.chirpDuration, 250);
  EXPECT_EQ(s.jumpPhase, 0.72);
  EXPECT_EQ(s.belowJump, (std::array<double, 4>{-0.0467, 0.7127, -1.8697, 2.0308}));
  EXPECT_EQ(s.aboveJump, (std::array<double, 4>{-0.8445, 0.8773, 0.0, 0.0}));
  // Comparing the whole record also covers fields that this test does not name, such as the
  // colours.
  EXPECT_EQ(s, expected) << "a field beyond the ten was touched";
  // These repeat part of the comparison above, but a failure here names the field that changed.
  EXPECT_EQ(s.individualCount, 49);
  EXPECT_EQ(s.phaseSpread, 0.1);
  EXPECT_EQ(s.shiftSpread, 0.2);
  EXPECT_EQ(s.gridRows, 12);
}

}  // namespace
}  // namespace zirp
