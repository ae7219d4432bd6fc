// The settings table. The ranges are those the dialogs keep the fields in; the rows and
// columns of the grid go up to the row table's capacity, which the grid's form lowers
// further by the free memory.
#include "model/settings_table.hpp"

#include <array>
#include <cassert>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "platform/numbers.hpp"

namespace zirp {

namespace {

constexpr RunModeSet modes(std::initializer_list<RunMode> list) {
  RunModeSet set = 0;
  for (const RunMode m : list) set |= runModeBit(m);
  return set;
}

constexpr RunModeSet kRealtime = modes({AllTogether, Line, PlaneFour, PlaneEight});
constexpr RunModeSet kPlane = modes({PlaneFour, PlaneEight});
constexpr RunModeSet kSequence = modes({SequenceAll, SequenceLine});
// Every engine of the population of oscillators and the phase-response rule.
constexpr RunModeSet kChorus = kRealtime | kSequence;
constexpr RunModeSet kAutomaton = runModeBit(Automaton);
// The chirp, the periods, the noise and the curve: the automaton reads them too.
constexpr RunModeSet kEvery = kChorus | kAutomaton;

constexpr std::string_view kPeriodFraction = "fraction of a period";

template <auto field>
double readField(const SimSettings& s) {
  return static_cast<double>(s.*field);
}
template <auto field>
void storeField(SimSettings& s, double v) {
  using Field = std::remove_cvref_t<decltype(s.*field)>;
  if constexpr (std::is_same_v<Field, bool>) {
    s.*field = v != 0;
  } else {
    s.*field = static_cast<Field>(v);
  }
}
// Coefficient k + 1 of a branch of the curve.
template <auto branch, int k>
double readCoefficient(const SimSettings& s) {
  return (s.*branch)[k];
}
template <auto branch, int k>
void storeCoefficient(SimSettings& s, double v) {
  (s.*branch)[k] = v;
}

template <auto field>
constexpr SettingInfo row(std::string_view name, SettingKind kind, double low, double high,
                          std::string_view unit, RunModeSet readBy) {
  return {name, kind, low, high, unit, readBy, readField<field>, storeField<field>};
}
// Coefficient k + 1 multiplies phase^k: its unit is a shift (a fraction of a period) per
// phase^k.
constexpr std::string_view kCoefficientUnits[] = {"shift", "shift per phase", "shift per phase^2",
                                                  "shift per phase^3"};
template <auto branch, int k>
constexpr SettingInfo coefficient(std::string_view name) {
  return {name,
          SettingKind::Real,
          -100,
          100,
          kCoefficientUnits[k],
          kEvery,
          readCoefficient<branch, k>,
          storeCoefficient<branch, k>};
}

using enum SettingKind;

using S = SimSettings;
constexpr std::array kSettings{
    row<&S::individualCount>("individualCount", Whole, 1, 200, "individuals", kChorus),
    row<&S::synchronousStart>("synchronousStart", Boolean, 0, 1, "", kEvery),
    row<&S::phaseSpread>("phaseSpread", Real, 0, 0.5, kPeriodFraction, kEvery),
    row<&S::shiftSpread>("shiftSpread", Real, 0, 0.5, kPeriodFraction, kEvery),
    row<&S::chirpDuration>("chirpDuration", Whole, 1, 1000, "ms", kEvery),
    row<&S::meanPeriod>("meanPeriod", Whole, 1000, 5000, "ms", kEvery),
    row<&S::periodSpread>("periodSpread", Whole, 0, 500, "ms", kEvery),
    // The plane modes name their neighbourhood; the batch runner lets the setting only
    // agree with it.
    row<&S::fourNeighbours>("fourNeighbours", Boolean, 0, 1, "", kPlane | kAutomaton),
    row<&S::singleTraces>("singleTraces", Boolean, 0, 1, "", kSequence),
    row<&S::gaussianPeriods>("gaussianPeriods", Boolean, 0, 1, "", kEvery),
    row<&S::jumpPhase>("jumpPhase", Real, 0, 1, "phase", kEvery),
    coefficient<&S::belowJump, 0>("belowJump1"),
    coefficient<&S::belowJump, 1>("belowJump2"),
    coefficient<&S::belowJump, 2>("belowJump3"),
    coefficient<&S::belowJump, 3>("belowJump4"),
    coefficient<&S::aboveJump, 0>("aboveJump1"),
    coefficient<&S::aboveJump, 1>("aboveJump2"),
    coefficient<&S::aboveJump, 2>("aboveJump3"),
    coefficient<&S::aboveJump, 3>("aboveJump4"),
    row<&S::sequenceTimeStep>("sequenceTimeStep", Whole, 1, 500, "ms", kSequence),
    row<&S::traceWidth>("traceWidth", Whole, 1, 50, "pixels", kSequence),
    row<&S::gridRows>("gridRows", Whole, 1, 300, "cells", kAutomaton),
    row<&S::gridColumns>("gridColumns", Whole, 1, 300, "cells", kAutomaton),
    row<&S::gridTorus>("gridTorus", Boolean, 0, 1, "", kAutomaton),
    row<&S::gridTimeStep>("gridTimeStep", Whole, 1, 50, "ms", kAutomaton),
    row<&S::colourByPhase>("colourByPhase", Boolean, 0, 1, "", kAutomaton),
    row<&S::cellSize>("cellSize", Whole, 1, 20, "pixels", kAutomaton),
};

}  // namespace

std::span<const SettingInfo> settingsTable() {
  return kSettings;
}

const SettingInfo* findSetting(std::string_view name) {
  for (const SettingInfo& s : kSettings) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

std::string settingText(const SettingInfo& setting, const SimSettings& settings) {
  const double value = setting.read(settings);
  if (setting.kind == SettingKind::Real) return shortestReal(value);
  return std::to_string(static_cast<long>(value));
}

const SettingInfo& settingNamed(std::string_view name) {
  const SettingInfo* setting = findSetting(name);
  assert(setting != nullptr && "a setting the table does not hold");
  if (setting == nullptr) std::abort();
  return *setting;
}

}  // namespace zirp
