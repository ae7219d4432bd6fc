// The real-time setup dialog: what it opens with, what a confirmed form stores (the
// plane's square population), what cancelling keeps, and the size of its window.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "form_field_check.hpp"
#include "platform/text_console.hpp"
#include "realtime/realtime_dialog.hpp"
#include "realtime_fixture.hpp"

namespace zirp {
namespace {

using DialogTest = RealtimeTest;

// Both forms are built from the untouched defaults that the fixture sets, so the texts checked
// here are those defaults as the form writes them.
TEST_F(DialogTest, OpensWithTheSettingsAsTheyAre) {
  const Form all = realtimeSetupForm(AllTogether);
  EXPECT_EQ(all[0].valueText, "16");
  EXPECT_EQ(all[1].valueText, "Gau\xE1sch");  // code page 437
  EXPECT_EQ(all[1].choiceNumberText, "2");
  EXPECT_EQ(all[2].valueText, "2000");
  EXPECT_EQ(all[3].valueText, "100");
  EXPECT_EQ(all[4].valueText, "0.020");
  EXPECT_EQ(all[5].valueText, "0.020");
  EXPECT_EQ(all[6].valueText, "Nein");
  EXPECT_EQ(all[6].choiceNumberText, "1");
  // An empty label marks the end of a form: seven fields at indices 0 to 6 here, eight in the
  // plane.
  EXPECT_TRUE(all[7].label.empty());
  for (int i = 0; i < 7; ++i) EXPECT_EQ(all[i].label.size(), 31u) << i;

  const Form plane = realtimeSetupForm(PlaneEight);
  // The choice follows the stored setting, not the mode passed in: PlaneEight still opens on
  // "vier", because fourNeighbours is true by default.
  EXPECT_EQ(plane[7].valueText, "vier");
  EXPECT_EQ(plane[7].label, "Anzahl der Nachbarn            ");
  EXPECT_TRUE(plane[8].label.empty());
}

TEST_F(DialogTest, FieldsHaveTheirLabelsKindsAndRanges) {
  const ExpectedField fields[] = {
      {"Individuenanzahl               ", WholeNumberField, 1, 200, {}},
      {"Verteilung der endog. Rhythmen ", ChoiceField, 0, 0, {"Random", "Gau\xE1sch"}},
      {"Mittelwert der Perioden [ms]   ", WholeNumberField, 1000, 5000, {}},
      {"Stabw. der Perioden            ", WholeNumberField, 0, 500, {}},
      {"Stabw. der Phasen              ", RealNumberField, 0, 0.5, {}},
      {"Stabw. der Phasenshifts        ", RealNumberField, 0, 0.5, {}},
      {"Synchroner Start?              ", ChoiceField, 0, 0, {"Nein", "Ja"}},
      {"Anzahl der Nachbarn            ", ChoiceField, 0, 0, {"acht", "vier"}},
  };
  // A plane form is needed here, since only it carries the eighth field.
  expectFields(realtimeSetupForm(PlaneFour), fields);
}

TEST_F(DialogTest, ConfirmedCountIsStoredAndSquaredOnlyInThePlane) {
  struct Case {
    int mode;
    const char* typed;
    int stored;
  };
  // In the plane the count drops to the largest square not above it: 200 lies between 14 * 14 =
  // 196 and 15 * 15 = 225, so 196 is stored, and 3 becomes 1. Modes 0 and 1 keep 17 and 200 as
  // typed.
  const Case cases[] = {{2, "200", 196}, {2, "17", 16}, {2, "3", 1},    {3, "16", 16},
                        {1, "17", 17},   {0, "17", 17}, {0, "200", 200}};
  for (const Case& c : cases) {
    simSettings() = SimSettings{};
    simSettings().fourNeighbours = false;
    // The typed digits replace the 16 the field opens with; if they were appended, the stored
    // counts would not match.
    typeKeys(std::string(c.typed) + "<Enter>");
    ASSERT_TRUE(realtimeSetupDialog(c.mode));
    EXPECT_EQ(simSettings().individualCount, c.stored) << c.mode << " " << c.typed;
    EXPECT_EQ(realtimeSetupForm(static_cast<RunMode>(c.mode))[0].valueText,
              std::to_string(c.stored));
    // Only the plane form stores the neighbourhood, and it opened on "acht".
    EXPECT_FALSE(simSettings().fourNeighbours);
  }
}

TEST_F(DialogTest, EveryFieldIsStored) {
  // Distribution to "Random", mean 3000, spread 0, noise 0.5 and 0, synchronous start.
  typeKeys("<Down><Space><Down>3000<Down>0<Down>0.5<Down>0<Down><Space><Enter>");
  ASSERT_TRUE(realtimeSetupDialog(0));
  const SimSettings& s = simSettings();
  EXPECT_FALSE(s.gaussianPeriods);
  EXPECT_EQ(s.meanPeriod, 3000);
  EXPECT_EQ(s.periodSpread, 0);
  // 0.5 has an exact binary representation, so comparing for equality is sound here.
  EXPECT_EQ(s.phaseSpread, 0.5);
  EXPECT_EQ(s.shiftSpread, 0.0);
  EXPECT_TRUE(s.synchronousStart);
  // The script leaves the first field with Down before typing anything, so the default count must
  // survive the confirmation.
  EXPECT_EQ(s.individualCount, 16);
}

TEST_F(DialogTest, ChoosingEightNeighboursIsKeptForTheNextPlaneForm) {
  typeKeys("<Up><Space><Enter>");  // Up from field 1 reaches the last field
  ASSERT_TRUE(realtimeSetupDialog(2));
  EXPECT_FALSE(simSettings().fourNeighbours);
  const Form next = realtimeSetupForm(PlaneFour);
  EXPECT_EQ(next[7].valueText, "acht");
  EXPECT_EQ(next[7].choiceNumberText, "1");
}

TEST_F(DialogTest, CancellingAfterEditsKeepsEverySetting) {
  // The fifth Down only passes over the phase shift field, which is why shiftSpread is neither
  // edited nor compared below. Mode 2 is used so that the last Down reaches the neighbour field.
  typeKeys("50<Down><Space><Down>1500<Down>7<Down>0.1<Down><Down><Space><Down><Space><Esc>");
  EXPECT_FALSE(realtimeSetupDialog(2));
  const SimSettings defaults;
  const SimSettings& s = simSettings();
  EXPECT_EQ(s.individualCount, defaults.individualCount);
  EXPECT_EQ(s.gaussianPeriods, defaults.gaussianPeriods);
  EXPECT_EQ(s.meanPeriod, defaults.meanPeriod);
  EXPECT_EQ(s.periodSpread, defaults.periodSpread);
  EXPECT_EQ(s.phaseSpread, defaults.phaseSpread);
  EXPECT_EQ(s.synchronousStart, defaults.synchronousStart);
  EXPECT_EQ(s.fourNeighbours, defaults.fourNeighbours);
}

// Columns and rows count from 1. Each cell takes two bytes, the character and then its attribute,
// whose bits 4 to 6 hold the background; the mask drops bit 7. On 80-column rows, column 30 of row
// 5 is cell 349, with its attribute at byte 699.
int backgroundAt(int column, int row) {
  const int cell = (row - 1) * kTextColumns + (column - 1);
  return (textConsole().memory[2 * cell + 1] >> 4) & 7;
}

TEST_F(DialogTest, WindowSpansColumnsThirtyToSeventyNineAndOneRowMoreInThePlane) {
  struct Case {
    int mode;
    int lastRow;
  };
  for (const Case c : {Case{0, 15}, Case{1, 15}, Case{2, 16}}) {
    textMode();
    // Esc closes the dialog at once, and the cells are read after it returns, so the test relies
    // on the window staying in text memory.
    typeKeys("<Esc>");
    realtimeSetupDialog(c.mode);
    for (int row = 5; row <= c.lastRow; ++row) {
      EXPECT_EQ(backgroundAt(30, row), 1) << row;
      EXPECT_EQ(backgroundAt(79, row), 1) << row;
      EXPECT_NE(backgroundAt(29, row), 1) << row;
      EXPECT_NE(backgroundAt(80, row), 1) << row;
    }
    EXPECT_NE(backgroundAt(50, c.lastRow + 1), 1) << c.mode;
    EXPECT_NE(backgroundAt(50, 4), 1) << c.mode;
  }
}

}  // namespace
}  // namespace zirp
