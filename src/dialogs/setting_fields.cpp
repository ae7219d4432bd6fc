// Setup-dialog fields built from the settings table.
#include "dialogs/setting_fields.hpp"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "model/settings.hpp"
#include "platform/language.hpp"
#include "textui/form_fields.hpp"

namespace zirp {

namespace {

// Turns names from the settings table into form fields and carries confirmed input back through
// the same table entries. A descriptor holds only the name and the number format; the setting's
// kind is looked up again when a field opens and when it is stored, and both times it picks the
// matching kind of form field. Descriptor k sits at form slot first + k in both directions, so
// filling and storing must use the same list and the same start.
std::string textKey(std::string_view group, std::string_view setting, std::string_view end = {}) {
  std::string key(group);
  key += setting;
  key += end;
  return key;
}

}  // namespace

SettingField realSetting(std::string_view setting, int width, int decimals) {
  assert(settingNamed(setting).kind == SettingKind::Real);
  return {setting, width, decimals};
}

SettingField wholeSetting(std::string_view setting) {
  assert(settingNamed(setting).kind == SettingKind::Whole);
  return {setting, 0, 0};
}

SettingField choiceSetting(std::string_view setting) {
  assert(settingNamed(setting).kind == SettingKind::Boolean);
  return {setting, 0, 0};
}

FormField settingFormField(const SettingField& field, double high) {
  const SettingInfo& setting = settingNamed(field.setting);
  const double value = setting.read(simSettings());
  // A high of 0 means no narrowing. If the table's maximum is 300, a high of 120 gives 120, while
  // 500 leaves it at 300.
  const double top = high > 0 ? std::min(high, setting.high) : setting.high;
  char bound[16];
  std::snprintf(bound, sizeof bound, "%3d", static_cast<int>(top));
  const std::string label = uiText(textKey("field.", field.setting), {bound});
  switch (setting.kind) {
    case SettingKind::Whole:
      return wholeField(label.c_str(), static_cast<int>(value), static_cast<int>(setting.low),
                        static_cast<int>(top));
    case SettingKind::Real:
      return realField(label.c_str(), value, field.width, field.decimals, setting.low,
                       setting.high);
    case SettingKind::Boolean:
      break;
  }
  // Only a Boolean setting gets here. A nonzero value opens on the second choice, which
  // storeSettingField writes back as 1.
  return choiceField(label.c_str(), uiText(textKey("choice.", field.setting, ".false")).c_str(),
                     uiText(textKey("choice.", field.setting, ".true")).c_str(), value != 0);
}

void storeSettingField(const SettingField& field, const FormField& shown) {
  const SettingInfo& setting = settingNamed(field.setting);
  SimSettings& s = simSettings();
  // Read before anything is stored, because it is the fallback handed to the parsers below.
  const double old = setting.read(s);
  switch (setting.kind) {
    case SettingKind::Whole:
      setting.store(s, static_cast<double>(wholeValue(shown, static_cast<long>(old))));
      return;
    case SettingKind::Real:
      setting.store(s, realValue(shown, old));
      return;
    case SettingKind::Boolean:
      setting.store(s, secondChoice(shown) ? 1 : 0);
      return;
  }
}

void putSettingFields(Form& form, int first, std::span<const SettingField> fields) {
  for (std::size_t k = 0; k < fields.size(); ++k) {
    form[static_cast<std::size_t>(first) + k] = settingFormField(fields[k]);
  }
}

void storeSettingFields(const Form& form, int first, std::span<const SettingField> fields) {
  for (std::size_t k = 0; k < fields.size(); ++k) {
    storeSettingField(fields[k], form[static_cast<std::size_t>(first) + k]);
  }
}

}  // namespace zirp
