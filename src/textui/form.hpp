// The parameter form, the program's only kind of dialog, and its line editor.
// All texts are code page 437.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/numbers.hpp"

namespace zirp {

enum FieldKind : std::uint8_t { WholeNumberField = 0, RealNumberField = 1, ChoiceField = 4 };

struct FormField {
  std::string label;      // empty ends the list
  std::string valueText;  // up to 10 characters
  std::int16_t intMin = 0;
  std::int16_t intMax = 0;
  double realMin = 0.0;
  double realMax = 0.0;
  std::uint8_t kind = WholeNumberField;
  std::string choiceNumberText;         // kind 4: 1-based number of the current choice
  std::array<std::string, 10> choices;  // kind 4: ends at the first empty text
};

constexpr int kFormCapacity = 15;
using Form = std::array<FormField, kFormCapacity>;

// Result codes of editLine.
enum LineExit : int { LineEsc = 0, LineEnter = 1, LineUp = 2, LineDown = 3 };

// Edits the form in place in a window whose top-left corner is (left, top); true when
// confirmed with Enter, false when cancelled with Esc.
bool editForm(Form& fields, int left, int top);
int editLine(int x, int y, const std::string& label, int labelColour, int labelBackground,
             std::string& value, int width, int valueColour, int valueBackground);
void showField(int x, int y, const std::string& label, int labelColour, int labelBackground,
               const std::string& value, int width, int valueColour, int valueBackground);
// 1000 Hz for 150 ms.
void beep();

}  // namespace zirp
