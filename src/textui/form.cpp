// The parameter form and its parts: drawing a field, the line editor, the refusal beep,
// and the number rules the form checks typed texts against. The form never shows a
// message; a refused value beeps and the field keeps its previous text.
#include "textui/form.hpp"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "platform/activity.hpp"
#include "platform/clock.hpp"
#include "platform/keyboard.hpp"
#include "platform/speaker.hpp"
#include "platform/text_console.hpp"
#include "textui/windows.hpp"

namespace zirp {

namespace {

constexpr int kValueWidth = 10;
constexpr int kRestColour = 15, kRestBackground = 1;
constexpr int kEditColour = 1, kEditBackground = 15;
constexpr int kFormFrameColour = 15;

void writeRightAligned(const std::string& value, int width) {
  const int padding = width - static_cast<int>(value.size());
  if (padding > 0) writeText(std::string(padding, ' '));
  writeText(value);
}

int countChoices(const FormField& field) {
  int count = 0;
  while (count < static_cast<int>(field.choices.size()) && !field.choices[count].empty()) ++count;
  return count;
}

// The scan code after a zero byte: Up and Down leave the field, every other extended
// key is refused with a beep (-1: editing goes on). Shared by both kinds of editing.
int readExtendedKey() {
  const std::uint8_t s = readKey();
  if (s == scan::Up) return LineUp;
  if (s == scan::Down) return LineDown;
  beep();
  return -1;
}

// Returns the exit code of the choice editing; the field's texts are updated.
int editChoice(FormField& field, int row) {
  const int count = std::max(1, countChoices(field));
  long number = 1;
  if (!parseWholeNumber(field.choiceNumberText, number) || number < 1 || number > count) {
    number = 1;
  }
  int k = static_cast<int>(number);
  int exitCode = -1;
  while (exitCode < 0) {
    showField(4, row, field.label, kRestColour, kRestBackground, field.choices[k - 1], kValueWidth,
              kEditColour, kEditBackground);
    const std::uint8_t c = readKey();
    if (c == 0) {
      exitCode = readExtendedKey();
    } else if (c == key::Enter) {
      exitCode = LineEnter;
    } else if (c == key::Esc) {
      exitCode = LineEsc;
    } else if (c == key::Space) {
      k = k + 1 > count ? 1 : k + 1;
    }
  }
  field.choiceNumberText = std::to_string(k);
  field.valueText = field.choices[k - 1];
  return exitCode;
}

bool valueIsValid(const FormField& field, const std::string& text) {
  if (field.kind == WholeNumberField) {
    long value = 0;
    return parseWholeNumber(text, value) && field.intMin <= value && value <= field.intMax;
  }
  if (field.kind == RealNumberField) {
    double value = 0.0;
    return parseRealNumber(text, value) && field.realMin <= value && value <= field.realMax;
  }
  // Kinds 2 and 3 have no rule, so nothing typed into them is ever accepted.
  return false;
}

}  // namespace

void beep() {
  soundOn(1000);
  delayMs(150);
  soundOff();
}

void showField(int x, int y, const std::string& label, int labelColour, int labelBackground,
               const std::string& value, int width, int valueColour, int valueBackground) {
  gotoXY(x, y);
  setTextColour(labelColour);
  setTextBackground(labelBackground);
  writeText(label);
  setTextColour(valueColour);
  setTextBackground(valueBackground);
  writeRightAligned(value, width);
}

int editLine(int x, int y, const std::string& label, int labelColour, int labelBackground,
             std::string& value, int width, int valueColour, int valueBackground) {
  showField(x, y, label, labelColour, labelBackground, value, width, valueColour, valueBackground);
  const int valueStart = x + static_cast<int>(label.size());
  const int lastColumn = valueStart + width - 1;
  gotoXY(lastColumn, y);
  std::string buffer;
  int exitCode = -1;
  while (exitCode < 0) {
    const std::uint8_t c = readKey();
    if (c == 0) {
      exitCode = readExtendedKey();
    } else if (c == key::Backspace) {
      if (!buffer.empty()) buffer.pop_back();
    } else if (c == key::Enter) {
      exitCode = LineEnter;
    } else if (c == key::Esc) {
      exitCode = LineEsc;
    } else if (static_cast<int>(buffer.size()) < width) {
      buffer.push_back(static_cast<char>(c));
      gotoXY(valueStart, y);
      writeRightAligned(buffer, width);
      gotoXY(lastColumn, y);
    } else {
      beep();
    }
  }
  if (!buffer.empty()) value = buffer;
  return exitCode;
}

namespace {

// Tells the front ends which field is being edited and what it allows.
void showFieldActivity(const FormField& field, bool refused) {
  ActivityState& a = activity();
  a.activity = Activity::Dialog;
  a.fieldLabel = field.label;
  a.fieldKind = field.kind;
  a.intMin = field.intMin;
  a.intMax = field.intMax;
  a.realMin = field.realMin;
  a.realMax = field.realMax;
  a.refused = refused;
  noteActivityChange();
}

}  // namespace

bool editForm(Form& fields, int left, int top) {
  int count = 0;
  int longestLabel = 0;
  while (count < kFormCapacity && !fields[count].label.empty()) {
    longestLabel = std::max(longestLabel, static_cast<int>(fields[count].label.size()));
    ++count;
  }
  assert(count > 0 && "a form needs at least one field");
  if (count == 0) return false;

  const int right = left + longestLabel + 18, bottom = top + count + 3;
  // A refused window would leave the form drawn into whatever window was current.
  assert(left >= 1 && top >= 1 && right <= kTextColumns && bottom <= kTextRows &&
         "a form must fit on the screen");
  openFormWindow(left, top, right, bottom, kRestBackground, kFormFrameColour, kDesktopColour);
  for (int i = 0; i < count; ++i) {
    showField(4, i + 3, fields[i].label, kRestColour, kRestBackground, fields[i].valueText,
              kValueWidth, kRestColour, kRestBackground);
  }

  int current = 0;
  bool refused = false;  // the field's last value was refused, for the side panel
  while (true) {
    FormField& field = fields[current];
    const int row = current + 3;
    showFieldActivity(field, refused);
    bool valid = true;
    int exitCode;
    if (field.kind == ChoiceField) {
      exitCode = editChoice(field, row);
    } else {
      std::string work = field.valueText;
      exitCode = editLine(4, row, field.label, kRestColour, kRestBackground, work, kValueWidth,
                          kEditColour, kEditBackground);
      valid = valueIsValid(field, work);
      if (valid) {
        field.valueText = work;
      } else {
        beep();
      }
    }
    showField(4, row, field.label, kRestColour, kRestBackground, field.valueText, kValueWidth,
              kRestColour, kRestBackground);

    if (exitCode == LineEsc) return false;
    refused = !valid;
    if (!valid) continue;
    if (exitCode == LineEnter) return true;
    if (exitCode == LineUp) current = current == 0 ? count - 1 : current - 1;
    if (exitCode == LineDown) current = current == count - 1 ? 0 : current + 1;
  }
}

}  // namespace zirp
