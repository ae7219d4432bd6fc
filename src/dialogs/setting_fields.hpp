// The fields of the setup dialogs, each bound to a setting of the settings table: the
// field's range is the setting's, its opening value the setting's current value, and a
// confirmed form stores back through the table. A dialog only says its labels, the
// format of its reals and the texts of its choices.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "model/settings_table.hpp"
#include "textui/form.hpp"

namespace zirp {

struct SettingField {
  std::string_view setting;         // the name in the settings table
  std::string label;                // UTF-8
  int width = 0, decimals = 0;      // reals: how the value opens
  const char* whenFalse = nullptr;  // booleans: the choice for false,
  const char* whenTrue = nullptr;   // and the one for true
};

// A real shown `width` wide with `decimals` digits.
SettingField realSetting(std::string_view setting, std::string label, int width, int decimals);
SettingField wholeSetting(std::string_view setting, std::string label);
SettingField choiceSetting(std::string_view setting, std::string label, const char* whenFalse,
                           const char* whenTrue);

// The field as it opens, from the current settings. A whole number's range may be
// narrowed to at most `high` (the grid's memory bound); by default it is the table's.
FormField settingFormField(const SettingField& field, double high = 0);
// Stores a field of a confirmed form into the settings. The form has validated the text;
// one that does not parse (a programmer mistake) keeps the old value.
void storeSettingField(const SettingField& field, const FormField& shown);

// The same for `fields` at form[first] on.
void putSettingFields(Form& form, int first, std::span<const SettingField> fields);
void storeSettingFields(const Form& form, int first, std::span<const SettingField> fields);

}  // namespace zirp
