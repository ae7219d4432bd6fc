// Field builders and readers shared by the setup dialogs.
#include "textui/form_fields.hpp"

#include <string>

#include "platform/cp437.hpp"

namespace zirp {

FormField wholeField(const char* label, int value, int low, int high) {
  FormField f;
  f.label = toCp437(label);
  f.valueText = std::to_string(value);
  f.kind = WholeNumberField;
  // The bounds are stored in 16 bits, so low and high must lie within -32768..32767.
  f.intMin = static_cast<std::int16_t>(low);
  f.intMax = static_cast<std::int16_t>(high);
  return f;
}

FormField realField(const char* label, double value, int width, int decimals, double low,
                    double high) {
  FormField f;
  f.label = toCp437(label);
  f.valueText = formatReal(value, width, decimals);
  f.kind = RealNumberField;
  f.realMin = low;
  f.realMax = high;
  return f;
}

FormField choiceField(const char* label, const char* whenFalse, const char* whenTrue, bool value) {
  FormField f;
  f.label = toCp437(label);
  f.kind = ChoiceField;
  f.choices[0] = toCp437(whenFalse);
  f.choices[1] = toCp437(whenTrue);
  // The number counts from 1, so false gives "1" and true "2"; editChoice subtracts one to index
  // choices.
  f.choiceNumberText = std::to_string(static_cast<int>(value) + 1);
  f.valueText = f.choices[value ? 1 : 0];
  return f;
}

// Checks only that the text parses, else returns old; editForm applies the range when a value is
// typed.
long wholeValue(const FormField& field, long old) {
  long value = old;
  return parseWholeNumber(field.valueText, value) ? value : old;
}

double realValue(const FormField& field, double old) {
  double value = old;
  return parseRealNumber(field.valueText, value) ? value : old;
}

// Compares texts, since editChoice copies the chosen one into valueText; the two choices must
// therefore differ.
bool secondChoice(const FormField& field) {
  return field.valueText == field.choices[1];
}

}  // namespace zirp
