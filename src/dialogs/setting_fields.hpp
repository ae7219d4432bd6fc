// The fields of the setup dialogs, each bound to a setting of the settings table: the
// field's range is the setting's, its opening value the setting's current value, and a
// confirmed form stores back through the table. Its label and choices are the language
// file's "field.NAME" (where "{1}" stands for the upper bound, three wide) and
// "choice.NAME.false" / "choice.NAME.true"; a dialog only says the format of its reals.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "model/settings_table.hpp"
#include "textui/form.hpp"

namespace zirp {

struct SettingField {
  std::string_view setting;     // the name in the settings table
  int width = 0, decimals = 0;  // reals: how the value opens
};

// A real shown `width` wide with `decimals` digits.
SettingField realSetting(std::string_view setting, int width, int decimals);
SettingField wholeSetting(std::string_view setting);
SettingField choiceSetting(std::string_view setting);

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
