// The setup dialog of S and E: what it opens with, what a confirmed form stores, what
// cancelling keeps, the rounding of spreads typed with more decimals.
#include <gtest/gtest.h>

#include <string>

#include "form_field_check.hpp"
#include "platform/render.hpp"
#include "platform/text_console.hpp"
#include "textui/form.hpp"
#include "timecourse/sequence_view.hpp"
#include "timecourse_fixture.hpp"

namespace zirp {
namespace {

// The base set-up leaves a graphics screen open, so each case closes it and goes back to text mode
// before a form is shown. This also makes graphicsOpen false at the start, which the cancelling
// case relies on. Cases queue their keys before they open the dialog and then read the outcome
// from simSettings().
class SequenceDialogTest : public TimeCourseTest {
 protected:
  void SetUp() override {
    TimeCourseTest::SetUp();
    closeGraphics();
    textMode();
  }
};

TEST_F(SequenceDialogTest, OpensWithTheDefaultsAndTheFieldsOfTheForm) {
  // Each with its opening value.
  const ExpectedField fields[] = {
      {"Individuenanzahl               ", WholeNumberField, 1, 200, {}, "16"},
      {"Verteilung der endog. Rhythmen ",
       ChoiceField,
       0,
       0,
       {"Random", "Gau\xE1sch"},
       "Gau\xE1sch"},
      {"Mittelwert der Perioden [ms]   ", WholeNumberField, 1000, 5000, {}, "2000"},
      {"Stabw. der Perioden            ", WholeNumberField, 0, 500, {}, "100"},
      {"Stabw. der Phasen              ", RealNumberField, 0, 0.5, {}, "0.020"},
      {"Stabw. der Phasenshifts        ", RealNumberField, 0, 0.5, {}, "0.020"},
      {"Synchroner Start?              ", ChoiceField, 0, 0, {"Nein", "Ja"}, "Nein"},
      {"Zeitschritte in ms             ", WholeNumberField, 1, 500, {}, "100"},
      {"Breite der Anzeige in Pixel    ", WholeNumberField, 1, 50, {}, "2"},
      {"Darstellung                    ", ChoiceField, 0, 0, {"Summiert", "Einzeln"}, "Einzeln"},
  };
  const Form form = sequenceSetupForm();
  expectFields(form, fields);
  // The ten fields sit at 0 to 9, so an eleventh field would show up here as a label that is not
  // empty.
  EXPECT_TRUE(form[10].label.empty());
}

TEST_F(SequenceDialogTest, EveryFieldIsStoredAndShownUnderTheOtherCommand) {
  // Digits typed on a field replace its opening value: 20 over "16" gives 20. Both spreads are
  // typed at a limit of their range, 0.5 and 0.
  typeKeys(
      "20<Down><Space><Down>3000<Down>0<Down>0.5<Down>0<Down><Space><Down>7<Down>3<Down><Space>"
      "<Enter>");
  ASSERT_TRUE(editSequenceSettings(0));
  const SimSettings& s = simSettings();
  EXPECT_EQ(s.individualCount, 20);
  EXPECT_FALSE(s.gaussianPeriods);
  EXPECT_EQ(s.meanPeriod, 3000);
  EXPECT_EQ(s.periodSpread, 0);
  EXPECT_EQ(s.phaseSpread, 0.5);
  EXPECT_EQ(s.shiftSpread, 0.0);
  EXPECT_TRUE(s.synchronousStart);
  EXPECT_EQ(s.sequenceTimeStep, 7);
  EXPECT_EQ(s.traceWidth, 3);
  EXPECT_FALSE(s.singleTraces);

  // E opens the same form with the values S stored; the screens are the same.
  typeKeys("<Esc>");
  EXPECT_FALSE(editSequenceSettings(0));
  const std::string underS = textDump(textConsole());
  // A fresh console keeps leftovers of the first screen from making the two dumps equal.
  textConsole() = TextConsole{};
  textMode();
  typeKeys("<Esc>");
  EXPECT_FALSE(editSequenceSettings(1));
  EXPECT_EQ(textDump(textConsole()), underS);
  // Two forms that both opened with the defaults would also match, so the dump must show stored
  // values.
  EXPECT_NE(underS.find("Summiert"), std::string::npos);
  EXPECT_NE(underS.find("3000"), std::string::npos);
}

TEST_F(SequenceDialogTest, CancellingWritesNothingAndOpensNoGraphics) {
  // Five Downs after 1500 lead from field 2 to field 7, the time step.
  typeKeys("50<Down><Space><Down>1500<Down><Down><Down><Down><Down>9<Down>9<Down><Space><Esc>");
  runSequenceView(0);
  EXPECT_TRUE(simSettings() == SimSettings{});
  EXPECT_FALSE(machine().graphicsOpen);
}

TEST_F(SequenceDialogTest, ASpreadWithMoreDecimalsIsStoredAsTypedAndReshownRounded) {
  typeKeys("<Down><Down><Down><Down>0.1236<Enter>");
  ASSERT_TRUE(editSequenceSettings(1));
  EXPECT_EQ(simSettings().phaseSpread, 0.1236);
  EXPECT_EQ(sequenceSetupForm()[4].valueText, "0.124");
  // Enter alone stores the text on show, so confirming an untouched form turns 0.1236 into 0.124.
  typeKeys("<Enter>");
  ASSERT_TRUE(editSequenceSettings(1));
  EXPECT_EQ(simSettings().phaseSpread, 0.124);
}

TEST_F(SequenceDialogTest, TheTimeStepIsRefusedAboveFiveHundred) {
  // Up from the first field wraps to the last, so three lead to field 7 of 0 to 9.
  typeKeys("<Up><Up><Up>501<Enter><Esc>");
  EXPECT_FALSE(editSequenceSettings(0));
  EXPECT_GE(beepCount(), 1);
  typeKeys("<Up><Up><Up>500<Enter>");
  ASSERT_TRUE(editSequenceSettings(0));
  EXPECT_EQ(simSettings().sequenceTimeStep, 500);
}

}  // namespace
}  // namespace zirp
