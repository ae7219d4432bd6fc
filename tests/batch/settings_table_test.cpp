// The one table of settings against what is derived from it: every field of every setup
// dialog takes its range from the table, and --set accepts exactly the table's range in
// exactly the modes the table names.
#include "model/settings_table.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "batch/batch_run.hpp"
#include "batch/research_options.hpp"
#include "dialogs/oscillator_setup.hpp"
#include "grid/grid_view.hpp"
#include "machine_fixture.hpp"
#include "platform/pace.hpp"
#include "realtime/realtime_dialog.hpp"
#include "timecourse/sequence_view.hpp"

namespace zirp {
namespace {

// Walks the settings table and the dialogs built from it, so a setting added to either is checked
// without a new test. The dialog tests pair entry k of a dialog's setting list with entry k of its
// form and look the setting up by name. One compares range and shown text, the other types values,
// stores the form and reads the settings back. The command-line tests go through applyBatchSetting
// with text built from the table's bounds. The settings are shared by the whole process through
// simSettings(), so the fixture puts the defaults back before and after each case.
class SettingsTableTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    simSettings() = SimSettings{};
  }
  void TearDown() override {
    simSettings() = SimSettings{};
    MachineTest::TearDown();
  }
};

// fields[k] and form[k] describe the same input. The form is longer than the list, since an entry
// with an empty label follows the last field.
struct Dialog {
  const char* name;
  std::vector<SettingField> fields;
  Form form;
  int sizeBound;  // the grid's rows and columns go no higher; 0 elsewhere
};

// The forms take their shown text from simSettings() as it is during this call, so a case sets its
// values first.
std::vector<Dialog> everyDialog() {
  std::vector<Dialog> dialogs;
  dialogs.push_back({"osci",
                     {oscillatorSetupFields().begin(), oscillatorSetupFields().end()},
                     oscillatorSetupForm(),
                     0});
  // List and form must be asked for with the same mode, or their entries would not pair up.
  for (const RunMode mode : {AllTogether, Line, PlaneFour, PlaneEight}) {
    dialogs.push_back({"realtime", realtimeSetupFields(mode), realtimeSetupForm(mode), 0});
  }
  dialogs.push_back({"sequence", sequenceSetupFields(), sequenceSetupForm(), 0});
  for (const int bound : {86, 300}) {
    dialogs.push_back({"grid", gridSetupFields(), gridSetupForm(bound), bound});
  }
  return dialogs;
}

TEST_F(SettingsTableTest, EveryDialogFieldHasTheRangeAndValueOfItsSetting) {
  simSettings().meanPeriod = 4321;
  simSettings().gaussianPeriods = false;
  for (const Dialog& d : everyDialog()) {
    // Stops the case here if the form has no entry after the last field, because the next line
    // reads that entry.
    ASSERT_LT(d.fields.size(), d.form.size()) << d.name;
    EXPECT_TRUE(d.form[d.fields.size()].label.empty()) << d.name << ": the list ends";
    for (std::size_t k = 0; k < d.fields.size(); ++k) {
      const SettingInfo& s = settingNamed(d.fields[k].setting);
      const FormField& f = d.form[k];
      SCOPED_TRACE(std::string(d.name) + " field " + std::to_string(k + 1) + " " +
                   std::string(s.name));
      switch (s.kind) {
        case SettingKind::Whole: {
          ASSERT_EQ(f.kind, WholeNumberField);
          EXPECT_EQ(f.intMin, s.low);
          // These two stop at the lower of the view's bound and the table's: with a bound of 86
          // and a table limit of, say, 200, the field must end at 86.
          const bool bySize = s.name == "gridRows" || s.name == "gridColumns";
          EXPECT_EQ(f.intMax, bySize ? std::min<double>(d.sizeBound, s.high) : s.high);
          // The cast drops the decimals: 4321.0 gives "4321", where to_string of the double would
          // give "4321.000000".
          EXPECT_EQ(f.valueText, std::to_string(static_cast<long>(s.read(simSettings()))));
          break;
        }
        case SettingKind::Real:
          ASSERT_EQ(f.kind, RealNumberField);
          EXPECT_EQ(f.realMin, s.low);
          EXPECT_EQ(f.realMax, s.high);
          break;
        case SettingKind::Boolean:
          ASSERT_EQ(f.kind, ChoiceField);
          EXPECT_EQ(f.valueText, f.choices[s.read(simSettings()) != 0 ? 1 : 0]);
          break;
      }
    }
  }
}

// A confirmed form stores each field into the setting it shows.
TEST_F(SettingsTableTest, EveryDialogStoresEachFieldIntoItsSetting) {
  for (const Dialog& d : everyDialog()) {
    Form form = d.form;
    // The expected values as numbers, in field order, to compare with the settings after the
    // store.
    std::vector<double> typed;
    for (std::size_t k = 0; k < d.fields.size(); ++k) {
      const SettingInfo& s = settingNamed(d.fields[k].setting);
      FormField& f = form[k];
      // The top of the range, or the choice for true when the default is false and back.
      switch (s.kind) {
        case SettingKind::Whole:
          typed.push_back(f.intMax);
          f.valueText = std::to_string(f.intMax);
          break;
        case SettingKind::Real:
          typed.push_back(f.realMax);
          // to_string writes six decimals, so the exact comparison below needs a top of range that
          // six decimals can express.
          f.valueText = std::to_string(f.realMax);
          break;
        case SettingKind::Boolean:
          // The opposite of the default, so a choice that is never stored shows up as a mismatch.
          typed.push_back(settingDefault(s) != 0 ? 0 : 1);
          f.valueText = f.choices[typed.back() != 0 ? 1 : 0];
          break;
      }
    }
    // Clears what the previous dialog stored. The forms were built before the loop and keep their
    // typed text.
    simSettings() = SimSettings{};
    if (std::string(d.name) == "osci") storeOscillatorSetup(form);
    if (std::string(d.name) == "sequence") storeSequenceSetup(form);
    if (std::string(d.name) == "grid") storeGridSetup(form);
    if (std::string(d.name) == "realtime") {
      // Fields 8 only in the plane; storing without squaring keeps the count comparable.
      storeRealtimeSetup(form, d.fields.size() == 8 ? PlaneFour : AllTogether);
    }
    for (std::size_t k = 0; k < d.fields.size(); ++k) {
      const SettingInfo& s = settingNamed(d.fields[k].setting);
      double want = typed[k];
      // A plane holds a whole square of individuals, so the typed maximum ends up as 14 x 14 =
      // 196.
      if (s.name == "individualCount" && d.fields.size() == 8) want = 196;  // the plane's square
      EXPECT_EQ(s.read(simSettings()), want) << d.name << " " << s.name;
    }
  }
}

// --set takes a setting's bounds and refuses the nearest values beyond them, only in the
// modes that read it.
TEST_F(SettingsTableTest, SetAcceptsExactlyTheTablesRangeInTheModesThatReadIt) {
  for (const SettingInfo& s : settingsTable()) {
    const std::string name(s.name);
    for (int m = 0; m < kRunModeCount; ++m) {
      const auto mode = static_cast<RunMode>(m);
      std::string error;
      const std::string atLow = name + "=" + (s.kind == SettingKind::Boolean ? "0" : [&] {
                                  char text[32];
                                  // Seventeen significant digits bring back the same double when
                                  // parsed, so the bound itself is tested and not a rounded
                                  // neighbour.
                                  std::snprintf(text, sizeof text, "%.17g", s.low);
                                  return std::string(text);
                                }());
      // The text here is "fourNeighbours=0", which PlaneFour must refuse even if the table says
      // the mode reads the setting.
      const bool planeContradiction =
          name == "fourNeighbours" && mode == PlaneFour;  // four neighbours by its name
      EXPECT_EQ(applyBatchSetting(simSettings(), mode, atLow, error),
                readsSetting(s, mode) && !planeContradiction)
          << atLow << " in " << runModeName(mode) << ": " << error;
    }
    if (s.kind == SettingKind::Boolean) continue;
    // Finds the first mode that reads the setting. This ends only because every setting has a
    // reader, which the test of names and defaults checks through readBy.
    RunMode reader = AllTogether;
    while (!readsSetting(s, reader)) reader = static_cast<RunMode>(reader + 1);
    const auto text = [&s](double v) {
      char digits[40];
      std::snprintf(digits, sizeof digits, s.kind == SettingKind::Whole ? "%.0f" : "%.17g", v);
      return std::string(digits);
    };
    // A step of 0 marks a real, whose nearest value outside the range is the adjacent double. The
    // 1e9 targets only give nextafter its direction, so they must lie beyond every bound.
    const double step = s.kind == SettingKind::Whole ? 1 : 0;
    const double below = step > 0 ? s.low - step : std::nextafter(s.low, -1e9);
    const double above = step > 0 ? s.high + step : std::nextafter(s.high, 1e9);
    std::string error;
    EXPECT_TRUE(applyBatchSetting(simSettings(), reader, name + "=" + text(s.high), error))
        << error;
    // Acceptance alone is not enough: the value must also have arrived in the setting unchanged.
    EXPECT_EQ(s.read(simSettings()), s.high) << name;
    EXPECT_FALSE(applyBatchSetting(simSettings(), reader, name + "=" + text(below), error)) << name;
    EXPECT_FALSE(applyBatchSetting(simSettings(), reader, name + "=" + text(above), error)) << name;
  }
}

TEST(SettingsTable, NamesAreUniqueAndDefaultsLieInTheirRanges) {
  std::set<std::string_view> names;
  for (const SettingInfo& s : settingsTable()) {
    EXPECT_TRUE(names.insert(s.name).second) << s.name;
    EXPECT_TRUE(settingInRange(s, settingDefault(s))) << s.name;
    EXPECT_NE(s.readBy, 0u) << s.name;
    // Compares addresses, so the lookup must return the table's own entry and not a copy.
    EXPECT_EQ(findSetting(s.name), &s);
  }
  EXPECT_EQ(findSetting("noSuchSetting"), nullptr);
}

// --set, --sync-level and --pace read a real by the same rule.
TEST_F(SettingsTableTest, EveryOptionReadsARealByTheOneRule) {
  // Exponents are allowed, but a spare leading zero, a missing digit before the point, trailing
  // text, a plus sign, a leading space and a decimal comma are each refused. 0.5 has to be in
  // range for all three options, so that only the spelling decides.
  struct Case {
    const char* text;
    bool accepted;
  } cases[] = {{"0.5", true},   {"5e-1", true},  {"00.5", false}, {".5", false},
               {"0.5.", false}, {"+0.5", false}, {" 0.5", false}, {"0,5", false}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(
        applyBatchSetting(simSettings(), AllTogether, std::string("phaseSpread=") + c.text, error),
        c.accepted)
        << c.text;
    // Fresh options for each text, so nothing but the sync level can change the result.
    ResearchOptions options;
    options.syncLevel = c.text;
    CheckedResearchOptions checked;
    EXPECT_EQ(checkResearchOptions(options, checked, error), c.accepted) << c.text;
    PaceSetting pace;
    EXPECT_EQ(parsePaceSetting(c.text, pace, error), c.accepted) << c.text;
  }
}

}  // namespace
}  // namespace zirp
