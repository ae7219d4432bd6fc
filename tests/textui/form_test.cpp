// The parameter form driven by scripted keys: what each key sequence leaves in the
// fields, whether the form was confirmed, and how many refusal beeps were heard.
#include "textui/form.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine_fixture.hpp"
#include "platform/text_console.hpp"
#include "textui/screen_golden.hpp"
#include "textui/windows.hpp"

namespace zirp {
namespace {

FormField wholeField(const std::string& label, const std::string& value, int min, int max) {
  FormField f;
  f.label = label;
  f.valueText = value;
  f.intMin = static_cast<std::int16_t>(min);
  f.intMax = static_cast<std::int16_t>(max);
  f.kind = WholeNumberField;
  return f;
}

FormField realField(const std::string& label, const std::string& value, double min, double max) {
  FormField f;
  f.label = label;
  f.valueText = value;
  f.realMin = min;
  f.realMax = max;
  f.kind = RealNumberField;
  return f;
}

FormField choiceField(const std::string& label, std::vector<std::string> choices, int current) {
  FormField f;
  f.label = label;
  f.kind = ChoiceField;
  for (std::size_t i = 0; i < choices.size(); ++i) f.choices[i] = choices[i];
  f.choiceNumberText = std::to_string(current);
  f.valueText = choices[current - 1];
  return f;
}

// Field 1 whole 1..1000, field 2 real 0..1, field 3 a choice of two.
Form threeFieldForm() {
  Form form{};
  form[0] = wholeField("Anzahl      ", "100", 1, 1000);
  form[1] = realField("Streuung    ", "0.72", 0.0, 1.0);
  form[2] = choiceField("Start       ", {"Ja", "Nein"}, 1);
  return form;
}

enum class Outcome { Confirmed, Cancelled, StillOpen };

struct FormCase {
  const char* what;
  const char* keys;
  Outcome outcome;
  int beeps;
  std::vector<std::string> values;  // valueText of fields 1..3 afterwards
};

class FormTest : public MachineTest {
 protected:
  Outcome run(Form& form) {
    try {
      return editForm(form, 30, 5) ? Outcome::Confirmed : Outcome::Cancelled;
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.code, 3);  // the script ran out while the form waited
      return Outcome::StillOpen;
    }
  }
};

TEST_F(FormTest, BehaviourTable) {
  const FormCase cases[] = {
      {"Enter on an untouched form confirms",
       "<Enter>",
       Outcome::Confirmed,
       0,
       {"100", "0.72", "Ja"}},
      {"Enter confirms from any field",
       "<Down><Down><Enter>",
       Outcome::Confirmed,
       0,
       {"100", "0.72", "Ja"}},
      {"value above the range: beep, same field again",
       "1001<Enter>500<Enter>",
       Outcome::Confirmed,
       1,
       {"500", "0.72", "Ja"}},
      {"refused value: old value stays while the form waits",
       "1001<Enter>",
       Outcome::StillOpen,
       1,
       {"100", "0.72", "Ja"}},
      {"lower bound included", "1<Enter>", Outcome::Confirmed, 0, {"1", "0.72", "Ja"}},
      {"below the range", "0<Enter><Esc>", Outcome::Cancelled, 1, {"100", "0.72", "Ja"}},
      {"real bounds included: 0", "<Down>0<Enter>", Outcome::Confirmed, 0, {"100", "0", "Ja"}},
      {"real bounds included: 1", "<Down>1<Enter>", Outcome::Confirmed, 0, {"100", "1", "Ja"}},
      {"real above the range",
       "<Down>1.0001<Enter><Esc>",
       Outcome::Cancelled,
       1,
       {"100", "0.72", "Ja"}},
      {"0,5 refused, 0.5 accepted",
       "<Down>0,5<Enter>0.5<Enter>",
       Outcome::Confirmed,
       1,
       {"100", "0.5", "Ja"}},
      {"exponent accepted", "<Down>5e-1<Enter>", Outcome::Confirmed, 0, {"100", "5e-1", "Ja"}},
      {"a whole field refuses a point",
       "1.0<Enter><Esc>",
       Outcome::Cancelled,
       1,
       {"100", "0.72", "Ja"}},
      {"trailing blank refused",
       "5<Space><Enter><Esc>",
       Outcome::Cancelled,
       1,
       {"100", "0.72", "Ja"}},
      {"leading blank typed and accepted",
       "<Space>5<Enter>",
       Outcome::Confirmed,
       0,
       {" 5", "0.72", "Ja"}},
      {"Esc with an invalid text: beep, cancelled",
       "abc<Esc>",
       Outcome::Cancelled,
       1,
       {"100", "0.72", "Ja"}},
      {"Esc keeps the last accepted texts",
       "7<Down>0.1<Esc>",
       Outcome::Cancelled,
       0,
       {"7", "0.1", "Ja"}},
      {"Down with an invalid text stays on the field",
       "abc<Down>5<Enter>",
       Outcome::Confirmed,
       1,
       {"5", "0.72", "Ja"}},
      {"Up from field 1 wraps to the last field",
       "<Up><Space><Enter>",
       Outcome::Confirmed,
       0,
       {"100", "0.72", "Nein"}},
      {"Down from the last field wraps to field 1",
       "<Down><Down><Down>5<Enter>",
       Outcome::Confirmed,
       0,
       {"5", "0.72", "Ja"}},
      {"deleting all typed characters keeps the value",
       "12<Bksp><Bksp><Enter>",
       Outcome::Confirmed,
       0,
       {"100", "0.72", "Ja"}},
      {"Backspace on an empty buffer does nothing",
       "<Bksp><Bksp>7<Enter>",
       Outcome::Confirmed,
       0,
       {"7", "0.72", "Ja"}},
      {"Backspace drops the last character",
       "123<Bksp>4<Enter>",
       Outcome::Confirmed,
       0,
       {"124", "0.72", "Ja"}},
      {"the eleventh character beeps and is dropped",
       "<Down>0.123456789<Enter>",
       Outcome::Confirmed,
       1,
       {"100", "0.12345678", "Ja"}},
      {"other extended keys beep",
       "<F1><Left><Home>7<Enter>",
       Outcome::Confirmed,
       3,
       {"7", "0.72", "Ja"}},
      {"Space toggles a two-choice field",
       "<Up><Space><Space><Space><Enter>",
       Outcome::Confirmed,
       0,
       {"100", "0.72", "Nein"}},
      {"choice: other extended keys beep, other keys are ignored",
       "<Up>x9<Right><Enter>",
       Outcome::Confirmed,
       1,
       {"100", "0.72", "Ja"}},
      {"choice: Esc cancels", "<Up><Space><Esc>", Outcome::Cancelled, 0, {"100", "0.72", "Nein"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    resetMachine(&frontend);
    frontend.toneLog.clear();
    Form form = threeFieldForm();
    typeKeys(c.keys);
    EXPECT_EQ(run(form), c.outcome);
    EXPECT_EQ(beepCount(), c.beeps);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(form[i].valueText, c.values[i]) << "field " << i + 1;
  }
}

// The line editor alone, in a window at screen column 30, row 5: label "Zahl " from
// window column 4 on row 3, value area of `width` columns from window column 9.
TEST_F(FormTest, LineEditor) {
  struct Case {
    const char* keys;
    int width;
    int code;
    const char* value;  // afterwards
    const char* shown;  // what the value area shows at the end
    int beeps;
  } cases[] = {
      {"<Esc>", 6, LineEsc, "42", "    42", 0},
      {"<Enter>", 6, LineEnter, "42", "    42", 0},
      {"<Up>", 6, LineUp, "42", "    42", 0},
      {"<Down>", 6, LineDown, "42", "    42", 0},
      {"7<Enter>", 6, LineEnter, "7", "     7", 0},  // the first key replaces the old text
      {"7<Esc>", 6, LineEsc, "7", "     7", 0},
      {"123<Bksp><Enter>", 6, LineEnter, "12", "   123", 0},  // not redrawn
      {"1<Bksp><Enter>", 6, LineEnter, "42", "     1", 0},    // empty again: old value
      {"<Bksp>5<Enter>", 6, LineEnter, "5", "     5", 0},
      {"<Space>5<Enter>", 6, LineEnter, " 5", "     5", 0},
      {"1234<Enter>", 3, LineEnter, "123", "123", 1},  // the fourth character beeps
      {"<F1><Left><PgUp><Enter>", 6, LineEnter, "42", "    42", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    resetMachine(&frontend);
    frontend.toneLog.clear();
    ASSERT_TRUE(setWindow(30, 5, 70, 12));
    std::string value = "42";
    typeKeys(c.keys);
    EXPECT_EQ(editLine(4, 3, "Zahl ", 15, 1, value, c.width, 1, 15), c.code);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(beepCount(), c.beeps);
    std::string shown;
    for (int column = 38; column < 38 + c.width; ++column) {
      shown.push_back(static_cast<char>(cellChar(column, 7)));
      EXPECT_EQ(cellAttribute(column, 7), 0x71) << column;  // 1 on 15 shows as 1 on 7
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(cellChar(33, 7), 'Z');
    EXPECT_EQ(cellAttribute(33, 7), 0x1F);
    EXPECT_EQ(cellChar(38 + c.width, 7), ' ');  // nothing beyond the value area
    // The cursor rests on the value area's last column, in window coordinates.
    EXPECT_EQ(whereX(), 9 + c.width - 1);
    EXPECT_EQ(whereY(), 3);
  }
}

// A field left with Up or Down goes back to white on blue; the new current field shows
// its value in blue on light grey. Field i stands on screen row 5 + i + 1, its value area
// in screen columns 45 to 54.
TEST_F(FormTest, LeftFieldReturnsToRestColours) {
  struct Case {
    const char* keys;
    int editedRow;
  } cases[] = {{"", 7}, {"<Down>", 8}, {"7<Down><Down>", 9}, {"<Up>", 9}, {"<Up><Up>", 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    resetMachine(&frontend);
    Form form = threeFieldForm();
    typeKeys(c.keys);
    EXPECT_EQ(run(form), Outcome::StillOpen);
    for (int row = 7; row <= 9; ++row) {
      const int expected = row == c.editedRow ? 0x71 : 0x1F;
      EXPECT_EQ(cellAttribute(54, row), expected) << "row " << row;
      EXPECT_EQ(cellAttribute(33, row), 0x1F) << "label on row " << row;
    }
  }
}

TEST_F(FormTest, ChoiceNumberFollowsTheChoice) {
  Form form{};
  form[0] = choiceField("Farbe ", {"rot", "gelb", "blau"}, 2);
  typeKeys("<Space><Space><Enter>");
  EXPECT_EQ(run(form), Outcome::Confirmed);
  EXPECT_EQ(form[0].valueText, "rot");  // past the last choice back to the first
  EXPECT_EQ(form[0].choiceNumberText, "1");
}

TEST_F(FormTest, OneFieldFormKeepsEditingItsField) {
  Form form{};
  form[0] = wholeField("Zahl ", "3", 1, 9);
  typeKeys("<Up>4<Down>5<Up>6<Enter>");
  EXPECT_EQ(run(form), Outcome::Confirmed);
  EXPECT_EQ(form[0].valueText, "6");
  EXPECT_EQ(beepCount(), 0);
}

TEST_F(FormTest, WholeNumbersBeyond16BitsAreRefusedNotWrapped) {
  struct Case {
    const char* keys;
    Outcome outcome;
    const char* value;
  } cases[] = {
      {"32767<Enter>", Outcome::Confirmed, "32767"},
      {"-32768<Enter>", Outcome::Confirmed, "-32768"},
      {"32768<Enter><Esc>", Outcome::Cancelled, "0"},  // would wrap to -32768
      {"65537<Enter><Esc>", Outcome::Cancelled, "0"},  // would wrap to 1
      {"9999999999<Enter><Esc>", Outcome::Cancelled, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    resetMachine(&frontend);
    frontend.toneLog.clear();
    Form form{};
    form[0] = wholeField("Zahl ", "0", -32768, 32767);
    typeKeys(c.keys);
    EXPECT_EQ(run(form), c.outcome);
    EXPECT_EQ(form[0].valueText, c.value);
    EXPECT_EQ(beepCount(), c.outcome == Outcome::Cancelled ? 1 : 0);
  }
}

TEST_F(FormTest, FieldKindsTwoAndThreeAreRejected) {
  for (const std::uint8_t kind : {std::uint8_t{2}, std::uint8_t{3}}) {
    resetMachine(&frontend);
    frontend.toneLog.clear();
    Form form{};
    form[0] = wholeField("Zahl ", "5", 0, 9);
    form[0].kind = kind;
    typeKeys("<Enter>3<Enter><Esc>");
    EXPECT_EQ(run(form), Outcome::Cancelled) << int(kind);
    EXPECT_EQ(form[0].valueText, "5");
    EXPECT_EQ(beepCount(), 3);
  }
}

TEST_F(FormTest, BeepIsOneThousandHertzFor150Ms) {
  beep();
  ASSERT_EQ(frontend.toneLog.size(), 2u);
  EXPECT_EQ(frontend.toneLog[0].second, 1000);
  EXPECT_EQ(frontend.toneLog[1].second, 0);
  EXPECT_EQ(frontend.toneLog[1].first - frontend.toneLog[0].first, 150'000);
}

TEST_F(FormTest, RefusedValueReappearsAtRest) {
  Form form = threeFieldForm();
  typeKeys("999999<Enter>");
  EXPECT_EQ(run(form), Outcome::StillOpen);
  // Field 1 is on window row 3 (screen row 7); its value area ends in window column
  // 4 + 12 + 10 - 1 = 25 (screen column 54), and shows the old value in edit colours.
  std::string shown;
  for (int c = 45; c <= 54; ++c) shown.push_back(static_cast<char>(cellChar(c, 7)));
  EXPECT_EQ(shown, "       100");
  EXPECT_EQ(cellAttribute(54, 7), 0x71);
}

// Golden forms: the window spans columns left..left+L+18 and rows top..top+n+3, with
// field i on window row i + 2, labels from window column 4 and field 1 in edit colours.
struct GoldenFormCase {
  const char* golden;
  std::vector<FormField> fields;
  int right, bottom;  // screen coordinates of the window's bottom-right cell
  bool shadow;
};

class FormGoldenTest : public MachineTest {};

TEST_F(FormGoldenTest, FormWindows) {
  const GoldenFormCase cases[] = {
      // One field, label of 12: columns 30..60, rows 5..9, shadow on column 61 and row 10.
      {"form_one_field", {wholeField("Anzahl      ", "16", 2, 200)}, 60, 9, true},
      // Longest label 30: columns 30..78; the shadow just fits (column 79, row 5 + n + 4).
      {"form_label_30",
       {realField("Mittlere Periode in ms        ", "2000", 100, 9000),
        wholeField("Tiere", "16", 2, 200),
        choiceField("Start synchron                ", {"ja", "nein"}, 2)},
       78,
       11,
       true},
      // Longest label 31: right edge 79, so no shadow at all.
      {"form_right_edge_79",
       {wholeField("Beschriftung mit 31 Zeichen    ", "7", 0, 9),
        realField("Sprungphase                    ", "  0.72", 0, 1)},
       79,
       10,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    resetMachine(&frontend);
    textMode();
    setTextBackground(kDesktopColour);
    clearWindow();
    Form form{};
    for (std::size_t i = 0; i < c.fields.size(); ++i) form[i] = c.fields[i];
    EXPECT_THROW(editForm(form, 30, 5), ProgramExit);  // no keys: the form waits on field 1
    expectScreenMatchesGolden(c.golden);

    // The cells that make the layout, so that a rewritten golden cannot hide it.
    EXPECT_EQ(cellChar(31, 5), 201);
    EXPECT_EQ(cellChar(c.right - 1, 5), 187);
    EXPECT_EQ(cellChar(c.right - 1, c.bottom), 188);
    EXPECT_EQ(cellBackground(30, 5), 1);
    EXPECT_EQ(cellBackground(c.right, c.bottom), 1);
    EXPECT_EQ(cellChar(33, 7), static_cast<std::uint8_t>(c.fields[0].label[0]));
    const int valueEnd = 33 + static_cast<int>(c.fields[0].label.size()) + 9;
    EXPECT_EQ(cellAttribute(valueEnd, 7), 0x71);  // field 1 in edit colours
    EXPECT_EQ(cellAttribute(valueEnd + 1, 7) >> 4, 1);
    if (c.shadow) {
      EXPECT_EQ(cellChar(c.right + 1, 5), 220);
      EXPECT_EQ(cellChar(c.right + 1, c.bottom), 219);
      EXPECT_EQ(cellChar(32, c.bottom + 1), 223);
      EXPECT_EQ(cellChar(c.right + 1, c.bottom + 1), 223);
      EXPECT_EQ(cellBackground(c.right + 2, 5), kDesktopColour);
    } else {
      for (int row = 5; row <= c.bottom + 1; ++row) {
        EXPECT_EQ(cellAttribute(c.right + 1, row) >> 4, kDesktopColour) << row;
      }
      EXPECT_EQ(cellChar(32, c.bottom + 1), ' ');
    }
  }
}

}  // namespace
}  // namespace zirp
