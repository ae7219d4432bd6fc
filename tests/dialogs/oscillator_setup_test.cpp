// The oscillator setup dialog: its fields as they open, the write-back, and the form's
// ranges on the chirp duration.
#include "dialogs/oscillator_setup.hpp"

#include <gtest/gtest.h>

#include <string>

#include "model/model_fixture.hpp"
#include "model/settings.hpp"
#include "platform/text_console.hpp"

namespace zirp {
namespace {

using SettingsTest = ModelTest;

// The whole number has no padding, the phase has two decimals, and the eight parameters have four
// decimals in a width of eight, so their leading blanks belong to the expected text.
TEST_F(SettingsTest, SetupFormShowsTheDefaultsInTheirFormats) {
  const Form form = oscillatorSetupForm();
  const std::array<std::string, 10> labels{
      "Dauer des Chirps [1..1000 ms] ", "Phase d Sprungstelle [0,1]    ",
      "1. Parameter Funktion<Sprung ",  "2. Parameter Funktion<Sprung ",
      "3. Parameter Funktion<Sprung ",  "4. Parameter Funktion<Sprung ",
      "1. Parameter Funktion>Sprung ",  "2. Parameter Funktion>Sprung ",
      "3. Parameter Funktion>Sprung ",  "4. Parameter Funktion>Sprung "};
  const std::array<std::string, 10> values{"250",      "0.72",     " -0.0467", "  0.7127",
                                           " -1.8697", "  2.0308", " -0.8445", "  0.8773",
                                           "  0.0000", "  0.0000"};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(form[i].label, labels[i]) << i;
    EXPECT_EQ(form[i].valueText, values[i]) << i;
    EXPECT_EQ(form[i].kind, i == 0 ? WholeNumberField : RealNumberField) << i;
  }
  EXPECT_EQ(form[0].intMin, 1);
  EXPECT_EQ(form[0].intMax, 1000);
  EXPECT_EQ(form[1].realMin, 0.0);
  EXPECT_EQ(form[1].realMax, 1.0);
  for (int i = 2; i < 10; ++i) {
    EXPECT_EQ(form[i].realMin, -100.0) << i;
    EXPECT_EQ(form[i].realMax, 100.0) << i;
  }
  // The slot after the last field must have no label, so an eleventh labelled field would fail
  // here.
  EXPECT_TRUE(form[10].label.empty());
}

TEST_F(SettingsTest, WriteBackStoresTheShownValuesInFieldOrder) {
  // Set before the form is built, so field 3 holds the text 0.7127. Storing reads the text back,
  // which is why even this unedited field loses its extra digits.
  simSettings().belowJump[1] = 0.712749;  // more digits than the form shows
  Form form = oscillatorSetupForm();
  form[0].valueText = "17";
  form[1].valueText = "0.5";
  // Exponent notation is accepted: -3e1 is stored as -30.0. Fields 2 to 5 go to belowJump and 6 to
  // 9 to aboveJump, so field 9 is the last element of aboveJump.
  form[9].valueText = "-3e1";
  storeOscillatorSetup(form);
  const SimSettings& s = simSettings();
  EXPECT_EQ(s.chirpDuration, 17);
  EXPECT_EQ(s.jumpPhase, 0.5);
  EXPECT_EQ(s.belowJump, (std::array<double, 4>{-0.0467, 0.7127, -1.8697, 2.0308}));
  EXPECT_EQ(s.aboveJump, (std::array<double, 4>{-0.8445, 0.8773, 0.0, -30.0}));
  EXPECT_EQ(oscillatorSetupForm()[1].valueText, "0.50");
}

// Text of screen row `row` from column 33, the first label column of the dialog.
std::string screenRow(int row, int length) {
  std::string text;
  for (int c = 33; c < 33 + length; ++c) text += static_cast<char>(cellChar(c, row));
  return text;
}

class SetupDialogTest : public ModelTest {};

TEST_F(SetupDialogTest, ConfirmingAtOnceShowsAndKeepsTheDefaults) {
  // The keys are queued first because oscillatorSetup reads them while it runs.
  typeKeys("<Enter>");
  const SimSettings before = simSettings();
  EXPECT_TRUE(oscillatorSetup());
  EXPECT_EQ(simSettings(), before);
  // Field i is on row 7 + i, so field 9 is on row 16. Labels take 30 columns for the first two
  // fields and 29 for the parameters, and each value is right-aligned in the ten columns after its
  // label.
  EXPECT_EQ(screenRow(7, 40), "Dauer des Chirps [1..1000 ms]        250");
  EXPECT_EQ(screenRow(8, 40), "Phase d Sprungstelle [0,1]          0.72");
  EXPECT_EQ(screenRow(9, 39), "1. Parameter Funktion<Sprung    -0.0467");
  EXPECT_EQ(screenRow(12, 39), "4. Parameter Funktion<Sprung     2.0308");
  EXPECT_EQ(screenRow(16, 39), "4. Parameter Funktion>Sprung     0.0000");
}

TEST_F(SetupDialogTest, EditedJumpPhaseIsShownWithTwoDecimalsNextTime) {
  // The first Enter closes the first dialog; the second stays queued for the second call and
  // confirms it without an edit.
  typeKeys("<Down>0.5<Enter><Enter>");
  EXPECT_TRUE(oscillatorSetup());
  EXPECT_EQ(simSettings().jumpPhase, 0.5);
  EXPECT_TRUE(oscillatorSetup());
  EXPECT_EQ(screenRow(8, 40), "Phase d Sprungstelle [0,1]          0.50");
}

TEST_F(SetupDialogTest, ChirpDurationRangeIsOneToOneThousand) {
  struct Case {
    const char* typed;
    std::uint16_t stored;
    int beeps;
  };
  for (const Case c :
       {Case{"1000", 1000, 0}, Case{"1", 1, 0}, Case{"0", 250, 1}, Case{"1001", 250, 1}}) {
    // Without this reset, the refused 0 would find the 1 stored by the case before it, not the
    // default 250.
    simSettings() = SimSettings{};
    const int beepsBefore = beepCount();
    // A refused value keeps the form open on the field; Esc then cancels.
    typeKeys(std::string(c.typed) + "<Enter>" + (c.beeps ? "<Esc>" : ""));
    EXPECT_EQ(oscillatorSetup(), c.beeps == 0) << c.typed;
    EXPECT_EQ(simSettings().chirpDuration, c.stored) << c.typed;
    EXPECT_EQ(beepCount() - beepsBefore, c.beeps) << c.typed;
  }
}

TEST_F(SetupDialogTest, EscAfterSeveralEditsChangesNothing) {
  // The last four Down keys lead from field 2 to field 6, the first parameter above the jump, and
  // Esc arrives with -7 just typed there.
  typeKeys("900<Down>0.3<Down>5<Down><Down><Down><Down>-7<Esc>");
  const SimSettings before = simSettings();
  EXPECT_FALSE(oscillatorSetup());
  EXPECT_EQ(simSettings(), before);
}

TEST_F(SetupDialogTest, ResetAfterEditsRestoresTheDefaultsShownByTheDialog) {
  typeKeys("900<Down>0.3<Down>5<Enter>");
  ASSERT_TRUE(oscillatorSetup());
  // Shows that the edits were stored; otherwise the checks after the reset would pass without any
  // reset.
  EXPECT_EQ(simSettings().belowJump[0], 5.0);
  resetOscillatorDefaults();
  const Form form = oscillatorSetupForm();
  EXPECT_EQ(form[0].valueText, "250");
  EXPECT_EQ(form[1].valueText, "0.72");
  EXPECT_EQ(form[2].valueText, " -0.0467");
}

}  // namespace
}  // namespace zirp
