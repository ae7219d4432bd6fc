// Setup-dialog fields built from the settings table.
#include "dialogs/setting_fields.hpp"

#include <algorithm>
#include <cassert>

#include "model/settings.hpp"
#include "textui/form_fields.hpp"

namespace zirp {

SettingField realSetting(std::string_view setting, std::string label, int width, int decimals) {
  assert(settingNamed(setting).kind == SettingKind::Real);
  return {setting, std::move(label), width, decimals, nullptr, nullptr};
}

SettingField wholeSetting(std::string_view setting, std::string label) {
  assert(settingNamed(setting).kind == SettingKind::Whole);
  return {setting, std::move(label), 0, 0, nullptr, nullptr};
}

SettingField choiceSetting(std::string_view setting, std::string label, const char* whenFalse,
                           const char* whenTrue) {
  assert(settingNamed(setting).kind == SettingKind::Boolean);
  return {setting, std::move(label), 0, 0, whenFalse, whenTrue};
}

FormField settingFormField(const SettingField& field, double high) {
  const SettingInfo& setting = settingNamed(field.setting);
  const double value = setting.read(simSettings());
  switch (setting.kind) {
    case SettingKind::Whole:
      return wholeField(field.label.c_str(), static_cast<int>(value), static_cast<int>(setting.low),
                        static_cast<int>(high > 0 ? std::min(high, setting.high) : setting.high));
    case SettingKind::Real:
      return realField(field.label.c_str(), value, field.width, field.decimals, setting.low,
                       setting.high);
    case SettingKind::Boolean:
      break;
  }
  return choiceField(field.label.c_str(), field.whenFalse, field.whenTrue, value != 0);
}

void storeSettingField(const SettingField& field, const FormField& shown) {
  const SettingInfo& setting = settingNamed(field.setting);
  SimSettings& s = simSettings();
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
